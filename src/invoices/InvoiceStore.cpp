/*
 * Keeps made invoices in the invoices and invoiceItems tables. make() inserts the head row and
 * then each item under the number that insert got, all inside one Transaction that is committed
 * only at the end. load() and all() read heads through the shared Columns list, which invoiceOf()
 * reads by position. itemOf() reads item rows by the same positions in both. The seller's name,
 * address, e-mail and payment instructions are written into each invoice row, so a later change of
 * preferences leaves made invoices as they were.
 */
#include "InvoiceStore.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"
#include "core/errors/RuntimeError.h"

#include <QHash>

namespace gavelry::InvoiceStore {

namespace {

// invoiceOf() reads these columns by position, so a column added or moved here must be matched
// there.
const QString Columns = QStringLiteral("[Invoice Number], [Invoice Date], [Buyer Name], [Buyer Email], "
                                       "[Buyer Address], [Shipping Rule], [Shipping], [Sent Date], [Seller Name], "
                                       "[Seller Address], [Seller Email], [Payment Instructions]");

// An empty value counts as blank as well as a null one, so a column holding empty text reads as no
// value.
bool blank(const Value &v)
{
    return v.isNull() || v.isEmpty();
}

// A blank sent date stays unset (not yet sent), and a blank shipping reads as nought. The seller's
// address is stored as one text with line breaks and is split back into lines here, dropping empty
// ones.
Invoice invoiceOf(const QVector<Value> &row)
{
    Invoice invoice;
    invoice.number = row[0].toInt64();
    invoice.date = row[1].toDateTime();
    invoice.buyerName = row[2].displayText();
    invoice.buyerEmail = row[3].displayText();
    invoice.buyerAddress = row[4].displayText();
    invoice.shippingRule = CombinedShipping::ruleNamed(row[5].displayText());
    invoice.shipping = blank(row[6]) ? Money() : row[6].toMoney();
    if (!blank(row[7]))
        invoice.sentDate = row[7].toDateTime();
    invoice.seller.name = row[8].displayText();
    invoice.seller.address = row[9].displayText().split(u'\n', Qt::SkipEmptyParts);
    invoice.seller.email = row[10].displayText();
    invoice.seller.paymentInstructions = row[11].displayText();
    return invoice;
}

// Reads from the second column on; the first, [Invoice Number], only serves all() to find the
// invoice. A blank quantity and a blank shipping cost stay unset, and a blank price is nought.
InvoiceItem itemOf(const QVector<Value> &row)
{
    InvoiceItem item;
    item.id = row[1].displayText();
    item.item = row[2].displayText();
    if (!blank(row[3]))
        item.quantity = row[3].toInt64();
    item.price = blank(row[4]) ? Money() : row[4].toMoney();
    if (!blank(row[5]))
        item.shippingCost = row[5].toMoney();
    return item;
}

// An unset amount is stored as NULL, which itemOf() reads back as unset.
Value optional(const std::optional<Money> &m)
{
    return m ? Value(*m) : Value::null();
}

} // namespace

qint64 make(const std::shared_ptr<Database> &database, Invoice &invoice)
{
    // Everything below shares this transaction; commit() is its last step.
    Transaction transaction(database);
    database->execute(QStringLiteral("INSERT INTO invoices ([Invoice Date], [Buyer Name], [Buyer Email], "
                                     "[Buyer Address], [Shipping Rule], [Shipping], [Seller Name], "
                                     "[Seller Address], [Seller Email], [Payment Instructions]) "
                                     "VALUES (:date, :name, :email, :address, :rule, :shipping, :sellerName, "
                                     ":sellerAddress, :sellerEmail, :instructions)"),
                      {{QStringLiteral("date"), Value(invoice.date)},
                       {QStringLiteral("name"), Value(invoice.buyerName)},
                       {QStringLiteral("email"), Value(invoice.buyerEmail)},
                       {QStringLiteral("address"), Value(invoice.buyerAddress)},
                       {QStringLiteral("rule"), Value(CombinedShipping::ruleName(invoice.shippingRule))},
                       {QStringLiteral("shipping"), Value(invoice.shipping)},
                       {QStringLiteral("sellerName"), Value(invoice.seller.name)},
                       {QStringLiteral("sellerAddress"), Value(invoice.seller.address.join(u'\n'))},
                       {QStringLiteral("sellerEmail"), Value(invoice.seller.email)},
                       {QStringLiteral("instructions"), Value(invoice.seller.paymentInstructions)}});
    // Read right after the head's insert and before any item is inserted, because
    // last_insert_rowid() gives the connection's latest insert. Read later, it would give an
    // item's rowid.
    const auto id = database->openRecordSet(QStringLiteral("SELECT last_insert_rowid()"), RecordSetType::Snapshot);
    const qint64 number = id->valueAt(0, 0).toInt64();
    // as_const because `invoice` is not const, so the items are looped over without being
    // detached.
    for (const InvoiceItem &item : std::as_const(invoice.items)) {
        database->execute(QStringLiteral("INSERT INTO invoiceItems ([Invoice Number], [ID], [Item], [Quantity], "
                                         "[Price], [Shipping Cost]) VALUES (:number, :id, :item, :quantity, :price, "
                                         ":shipping)"),
                          {{QStringLiteral("number"), Value(number)},
                           {QStringLiteral("id"), Value(item.id)},
                           {QStringLiteral("item"), Value(item.item)},
                           {QStringLiteral("quantity"), item.quantity ? Value(*item.quantity) : Value::null()},
                           {QStringLiteral("price"), Value(item.price)},
                           {QStringLiteral("shipping"), optional(item.shippingCost)}});
    }
    transaction.commit();
    // Set only after the commit, so a throw on the way leaves `invoice` unnumbered.
    invoice.number = number;
    return number;
}

Invoice load(Database &database, qint64 number)
{
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT %1 FROM invoices WHERE [Invoice Number] = :number").arg(Columns),
        RecordSetType::Snapshot, {{QStringLiteral("number"), Value(number)}});
    if (rs->recordCount() == 0)
        raise(ErrorCode::NoCurrentRecord, QStringLiteral("There is no invoice %1.").arg(number));
    Invoice invoice = invoiceOf(rs->getRows().first());
    const auto items = database.openRecordSet(
        QStringLiteral("SELECT [Invoice Number], [ID], [Item], [Quantity], [Price], [Shipping Cost] FROM invoiceItems "
                       "WHERE [Invoice Number] = :number ORDER BY rowid"),
        RecordSetType::Snapshot, {{QStringLiteral("number"), Value(number)}});
    for (const QVector<Value> &row : items->getRows())
        invoice.items.append(itemOf(row));
    return invoice;
}

