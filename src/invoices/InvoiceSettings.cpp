/*
 * Reads and writes the invoice preferences held in the userinfo table. read() takes the first row
 * and fills the seller's name, address and e-mail, the payment instructions and the shipping
 * defaults. Fields are trimmed and empty parts are left out. write() updates only the instructions
 * and shipping columns. addressLines() builds the printed address that read() keeps as the
 * seller's address.
 */
#include "InvoiceSettings.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"

namespace gavelry {

namespace {

// Every field read through here comes back trimmed.
QString text(const RecordSet &rs, const char *column)
{
    return rs.field(QString::fromLatin1(column)).displayText().trimmed();
}

// The parts that are not empty, with `separator` between them.
QString joined(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &p : parts) {
        // Parts are trimmed as they are kept: joined({" Ann ", "", "Lee"}, " ") gives "Ann Lee".
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    }
    return kept.join(separator);
}

} // namespace

QStringList addressLines(const QString &address, const QString &address2, const QString &city,
                         const QString &state, const QString &zip)
{
    QStringList lines;
    for (const QString &line : {address.trimmed(), address2.trimmed(),
                                joined({city, joined({state, zip}, QStringLiteral(" "))}, QStringLiteral(", "))}) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

InvoiceSettings InvoiceSettings::read(Database &database)
{
    InvoiceSettings s;
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT [First Name], [Last Name], [Email], [Address], [Address2], [City], [State], [Zip], "
                       "[PaymentInstructions], [ShippingRule], [ShippingPerItem] FROM userinfo"),
        RecordSetType::Snapshot);
    // With no userinfo row the struct's defaults stand: empty texts, highest plus and nought per
    // item.
    if (rs->recordCount() == 0)
        return s;
    rs->moveFirst();
    s.sellerName = joined({text(*rs, "First Name"), text(*rs, "Last Name")}, QStringLiteral(" "));
    s.sellerAddress = addressLines(text(*rs, "Address"), text(*rs, "Address2"), text(*rs, "City"),
                                   text(*rs, "State"), text(*rs, "Zip"));
    s.sellerEmail = text(*rs, "Email");
    // Read without the trimming text() does, so the instructions keep their own lines as typed.
    s.paymentInstructions = rs->field(QStringLiteral("PaymentInstructions")).displayText();
    s.shippingRule = CombinedShipping::ruleNamed(text(*rs, "ShippingRule"));
    const Value perItem = rs->field(QStringLiteral("ShippingPerItem"));
    // A null or empty amount reads as nought.
    s.shippingPerItem = perItem.isNull() || perItem.isEmpty() ? Money() : perItem.toMoney();
    return s;
}

void InvoiceSettings::write(Database &database, const InvoiceSettings &settings)
{
    // There is no WHERE, so every userinfo row gets the same values; read() takes the first.
    database.execute(QStringLiteral("UPDATE userinfo SET [PaymentInstructions] = :instructions, "
                                    "[ShippingRule] = :rule, [ShippingPerItem] = :perItem"),
                     {{QStringLiteral("instructions"), Value(settings.paymentInstructions)},
                      {QStringLiteral("rule"), Value(CombinedShipping::ruleName(settings.shippingRule))},
                      {QStringLiteral("perItem"), Value(settings.shippingPerItem)}});
}

} // namespace gavelry
