#include "Carriers.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"

#include <QUrl>

namespace gavelry {

namespace {

// A web address with a host, read strictly: what the desktop is handed is
// exactly what was checked.
bool isWebPage(const QString &address)
{
    // StrictMode makes malformed input fail isValid(), rather than being quietly corrected into
    // some other address.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme is lowered so "HTTPS" passes. An empty host fails, so a bare "https:" is refused.
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString filledIn(QString address, const QString &number)
{
    // Every occurrence of the placeholder gets the number. The address is taken by value, so the
    // caller's text is unchanged.
    return address.replace(Carriers::numberPlaceholder(), number);
}

} // namespace

QVector<Carrier> Carriers::load(Database &database)
{
    // Rows come back ordered by name, so the table and lookups see carriers alphabetically.
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT [Carrier], [Tracking URL] FROM carriers ORDER BY [Carrier]"), RecordSetType::Snapshot);
    QVector<Carrier> carriers;
    for (const auto &row : rs->getRows())
        carriers << Carrier{row[0].isNull() ? QString() : row[0].toText(), row[1].isNull() ? QString() : row[1].toText()};
    return carriers;
}

void Carriers::save(Database &database, const QVector<Carrier> &carriers)
{
    // The delete and every insert run inside one transaction, which is committed only after the
    // last insert.
    Transaction transaction(database.shared_from_this());
    // The whole table is replaced, so a carrier left out of `carriers` disappears from the file.
    // Duplicates are not checked here.
    database.execute(QStringLiteral("DELETE FROM carriers"));
    for (const Carrier &carrier : carriers) {
        database.execute(QStringLiteral("INSERT INTO carriers ([Carrier], [Tracking URL]) VALUES (:name, :url)"),
                         {{QStringLiteral("name"), Value(carrier.name)},
                          {QStringLiteral("url"), Value(carrier.trackingUrl)}});
    }
    transaction.commit();
}

bool Carriers::sameName(const QString &a, const QString &b)
{
    // For example, " Acme " and "ACME" are the same name.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

std::optional<Carrier> Carriers::find(const QVector<Carrier> &carriers, const QString &shipCompany)
{
    // A blank name never matches, even a carrier stored with a blank name.
    if (shipCompany.trimmed().isEmpty())
        return std::nullopt;
    for (const Carrier &carrier : carriers) {
        // The first carrier in list order whose name matches is returned.
        if (sameName(carrier.name, shipCompany))
            return carrier;
    }
    return std::nullopt;
}

QString Carriers::addressProblem(const QString &url)
{
    const QString address = url.trimmed();
    // The prefix is tested on the trimmed text, with case ignored, before the stricter parse
    // below.
    if (!address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        && !address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return QStringLiteral("A tracking address must start with http:// or https://.");
    if (!address.contains(numberPlaceholder()))
        return QStringLiteral("A tracking address must hold %1 where the tracking number goes.")
            .arg(numberPlaceholder());
    // Checked with a plain number in its place. A real number is
    // percent-encoded, so it cannot change the scheme; the address it
    // makes is checked again before it is opened.
    if (!isWebPage(filledIn(address, QStringLiteral("0"))))
        return QStringLiteral("'%1' is not a web address.").arg(address);
    // Empty means the address is acceptable.
    return QString();
}

TrackingPage Carriers::trackingPage(const QVector<Carrier> &carriers, const QString &shipCompany,
                                    const QString &number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        return {QString(), QStringLiteral("There is no tracking number for this sale.")};
    const QString name = shipCompany.trimmed();
    if (name.isEmpty())
        return {QString(), QStringLiteral("Type the carrier in the Ship Company box first: its tracking page is "
                                          "found by its name.")};
    const auto carrier = find(carriers, name);
    if (!carrier)
        return {QString(), QStringLiteral("There is no carrier called '%1'. Add it with its tracking address "
                                          "under Tools > Carriers.")
                               .arg(name)};
    const QString problem = addressProblem(carrier->trackingUrl);
    if (!problem.isEmpty())
        return {QString(), QStringLiteral("The tracking address of %1 cannot be opened. %2 Change it under "
                                          "Tools > Carriers.")
                               .arg(carrier->name, problem)};
    const QString url = filledIn(carrier->trackingUrl.trimmed(), QString::fromLatin1(QUrl::toPercentEncoding(trimmed)));
    // The address actually returned is checked again, since the earlier check used "0" in the
    // number's place.
    if (!isWebPage(url))
        return {QString(), QStringLiteral("The tracking number '%1' does not make a web address with the tracking "
                                          "address of %2.")
                               .arg(trimmed, carrier->name)};
    return {url, QString()};
}

} // namespace gavelry
