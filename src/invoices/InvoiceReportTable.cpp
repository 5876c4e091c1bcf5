/*
 * Turns an invoice into the rows the report definition prints and keeps them in a TEMP table.
 * linesOf() lays the invoice out as label, text, quantity and amount lines, using empty Lines for
 * the gaps between blocks. write() drops any table of the given name, creates it anew, and inserts
 * the lines numbered from 1 in [Line]. freshName() gives each print a name of its own from a
 * counter that lasts for the run, and drop() removes the table once its report is done.
 */
#include "InvoiceReportTable.h"
#include "Invoice.h"

#include "core/db/Database.h"
#include "core/values/DateText.h"
#include "reports/ReportText.h"

#include <QStringList>

namespace gavelry::InvoiceReportTable {

namespace {

// Characters of the text column on one printed line; longer payment
// instructions are broken between words.
constexpr int TextWidth = 64;

// Greedy wrap: a word joins the current line unless line, space and word would pass TextWidth. For
// example, a 60-character line and a 4-character word make 65, so the word starts a new line. A
// first word always goes on, so a word longer than TextWidth gets a line of its own, unbroken. An
// empty paragraph gives one empty line, so blank lines in the instructions stay.
QStringList wrapped(const QString &paragraph)
{
    QStringList lines;
    QString line;
    for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > TextWidth) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    lines << line;
    return lines;
}

// One printed row; every field is already text, and empty fields print as blanks.
struct Line
{
    QString label;
    QString text;
    QString quantity;
    QString amount;
};

// Names the shipping row after the rule. Under highest plus, one item's shipping is just
// "Shipping" and two or more are "combined"; the other rules name it the same way whatever the
// count.
QString shippingText(const Invoice &invoice)
{
    switch (invoice.shippingRule) {
    case CombinedShipping::Rule::Sum:
        return QStringLiteral("Shipping (each item's added up)");
    case CombinedShipping::Rule::Typed:
        return QStringLiteral("Shipping (combined)");
    case CombinedShipping::Rule::HighestPlus:
        break;
    }
    return invoice.items.size() > 1 ? QStringLiteral("Shipping (combined)") : QStringLiteral("Shipping");
}

QVector<Line> linesOf(const Invoice &invoice)
{
    QVector<Line> lines;
    lines.append({QStringLiteral("Invoice %1").arg(invoice.number),
                  QStringLiteral("Date: %1").arg(DateText::shortDate(invoice.date.date())), {}, {}});
    lines.append(Line{});
    const InvoiceSeller &seller = invoice.seller;
    lines.append({QStringLiteral("From:"), seller.name, {}, {}});
    for (const QString &l : seller.address)
        lines.append({{}, l, {}, {}});
    if (!seller.email.isEmpty())
        lines.append({{}, seller.email, {}, {}});
    lines.append(Line{});
    lines.append({QStringLiteral("To:"), invoice.buyerName, {}, {}});
    // The buyer's address is one text with line breaks, so it is split here, empty lines are
    // dropped and each line is trimmed. The seller's address already comes as lines.
    for (const QString &l : invoice.buyerAddress.split(u'\n', Qt::SkipEmptyParts))
        lines.append({{}, l.trimmed(), {}, {}});
    if (!invoice.buyerEmail.isEmpty())
        lines.append({{}, invoice.buyerEmail, {}, {}});
    lines.append(Line{});
    // Column heads for the item rows that follow, in the same four columns as every other line.
    lines.append({QStringLiteral("Item No."), QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price")});
    for (const InvoiceItem &item : invoice.items) {
        lines.append({item.id, item.item, item.quantity ? QString::number(*item.quantity) : QString(),
                      ReportText::money(item.price)});
    }
    lines.append(Line{});
    lines.append({{}, QStringLiteral("Items"), {}, ReportText::money(invoice.itemsTotal())});
    lines.append({{}, shippingText(invoice), {}, ReportText::money(invoice.shipping)});
    lines.append({{}, QStringLiteral("Total due"), {}, ReportText::money(invoice.total())});
    // Instructions made only of blanks print nothing, not even the gap line before them.
    if (!seller.paymentInstructions.trimmed().isEmpty()) {
        lines.append(Line{});
        // Only the first printed line of the instructions carries the label; clearing it after
        // that line leaves the rest with an empty label column.
        QString label = QStringLiteral("Payment:");
        for (const QString &paragraph : seller.paymentInstructions.split(u'\n')) {
            for (const QString &l : wrapped(paragraph.trimmed())) {
                lines.append({label, l, {}, {}});
                label.clear();
            }
        }
    }
    return lines;
}

} // namespace

QString freshName()
{
    // The counter starts again at each run and counts up, giving invoicePrint1, invoicePrint2 and
    // so on.
    static int printed = 0;
    return QStringLiteral("invoicePrint%1").arg(++printed);
}

QString definitionFile()
{
    return QStringLiteral("invoice.rpt");
}

void write(Database &database, const Invoice &invoice, const QString &table)
{
    // Dropping first lets write() be called on a name whose table still stands, instead of failing
    // on CREATE.
    drop(database, table);
    database.executeScript(QStringLiteral("CREATE TEMP TABLE [%1] (\n"
                                          "    [Line]     INTEGER,\n"
                                          "    [Label]    TEXT,\n"
                                          "    [Text]     TEXT,\n"
                                          "    [Quantity] TEXT,\n"
                                          "    [Amount]   TEXT\n"
                                          ");\n")
                               .arg(table));
    // [Line] holds the order of linesOf(), from 1 up, and the report prints in that order.
    int number = 0;
    for (const Line &line : linesOf(invoice)) {
        database.execute(QStringLiteral("INSERT INTO temp.[%1] VALUES (:line, :label, :text, :quantity, :amount)").arg(table),
                         {{QStringLiteral("line"), Value(++number)},
                          {QStringLiteral("label"), Value(line.label)},
                          {QStringLiteral("text"), Value(line.text)},
                          {QStringLiteral("quantity"), Value(line.quantity)},
                          {QStringLiteral("amount"), Value(line.amount)}});
    }
}

void drop(Database &database, const QString &table)
{
    database.executeScript(QStringLiteral("DROP TABLE IF EXISTS temp.[%1];\n").arg(table));
}

} // namespace gavelry::InvoiceReportTable
