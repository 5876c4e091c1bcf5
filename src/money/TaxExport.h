#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace gavelry {

class Database;

// A year's sales and purchases as a CSV file an adviser takes as it is: one
// row per sale (a selling row closing in the year) and per purchase (a
// buying row won and closing in the year), sales first, each in the order
// of their close, with the dates, the amounts and costs in the auction's
// currency, its rate, what it earned or cost (Net) and that in the home
// currency. UTF-8 with a byte-order mark, comma separated, RFC 4180
// quoting, one header line; dates ISO (yyyy-MM-dd), amounts plain decimals
// with a point and no grouping, a cost that does not apply to the kind of
// row left empty.
//
// The rows are read in slices (readMore) that hold nothing open between
// them, so the window can show progress and take a Cancel between two; the
// text is written to the file whole, once all is read.
class TaxExport
{
public:
    // Finds the year's rows; reads none of them yet.
    TaxExport(std::shared_ptr<Database> database, int year);

    static QStringList header();

    qint64 rowCount() const { return m_rowids.size(); }
    qint64 rowsRead() const { return m_next; }
    // Reads up to `rows` more rows; true when every row is read.
    bool readMore(int rows);
    // The file's bytes: the header and the rows read so far.
    QByteArray document() const { return m_document; }
    // Puts the document in the file at `path` in one step (the file keeps
    // its old content until then); raises 75 when it cannot.
    void writeTo(const QString &path) const;

private:
    enum class Kind { Sale, Purchase };
    struct Found
    {
        Kind kind;
        qint64 rowid;
    };
    void findRows(Kind kind, int year);
    QStringList saleFields(qint64 rowid) const;
    QStringList purchaseFields(qint64 rowid) const;

    std::shared_ptr<Database> m_database;
    QString m_homeCurrency;
    QVector<Found> m_rowids;
    qint64 m_next = 0;
    QByteArray m_document;
};

} // namespace gavelry
