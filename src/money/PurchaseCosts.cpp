/*
 * Reads and saves a purchase's extra charges in the buyingCosts row keyed by the purchase ID. read
 * returns default-constructed costs when there is no row. write updates the row first and inserts
 * one only when no row matched, so columns it does not name keep their values.
 */
#include "PurchaseCosts.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "SideRow_p.h"

namespace gavelry {

PurchaseCosts PurchaseCosts::read(Database &database, const QString &id)
{
    PurchaseCosts costs;
    const auto rs = SideRow::read(database,
                            QStringLiteral("SELECT [Tax], [Payment Fees], [Currency], [Rate] "
                                           "FROM buyingCosts WHERE [ID] = :id"),
                            id);
    // With no row, the purchase has the default-constructed costs and currency.
    if (!rs)
        return costs;
    costs.tax = SideRow::money(rs->field(0));
    costs.paymentFees = SideRow::money(rs->field(1));
    costs.currency = AuctionCurrency::fromColumns(rs->field(2), rs->field(3));
    return costs;
}

void PurchaseCosts::write(Database &database, const QString &id, const PurchaseCosts &costs)
{
    const Parameters parameters{{QStringLiteral("id"), Value(id)},
                                {QStringLiteral("tax"), Value(costs.tax)},
                                {QStringLiteral("paymentFees"), Value(costs.paymentFees)},
                                {QStringLiteral("currency"), costs.currency.codeColumn()},
                                {QStringLiteral("rate"), costs.currency.rateColumn()}};
    // Not INSERT OR REPLACE: that would take the purchase out of its group.
    database.execute(QStringLiteral("UPDATE buyingCosts SET [Tax] = :tax, [Payment Fees] = :paymentFees, "
                                    "[Currency] = :currency, [Rate] = :rate WHERE [ID] = :id"),
                     parameters);
    // Zero rows changed means there is no row for this ID yet. The insert names no [Want Group],
    // so that column takes whatever the table gives it.
    if (database.rowsAffected() == 0)
        database.execute(QStringLiteral("INSERT INTO buyingCosts ([ID], [Tax], [Payment Fees], [Currency], [Rate]) "
                                        "VALUES (:id, :tax, :paymentFees, :currency, :rate)"),
                         parameters);
}

} // namespace gavelry
