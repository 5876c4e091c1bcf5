/*
 * Builds a year's tax CSV in memory. The constructor starts it with the byte-order mark and header
 * line and collects the rowids of the year's sales, then of its won purchases, so sales come
 * first. readMore advances m_next through those rowids, reading each row afresh with its costs and
 * appending one CSV line, so no record set stays open between calls. A row deleted since it was
 * found gives no line but still counts as read. writeTo puts the whole document in the file at
 * once.
 */
#include "TaxExport.h"
#include "MoneySettings.h"
#include "MoneyText.h"
#include "PurchaseCosts.h"
#include "SaleCosts.h"
#include "SideRow_p.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/values/CsvRecord.h"

namespace gavelry {

namespace {

// The columns both kinds of row read, in this order.
enum Column { Id, Item, Closed, Paid, Site, Name, Email, Price, Shipping };

// Blank or null gives an empty field; a value toWallClock cannot read as a date goes out as typed.
QString date(const Value &value)
{
    if (value.isNull() || value.isEmpty() || value.displayText().trimmed().isEmpty())
        return QString();
    try {
        return value.toWallClock().date.toString(Qt::ISODate);
    } catch (const RuntimeError &) {
        return CsvRecord::text(value.displayText()); // not a date: as typed, for the adviser to see
    }
}

QString text(const Value &value)
{
    return value.isNull() ? QString() : CsvRecord::text(value.displayText().trimmed());
}

// "Ann O'Neil <ann@example.com>", or whichever of the two there is.
QString counterpart(const Value &name, const Value &email)
{
    // When either part is missing the two are simply joined, giving the one there is or nothing:
    // 'Ann' and no email give 'Ann'.
    const QString n = name.isNull() ? QString() : name.displayText().trimmed();
    const QString e = email.isNull() ? QString() : email.displayText().trimmed();
    if (n.isEmpty() || e.isEmpty())
        return CsvRecord::text(n + e);
    return CsvRecord::text(n + QStringLiteral(" <") + e + u'>');
}

// The row `sql` reads by its :rowid; empty when it has gone meanwhile.
QVector<Value> readRow(Database &database, const QString &sql, qint64 rowid)
{
    // Reads by rowid, the key findRows collected, not by the ID.
    const auto rows = database.openRecordSet(sql, RecordSetType::Snapshot, {{QStringLiteral("rowid"), Value(rowid)}})
                          ->getRows();
    return rows.isEmpty() ? QVector<Value>() : rows.first();
}

} // namespace

TaxExport::TaxExport(std::shared_ptr<Database> database, int year)
    : m_database(std::move(database))
    , m_homeCurrency(MoneySettings::read(*m_database).homeCurrency)
{
    // The header goes in first, so document() is a file with its header line even before any row
    // is read.
    m_document = QByteArray(CsvRecord::ByteOrderMark) + CsvRecord::line(header());
    findRows(Kind::Sale, year);
    findRows(Kind::Purchase, year);
}

QStringList TaxExport::header()
{
    return {QStringLiteral("Kind"),         QStringLiteral("ID"),
            QStringLiteral("Item"),         QStringLiteral("Close Date"),
            QStringLiteral("Paid Date"),    QStringLiteral("Site"),
            QStringLiteral("Counterpart"),  QStringLiteral("Currency"),
            QStringLiteral("Rate"),         QStringLiteral("Price"),
            QStringLiteral("Shipping"),     QStringLiteral("Site Fees"),
            QStringLiteral("Payment Fees"), QStringLiteral("Tax"),
            QStringLiteral("Postage Paid"), QStringLiteral("Packing"),
            QStringLiteral("Item Cost"),    QStringLiteral("Net"),
            QStringLiteral("Net in Home Currency")};
}

// Close dates are kept as ISO text, so the year is a range of texts.
void TaxExport::findRows(Kind kind, int year)
{
    // Purchases count only with Status 'Auction Won', trimmed and in any case.
    const QString sql = kind == Kind::Sale
                            ? QStringLiteral("SELECT rowid FROM selling WHERE [Close Date] >= :from "
                                             "AND [Close Date] < :to ORDER BY [Close Date], rowid")
                            : QStringLiteral("SELECT rowid FROM buying WHERE [Close Date] >= :from "
                                             "AND [Close Date] < :to AND trim([Status]) = 'Auction Won' COLLATE NOCASE "
                                             "ORDER BY [Close Date], rowid");
    // Year 2024 gives from 2024-01-01 00:00 up to, not including, 2025-01-01 00:00.
    const auto rs = m_database->openRecordSet(
        sql, RecordSetType::Snapshot,
        {{QStringLiteral("from"), Value::localDateTime(QDate(year, 1, 1), QTime(0, 0))},
         {QStringLiteral("to"), Value::localDateTime(QDate(year + 1, 1, 1), QTime(0, 0))}});
    // Only rowids are kept here; readMore reads the rows themselves later.
    for (const QVector<Value> &row : rs->getRows())
        m_rowids.append({kind, row.at(0).toInt64()});
}

bool TaxExport::readMore(int rows)
{
    // Each pass advances m_next even for a vanished row; with 250 rows and slices of 100, calls
    // return false, false, then true.
    for (int n = 0; n < rows && m_next < m_rowids.size(); ++n, ++m_next) {
        const Found &found = m_rowids.at(m_next);
        const QStringList fields = found.kind == Kind::Sale ? saleFields(found.rowid) : purchaseFields(found.rowid);
        // A row deleted since findRows gives no fields and no line.
        if (!fields.isEmpty())
            m_document += CsvRecord::line(fields);
    }
    return m_next == m_rowids.size();
}

void TaxExport::writeTo(const QString &path) const
{
    writeWholeFile(path, m_document);
}

QStringList TaxExport::saleFields(qint64 rowid) const
{
    const QVector<Value> row = readRow(
        *m_database,
        QStringLiteral("SELECT [ID], [Item], [Close Date], [Payment Received Date], [Auctioneer], [Buyer Name], "
                       "[Buyer Email], [Sold Price], [Shipping Cost] FROM selling WHERE rowid = :rowid"),
        rowid);
    if (row.isEmpty())
        return {};
    // A null ID becomes an empty one for the costs lookup.
    const QString id = row.at(Id).isNull() ? QString() : row.at(Id).displayText();
    const SaleCosts costs = SaleCosts::read(*m_database, id);
    const Money price = SideRow::money(row.at(Price));
    const Money shipping = SideRow::money(row.at(Shipping));
    const Money net = costs.net(price, shipping);
    // The fields follow header() in order; the currency column names the home currency when the
    // costs are in it.
    return {QStringLiteral("Sale"),
            text(row.at(Id)),
            text(row.at(Item)),
            date(row.at(Closed)),
            date(row.at(Paid)),
            text(row.at(Site)),
            counterpart(row.at(Name), row.at(Email)),
            costs.currency.isHome() ? m_homeCurrency : costs.currency.code,
            costs.currency.rate.toText(),
            MoneyText::plain(price),
            MoneyText::plain(shipping),
            MoneyText::plain(costs.siteFees),
            MoneyText::plain(costs.paymentFees),
            QString(), // a sale's tax is the adviser's to work out
            MoneyText::plain(costs.postagePaid),
            MoneyText::plain(costs.packing),
            MoneyText::plain(costs.itemCost),
            MoneyText::plain(net),
            MoneyText::plain(costs.currency.rate.toHome(net))};
}

QStringList TaxExport::purchaseFields(qint64 rowid) const
{
    const QVector<Value> row = readRow(
        *m_database,
        QStringLiteral("SELECT [ID], [Item], [Close Date], [Payment Sent Date], [Auctioneer], [Seller Name], "
                       "[Seller Email], [bid], [Shipping Cost] FROM buying WHERE rowid = :rowid"),
        rowid);
    if (row.isEmpty())
        return {};
    const QString id = row.at(Id).isNull() ? QString() : row.at(Id).displayText();
    const PurchaseCosts costs = PurchaseCosts::read(*m_database, id);
    const Money bid = SideRow::money(row.at(Price));
    const Money shipping = SideRow::money(row.at(Shipping));
    // A purchase's net is the negative of what it cost in all: a total of 30.00 gives -30.00.
    const Money net = Money() - costs.total(bid, shipping);
    // Site fees, postage paid, packing and item cost do not apply to a purchase and stay empty;
    // tax fills the column a sale leaves empty.
    return {QStringLiteral("Purchase"),
            text(row.at(Id)),
            text(row.at(Item)),
            date(row.at(Closed)),
            date(row.at(Paid)),
            text(row.at(Site)),
            counterpart(row.at(Name), row.at(Email)),
            costs.currency.isHome() ? m_homeCurrency : costs.currency.code,
            costs.currency.rate.toText(),
            MoneyText::plain(bid),
            MoneyText::plain(shipping),
            QString(), // no site fees on buying
            MoneyText::plain(costs.paymentFees),
            MoneyText::plain(costs.tax),
            QString(),
            QString(),
            QString(),
            MoneyText::plain(net),
            MoneyText::plain(costs.currency.rate.toHome(net))};
}

} // namespace gavelry
