#pragma once

#include "AuctionCurrency.h"
#include "core/values/Money.h"

#include <QString>
#include <QVector>

#include <optional>

namespace gavelry {

class Database;

// The purchase a sale resells, as the sale's item cost.
namespace ResoldPurchase {

// `amount` in `from`'s currency, in `to`'s: through the home currency, each
// step rounded half to even to four decimals. An amount already in `to`'s
// currency is left as it is.
Money convert(Money amount, const AuctionCurrency &from, const AuctionCurrency &to);

// What the buying auction `boughtId` cost in all (bid, shipping, tax and
// payment fees), in the currency of the sale that resells it. None when no
// buying auction has that ID.
std::optional<Money> itemCost(Database &database, const QString &boughtId, const AuctionCurrency &saleCurrency);

struct Purchase
{
    QString id;
    QString item;
};
// The buying auctions a sale may resell, the latest to close first, at most
// `limit` of them: those with an ID, the only way to link one.
QVector<Purchase> candidates(Database &database, int limit);

} // namespace ResoldPurchase

} // namespace gavelry
