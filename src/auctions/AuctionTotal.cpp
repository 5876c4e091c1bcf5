/*
 * Computes quantity times the given price column plus shipping, and reads each null field as a
 * default Money.
 */
#include "AuctionTotal.h"
#include "core/db/RecordSet.h"

namespace gavelry {

namespace {

Money amountOrNothing(const Value &value)
{
    return value.isNull() ? Money() : value.toMoney();
}

} // namespace

Money auctionTotal(const RecordSet &rs, const QString &priceColumn)
{
    const auto amount = [&](const QString &column) { return amountOrNothing(rs.field(column)); };
    return amount(QStringLiteral("Quantity")) * amount(priceColumn) + amount(QStringLiteral("Shipping Cost"));
}

} // namespace gavelry
