/*
 * Builds a draft invoice from rows of the selling table. fromSales reads the chosen sales and
 * checks they all went to one known buyer. It copies each sale as an item, fills the buyer from
 * Contacts and the seller and shipping rule from InvoiceSettings, then combines the shipping.
 * unpaidOfBuyer finds a sale's buyer and lists the IDs of that buyer's sales without a payment
 * date. Each refusal raises InvalidPropertyValue with a message for the user.
 */
#include "InvoiceDraft.h"
#include "InvoiceSettings.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Clock.h"

namespace gavelry::InvoiceDraft {

namespace {

QString trimmedText(const Value &v)
{
    return v.displayText().trimmed();
}

// Who a sale went to, as the lists tell buyers apart: by e-mail address
// where the sale has one, else by name.
struct Buyer
{
    QString name;
    QString email;

    // Known when the sale has a name or an e-mail address.
    bool known() const { return !name.isEmpty() || !email.isEmpty(); }
    bool sameAs(const Buyer &other) const
    {
        if (!email.isEmpty() || !other.email.isEmpty())
            return email.compare(other.email, Qt::CaseInsensitive) == 0;
        return name.compare(other.name, Qt::CaseInsensitive) == 0;
    }
};

[[noreturn]] void refuse(const QString &text)
{
    raise(ErrorCode::InvalidPropertyValue, text);
}

// The buyer's Contacts row: by e-mail address, else by name; the sale's
// own name and address when the contacts do not know him.
void fillBuyer(Database &database, const Buyer &buyer, Invoice &invoice)
{
    // The sale's own name and address stand unless a contact improves on them.
    invoice.buyerName = buyer.name;
    invoice.buyerEmail = buyer.email;
    const QString select = QStringLiteral("SELECT [Name], [Email], [Address], [Address2], [City], [State], [Zip] "
                                          "FROM Contacts WHERE ");
    std::shared_ptr<RecordSet> rs;
    // The stored value is trimmed and lowered before comparing; the key is already trimmed. When
    // several contacts match, the one with the lowest rowid wins.
    if (!buyer.email.isEmpty())
        rs = database.openRecordSet(select + QStringLiteral("lower(trim([Email])) = lower(:key) ORDER BY rowid LIMIT 1"),
                                    RecordSetType::Snapshot, {{QStringLiteral("key"), Value(buyer.email)}});
    // Falls back to the name when the sale has no address or the address found no contact.
    if ((!rs || rs->recordCount() == 0) && !buyer.name.isEmpty())
        rs = database.openRecordSet(select + QStringLiteral("lower(trim([Name])) = lower(:key) ORDER BY rowid LIMIT 1"),
                                    RecordSetType::Snapshot, {{QStringLiteral("key"), Value(buyer.name)}});
    if (!rs || rs->recordCount() == 0)
        return;
    rs->moveFirst();
    const auto field = [&](const char *name) { return trimmedText(rs->field(QString::fromLatin1(name))); };
    // The contact's name replaces the sale's only when it is non-empty. The e-mail is filled only
    // when the sale had none. The address is always the contact's non-empty lines joined with
    // newlines.
    if (!field("Name").isEmpty())
        invoice.buyerName = field("Name");
    if (invoice.buyerEmail.isEmpty())
        invoice.buyerEmail = field("Email");
    invoice.buyerAddress =
        addressLines(field("Address"), field("Address2"), field("City"), field("State"), field("Zip")).join(u'\n');
}

std::optional<Money> moneyOrNone(const Value &v)
{
    // A null, empty or blank value counts as no amount, so a blank shipping cost is absent rather
    // than nought.
    if (v.isNull() || v.isEmpty() || v.displayText().trimmed().isEmpty())
        return std::nullopt;
    return v.toMoney();
}

} // namespace

Invoice fromSales(Database &database, const QStringList &saleIds)
{
    Parameters parameters;
    QStringList marks;
    // One named parameter per ID: three IDs give "IN (:id0, :id1, :id2)".
    for (const QString &id : saleIds) {
        marks << QStringLiteral(":id%1").arg(marks.size());
        parameters.emplace_back(marks.last(), Value(id));
    }
    if (marks.isEmpty())
        refuse(QStringLiteral("Select the sales to put on the invoice."));
    // The invoice lists its items in this order. IDs that no longer exist are dropped silently as
    // long as one row is found.
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT [ID], [Item], [Quantity], [Sold Price], [Shipping Cost], [Buyer Name], [Buyer Email] "
                       "FROM selling WHERE [ID] IN (%1) ORDER BY [Close Date], [ID], rowid")
            .arg(marks.join(QStringLiteral(", "))),
        RecordSetType::Snapshot, parameters);
    if (rs->recordCount() == 0)
        refuse(QStringLiteral("None of the selected sales is in the selling list any more."));

    Invoice invoice;
    invoice.date = Clock::now();
    std::optional<Buyer> buyer;
    for (const QVector<Value> &row : rs->getRows()) {
        const Buyer rowBuyer{trimmedText(row[5]), trimmedText(row[6])};
        if (!rowBuyer.known())
            refuse(QStringLiteral("The sale %1 has no buyer: put his name or e-mail address in first.")
                       .arg(trimmedText(row[0])));
        // The first row's buyer is the one every later row must match.
        if (!buyer)
            buyer = rowBuyer;
        else if (!buyer->sameAs(rowBuyer))
            refuse(QStringLiteral("The selected sales went to more than one buyer (%1, %2). An invoice is for one "
                                  "buyer: select only his sales.")
                       .arg(buyer->email.isEmpty() ? buyer->name : buyer->email,
                            rowBuyer.email.isEmpty() ? rowBuyer.name : rowBuyer.email));
        // When the first sale had only an e-mail address, a later sale's name fills in the buyer's
        // name.
        if (buyer->name.isEmpty())
            buyer->name = rowBuyer.name;
        InvoiceItem item;
        item.id = row[0].displayText();
        item.item = row[1].displayText();
        if (!row[2].isNull() && !row[2].isEmpty())
            item.quantity = row[2].toInt64();
        // A missing price counts as nought; the shipping cost stays optional for
        // CombinedShipping::of.
        item.price = moneyOrNone(row[3]).value_or(Money());
        item.shippingCost = moneyOrNone(row[4]);
        invoice.items.append(item);
    }
    fillBuyer(database, *buyer, invoice);

    const InvoiceSettings settings = InvoiceSettings::read(database);
    invoice.seller = settings.seller();
    invoice.shippingRule = settings.shippingRule;
    CombinedShipping rule;
    rule.rule = settings.shippingRule;
    rule.perFurtherItem = settings.shippingPerItem;
    invoice.shipping = rule.of(invoice.itemShipping());
    return invoice;
}

