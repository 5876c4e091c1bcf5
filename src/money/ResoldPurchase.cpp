/*
 * Works out what a resold purchase cost, in the sale's currency, and lists the purchases a sale
 * can link to. itemCost adds the buying row's bid and shipping to its buyingCosts charges, then
 * converts the sum through convert.
 */
#include "ResoldPurchase.h"
#include "PurchaseCosts.h"
#include "SideRow_p.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

namespace gavelry::ResoldPurchase {

Money convert(Money amount, const AuctionCurrency &from, const AuctionCurrency &to)
{
    // Equal currencies skip both conversions, so no rounding touches the amount.
    if (from == to)
        return amount;
    // Into the home currency at the purchase's rate, then out at the sale's rate.
    return to.rate.fromHome(from.rate.toHome(amount));
}

std::optional<Money> itemCost(Database &database, const QString &boughtId, const AuctionCurrency &saleCurrency)
{
    const auto rs = SideRow::read(database, QStringLiteral("SELECT [bid], [Shipping Cost] FROM buying WHERE [ID] = :id"),
                                  boughtId);
    if (!rs)
        return std::nullopt;
    // A purchase without a buyingCosts row adds nothing and counts in the default currency.
    const PurchaseCosts costs = PurchaseCosts::read(database, boughtId);
    const Money total = costs.total(SideRow::money(rs->field(0)), SideRow::money(rs->field(1)));
    return convert(total, costs.currency, saleCurrency);
}

QVector<Purchase> candidates(Database &database, int limit)
{
    // Rows with an empty ID are left out. On equal close dates the row added later comes first.
    const auto rs = database.openRecordSet(QStringLiteral("SELECT [ID], [Item] FROM buying WHERE [ID] <> '' "
                                                          "ORDER BY [Close Date] DESC, rowid DESC LIMIT :limit"),
                                           RecordSetType::Snapshot, {{QStringLiteral("limit"), Value(limit)}});
    QVector<Purchase> purchases;
    for (const auto &row : rs->getRows())
        purchases.append({row[0].displayText(), row[1].displayText()});
    return purchases;
}

} // namespace gavelry::ResoldPurchase
