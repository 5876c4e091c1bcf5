#pragma once

#include "CombinedShipping.h"
#include "Invoice.h"

#include <QString>
#include <QStringList>

namespace gavelry {

class Database;

// What every invoice takes from the preferences (the userinfo row): who
// sends it, how the postage of several items is combined by default, and
// what the buyer reads at its foot about paying.
struct InvoiceSettings
{
    QString sellerName;
    QStringList sellerAddress; // the non-empty lines
    QString sellerEmail;
    QString paymentInstructions;
    CombinedShipping::Rule shippingRule = CombinedShipping::Rule::HighestPlus;
    Money shippingPerItem;

    // The sender and payment instructions a new invoice is made with.
    InvoiceSeller seller() const { return {sellerName, sellerAddress, sellerEmail, paymentInstructions}; }

    static InvoiceSettings read(Database &database);
    // Writes the payment instructions and the shipping defaults (the
    // seller's name and address belong to the preferences' own page).
    static void write(Database &database, const InvoiceSettings &settings);
};

// An address as printed: the street lines and "City, State Zip", leaving
// out what is empty.
QStringList addressLines(const QString &address, const QString &address2, const QString &city,
                         const QString &state, const QString &zip);

} // namespace gavelry
