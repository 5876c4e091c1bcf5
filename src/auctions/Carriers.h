#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace gavelry {

class Database;

// A carrier and the address of its tracking page, kept in `carriers`. In
// the address `{number}` stands for the tracking number.
struct Carrier
{
    QString name;
    QString trackingUrl;

    bool operator==(const Carrier &) const = default;
};

// Where the Track button goes, or why it goes nowhere.
struct TrackingPage
{
    QString url;     // empty when refused
    QString refusal; // what to tell the user instead
};

// The carriers the user keeps. The addresses are his own data handed to the
// desktop to open: only a web page (http or https) is ever made of them.
class Carriers
{
public:
    static QString numberPlaceholder() { return QStringLiteral("{number}"); }

    // Every carrier, by name.
    static QVector<Carrier> load(Database &database);
    // Replaces every carrier in the file by `carriers` (the carriers window's
    // Save). The caller has checked them with addressProblem().
    static void save(Database &database, const QVector<Carrier> &carriers);

    // The carrier a Ship Company box names: the same name whatever its case
    // and the blanks around it. None for an empty name or an unknown one.
    static std::optional<Carrier> find(const QVector<Carrier> &carriers, const QString &shipCompany);
    static bool sameName(const QString &a, const QString &b);

    // Why `url` cannot be a tracking address (it must be an http or https
    // address with a host, and hold {number}); empty when it can.
    static QString addressProblem(const QString &url);
    // The tracking page of `number` (trimmed, percent-encoded) at the
    // carrier named by `shipCompany`, or what the user is to be told.
    static TrackingPage trackingPage(const QVector<Carrier> &carriers, const QString &shipCompany,
                                     const QString &number);
};

} // namespace gavelry
