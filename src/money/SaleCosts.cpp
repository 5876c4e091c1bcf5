/*
 * Keeps a sale's costs in sellingCosts, one row per ID. columns() and fromColumns() share one
 * fixed order of nine columns, so a query can select them with a table prefix and read them back
 * from any offset in a row. read uses both on sellingCosts alone. write replaces the whole row
 * each time.
 */
#include "SaleCosts.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "SideRow_p.h"

#include <QStringList>

namespace gavelry {

SaleCosts SaleCosts::read(Database &database, const QString &id)
{
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT %1 FROM sellingCosts WHERE [ID] = :id").arg(columns()), RecordSetType::Snapshot,
        {{QStringLiteral("id"), Value(id)}});
    const auto rows = rs->getRows();
    // With no row, the sale has the default-constructed costs.
    return rows.isEmpty() ? SaleCosts() : fromColumns(rows.first());
}

QString SaleCosts::columns(const QString &table)
{
    QStringList names;
    // The order must match the indexes fromColumns reads, 0 to 8. The prefix is joined on as
    // given: "s." gives "s.[Site Fees], s.[Payment Fees], …".
    for (const char *name : {"[Site Fees]", "[Payment Fees]", "[Fees By Hand]", "[Postage Paid]", "[Packing]",
                             "[Item Cost]", "[Bought ID]", "[Currency]", "[Rate]"})
        names.append(table + QString::fromLatin1(name));
    return names.join(QStringLiteral(", "));
}

SaleCosts SaleCosts::fromColumns(const QVector<Value> &row, int first)
{
    // `first` is the offset of the nine columns in the row; with first = 3, Site Fees is row[3]
    // and Rate is row[11].
    const auto column = [&](int i) -> const Value & { return row.at(first + i); };
    SaleCosts costs;
    costs.siteFees = SideRow::money(column(0));
    costs.paymentFees = SideRow::money(column(1));
    // A null flag reads as false.
    costs.feesByHand = !column(2).isNull() && column(2).toBool();
    costs.postagePaid = SideRow::money(column(3));
    costs.packing = SideRow::money(column(4));
    costs.itemCost = SideRow::money(column(5));
    // A null ID becomes an empty string, and write stores an empty ID as NULL again, so the value
    // survives a round trip.
    costs.boughtId = column(6).isNull() ? QString() : column(6).toText();
    costs.currency = AuctionCurrency::fromColumns(column(7), column(8));
    return costs;
}

void SaleCosts::write(Database &database, const QString &id, const SaleCosts &costs)
{
    // INSERT OR REPLACE swaps out the whole row, so each column is written from `costs` every
    // time.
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
