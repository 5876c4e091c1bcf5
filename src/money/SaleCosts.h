#pragma once

#include "AuctionCurrency.h"
#include "core/values/Money.h"

#include <QString>
#include <QVector>

namespace gavelry {

class Database;
class Value;

// What a sale cost beyond its price, kept in sellingCosts beside the
// selling row; amounts in the sale's currency. A missing row or column is
// nought.
struct SaleCosts
{
    Money siteFees;
    Money paymentFees;
    // True once the user typed a fee: the site's rule no longer fills them.
    bool feesByHand = false;
    Money postagePaid;
    Money packing;
    Money itemCost;
    // The ID of the buying auction this sale resells; empty for none.
    QString boughtId;
    AuctionCurrency currency;

    bool operator==(const SaleCosts &) const = default;

    // What the sale earned: price and shipping charged, less the fees, the
    // postage paid, packing and what the item cost.
    Money net(Money soldPrice, Money shippingCharged) const
    {
        return soldPrice + shippingCharged - siteFees - paymentFees - postagePaid - packing - itemCost;
    }

    static SaleCosts read(Database &database, const QString &id);
    // The columns of sellingCosts a read takes, in its order, each name
    // after `table` (an alias, "c.") when one is given.
    static QString columns(const QString &table = {});
    // The costs from a row read with columns(), from its column `first` on;
    // all null (no sellingCosts row) is no costs.
    static SaleCosts fromColumns(const QVector<Value> &row, int first = 0);
    static void write(Database &database, const QString &id, const SaleCosts &costs);
};

} // namespace gavelry
