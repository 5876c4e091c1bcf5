/*
 * Totals what one buyer owes on invoices and formats that total as a line of text. The query
 * returns each unpaid selling item once, under the highest-numbered invoice that lists it, along
 * with its price and that invoice's shipping. of sums these amounts as Money. Shipping is added
 * once per invoice, using the fact that the rows arrive sorted by invoice number. The buyer is
 * matched by e-mail when one is given, otherwise by name, in both cases trimmed and without regard
 * to case.
 */
#include "OpenBalance.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/values/AmountText.h"

namespace gavelry {

namespace {

// Each invoiced item that counts, with its invoice's shipping, in invoice
// order. SUM over MONEY columns would add floating-point numbers, so the
// amounts are added here.
const char *const OwedItems =
    "SELECT i.[Invoice Number], i.[Price], v.[Shipping]\n"
    "FROM invoiceItems AS i JOIN invoices AS v ON v.[Invoice Number] = i.[Invoice Number]\n"
    "WHERE i.[Invoice Number] = (SELECT max(n.[Invoice Number]) FROM invoiceItems AS n WHERE n.[ID] = i.[ID])\n"
    "  AND EXISTS (SELECT 1 FROM selling AS s WHERE s.[ID] = i.[ID]\n"
    "              AND ifnull(s.[Payment Received Date], '') = ''\n"
    "              AND %1)\n"
    "ORDER BY i.[Invoice Number]";

// A null or empty cell counts as zero.
Money amountOf(const Value &value)
{
    return value.isNull() || value.isEmpty() ? Money() : value.toMoney();
}

} // namespace

OpenBalance OpenBalance::of(Database &database, const QString &name, const QString &email)
{
    OpenBalance balance;
    // An e-mail that is only spaces falls back to the name; if both are blank, no query runs and
    // text() gives "No open balance".
    const bool byEmail = !email.trimmed().isEmpty();
    const QString key = byEmail ? email.trimmed() : name.trimmed();
    if (key.isEmpty())
        return balance;
    const QString buyer = byEmail ? QStringLiteral("trim(s.[Buyer Email]) = :key COLLATE NOCASE")
                                  : QStringLiteral("trim(s.[Buyer Name]) = :key COLLATE NOCASE");
    const auto rows = database
                          .openRecordSet(QString::fromLatin1(OwedItems).arg(buyer), RecordSetType::Snapshot,
                                         {{QStringLiteral("key"), Value(key)}})
                          ->getRows();
    for (const QVector<Value> &row : rows) {
        const qint64 number = row[0].toInt64();
        // Rows of the same invoice are adjacent, so shipping is added once, on the invoice's first
        // row. For example, invoice 7 with items 10.00 and 5.00 and shipping 3.00, and invoice 9
        // with item 2.00 and shipping 1.00, give 21.00 on invoices [7, 9].
        if (balance.m_invoices.isEmpty() || balance.m_invoices.last() != number) {
            balance.m_invoices.append(number);
            balance.m_amount = balance.m_amount + amountOf(row[2]);
        }
        balance.m_amount = balance.m_amount + amountOf(row[1]);
    }
    return balance;
}

QString OpenBalance::text() const
{
    if (m_invoices.isEmpty())
        return QStringLiteral("No open balance");
    QStringList numbers;
    for (const qint64 number : m_invoices)
        numbers.append(QString::number(number));
    // The invoices appear in ascending order, e.g. "on 2 invoices (7, 9)".
    return QStringLiteral("Open balance: %1 on %2 (%3)")
        .arg(AmountText::withCents(m_amount),
             m_invoices.size() == 1 ? QStringLiteral("1 invoice") : QStringLiteral("%1 invoices").arg(m_invoices.size()),
             numbers.join(QStringLiteral(", ")));
}

} // namespace gavelry
