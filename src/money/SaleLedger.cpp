/*
 * Reads the chosen selling rows with their sellingCosts columns in one query, then works out each
 * sale's net in its own currency and in the home currency at the sale's rate.
 */
#include "SaleLedger.h"
#include "SideRow_p.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

namespace gavelry {

// WHERE is added only for a condition that is not blank; s.rowid orders sales with equal close
// dates, and the LEFT JOIN keeps a sale without a sellingCosts row, its cost columns null.
QVector<SaleLedger::Sale> SaleLedger::read(Database &database, const QString &condition, const Parameters &parameters)
{
    // One statement for every row: a read of sellingCosts per sale would
    // cost a query for each of thousands of rows.
    const QString sql = QStringLiteral("SELECT s.[ID], s.[Item], s.[Auctioneer], s.[Close Date], "
                                       "s.[Payment Received Date], s.[Sold Price], s.[Shipping Cost], %1 "
                                       "FROM selling s LEFT JOIN sellingCosts c ON c.[ID] = s.[ID]%2 "
                                       "ORDER BY s.[Close Date], s.rowid")
                            .arg(SaleCosts::columns(QStringLiteral("c.")),
                                 condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
    const auto rows = database.openRecordSet(sql, RecordSetType::Snapshot, parameters)->getRows();
    QVector<Sale> sales;
    sales.reserve(rows.size());
    for (const auto &row : rows) {
        Sale sale;
        sale.id = row[0].displayText();
        sale.item = row[1].displayText();
        sale.site = row[2].displayText();
        sale.closeDate = row[3];
        sale.paymentDate = row[4];
        sale.soldPrice = SideRow::money(row[5]);
        sale.shipping = SideRow::money(row[6]);
        // The cost columns follow the seven selling columns; all of them null reads as no costs.
        sale.costs = SaleCosts::fromColumns(row, 7);
        sale.net = sale.costs.net(sale.soldPrice, sale.shipping);
        sale.converted = !sale.costs.currency.isHome();
        sale.homeNet = sale.costs.currency.rate.toHome(sale.net);
        sales.append(sale);
    }
    return sales;
}

} // namespace gavelry