// Only [Sent Date] changes; the rest of the invoice stays as it was made.
void markSent(Database &database, qint64 number, const QDateTime &when)
{
    database.execute(QStringLiteral("UPDATE invoices SET [Sent Date] = :when WHERE [Invoice Number] = :number"),
                     {{QStringLiteral("when"), Value(when)}, {QStringLiteral("number"), Value(number)}});
}

// Two queries in all rather than one per invoice. The heads come newest first, each recorded in
// byNumber at its position; then every item comes in insertion order and is appended to its
// invoice. Items whose number has no head are skipped.
QVector<Invoice> all(Database &database)
{
    QVector<Invoice> invoices;
    QHash<qint64, int> byNumber;
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT %1 FROM invoices ORDER BY [Invoice Number] DESC").arg(Columns), RecordSetType::Snapshot);
    for (const QVector<Value> &row : rs->getRows()) {
        byNumber.insert(row[0].toInt64(), int(invoices.size()));
        invoices.append(invoiceOf(row));
    }
    const auto items = database.openRecordSet(
        QStringLiteral("SELECT [Invoice Number], [ID], [Item], [Quantity], [Price], [Shipping Cost] FROM invoiceItems "
                       "ORDER BY rowid"),
        RecordSetType::Snapshot);
    for (const QVector<Value> &row : items->getRows()) {
        if (const auto it = byNumber.constFind(row[0].toInt64()); it != byNumber.constEnd())
            invoices[*it].items.append(itemOf(row));
    }
    return invoices;
}

} // namespace gavelry::InvoiceStore