QStringList unpaidOfBuyer(Database &database, const QString &saleId)
{
    // Takes the earliest row with that ID.
    const auto sale = database.openRecordSet(
        QStringLiteral("SELECT [Buyer Name], [Buyer Email] FROM selling WHERE [ID] = :id ORDER BY rowid LIMIT 1"),
        RecordSetType::Snapshot, {{QStringLiteral("id"), Value(saleId)}});
    if (sale->recordCount() == 0)
        refuse(QStringLiteral("The sale %1 is not in the selling list any more.").arg(saleId));
    sale->moveFirst();
    const Buyer buyer{trimmedText(sale->field(0)), trimmedText(sale->field(1))};
    if (!buyer.known())
        refuse(QStringLiteral("The sale %1 has no buyer: put his name or e-mail address in first.").arg(saleId));
    // Follows the same rule as sameAs: by e-mail address when the sale has one, otherwise by name.
    const bool byEmail = !buyer.email.isEmpty();
    // Unpaid means the payment date is null or blank; the given sale is listed too when unpaid.
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT [ID] FROM selling WHERE lower(trim(%1)) = lower(:key) "
                       "AND ([Payment Received Date] IS NULL OR trim([Payment Received Date]) = '') "
                       "ORDER BY [Close Date], [ID], rowid")
            .arg(byEmail ? QStringLiteral("[Buyer Email]") : QStringLiteral("[Buyer Name]")),
        RecordSetType::Snapshot, {{QStringLiteral("key"), Value(byEmail ? buyer.email : buyer.name)}});
    QStringList ids;
    for (const QVector<Value> &row : rs->getRows()) {
        const QString id = row[0].displayText();
        // Keeps each ID once, at its first place in the order.
        if (!ids.contains(id))
            ids << id;
    }
    return ids;
}

} // namespace gavelry::InvoiceDraft
