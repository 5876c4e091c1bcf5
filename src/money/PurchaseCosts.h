#pragma once

#include "AuctionCurrency.h"
#include "core/values/Money.h"

#include <QString>

namespace gavelry {

class Database;

// What a purchase cost beyond bid and shipping, kept in buyingCosts (whose
// [Want Group] is the "want only one" groups' own, and left alone here).
struct PurchaseCosts
{
    Money tax; // tax and import charges
    Money paymentFees;
    AuctionCurrency currency;

    bool operator==(const PurchaseCosts &) const = default;

    // What the purchase cost in all: bid and shipping as the buying row
    // holds them, and the charges kept here.
    Money total(Money bid, Money shipping) const { return bid + shipping + tax + paymentFees; }

    static PurchaseCosts read(Database &database, const QString &id);
    static void write(Database &database, const QString &id, const PurchaseCosts &costs);
};

} // namespace gavelry
