#pragma once

#include "CombinedShipping.h"

#include "core/values/Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace gavelry {

// One line of an invoice: a sale as it stood when the invoice was made.
// The price is the sale's [Sold Price] as stored, the amount the profit and
// loss and the winner letters use: the whole price of the sale, not a price
// per unit, whatever its quantity (which is shown for the buyer's eyes).
struct InvoiceItem
{
    QString id;
    QString item;
    std::optional<qint64> quantity;
    Money price;
    std::optional<Money> shippingCost;
};

// Who sends an invoice and how he wants to be paid, as printed on it.
struct InvoiceSeller
{
    QString name;
    QStringList address; // the non-empty lines
    QString email;
    QString paymentInstructions;
};

// One bill to one buyer for several sales, with their postage combined.
// Once made it is kept as it was made (the seller's and the buyer's names
// and addresses, the payment instructions, the items, the shipping), so
// that printing it again gives the same bill whatever the preferences say
// since.
struct Invoice
{
    qint64 number = 0; // 0 until made
    QDateTime date;
    QString buyerName;
    QString buyerEmail;
    QString buyerAddress; // lines, one a line
    InvoiceSeller seller;
    QVector<InvoiceItem> items;
    CombinedShipping::Rule shippingRule = CombinedShipping::Rule::HighestPlus;
    Money shipping;
    std::optional<QDateTime> sentDate;

    QVector<std::optional<Money>> itemShipping() const;
    Money itemsTotal() const;
    Money total() const { return itemsTotal() + shipping; }
};

} // namespace gavelry
