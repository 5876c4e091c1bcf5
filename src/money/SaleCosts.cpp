#include "SaleCosts.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "SideRow_p.h"

namespace gavelry {


SaleCosts SaleCosts::read(Database &database, const QString &id)
{
    SaleCosts costs;
    const auto rs = SideRow::read(database,
                            QStringLiteral("SELECT [Site Fees], [Payment Fees], [Fees By Hand], [Postage Paid], [Packing], "
                                           "[Item Cost], [Bought ID], [Currency], [Rate] FROM sellingCosts WHERE [ID] = :id"),
                            id);
    if (!rs)
        return costs;
    costs.siteFees = SideRow::money(rs->field(0));
    costs.paymentFees = SideRow::money(rs->field(1));
    costs.feesByHand = !rs->field(2).isNull() && rs->field(2).toBool();
    costs.postagePaid = SideRow::money(rs->field(3));
    costs.packing = SideRow::money(rs->field(4));
    costs.itemCost = SideRow::money(rs->field(5));
    costs.boughtId = rs->field(6).isNull() ? QString() : rs->field(6).toText();
    costs.currency = AuctionCurrency::fromColumns(rs->field(7), rs->field(8));
    return costs;
}

void SaleCosts::write(Database &database, const QString &id, const SaleCosts &costs)
{
    database.execute(QStringLiteral("INSERT OR REPLACE INTO sellingCosts ([ID], [Site Fees], [Payment Fees], "
                                    "[Fees By Hand], [Postage Paid], [Packing], [Item Cost], [Bought ID], [Currency], "
                                    "[Rate]) VALUES (:id, :siteFees, :paymentFees, :byHand, :postage, :packing, "
                                    ":itemCost, :boughtId, :currency, :rate)"),
                     {{QStringLiteral("id"), Value(id)},
                      {QStringLiteral("siteFees"), Value(costs.siteFees)},
                      {QStringLiteral("paymentFees"), Value(costs.paymentFees)},
                      {QStringLiteral("byHand"), Value(costs.feesByHand)},
                      {QStringLiteral("postage"), Value(costs.postagePaid)},
                      {QStringLiteral("packing"), Value(costs.packing)},
                      {QStringLiteral("itemCost"), Value(costs.itemCost)},
                      {QStringLiteral("boughtId"), costs.boughtId.isEmpty() ? Value::null() : Value(costs.boughtId)},
                      {QStringLiteral("currency"), costs.currency.codeColumn()},
                      {QStringLiteral("rate"), costs.currency.rateColumn()}});
}

} // namespace gavelry
