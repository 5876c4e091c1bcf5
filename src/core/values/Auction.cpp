/*
 * Loads one auction row into an Auction record. loadAuction picks the selling or buying table from
 * its table argument, binds the id as a parameter, and hands the open record set to a per-table
 * filler that copies each column into its property through a Value conversion. The query and every
 * column step run under one StepTrap, which is reported once after the load.
 */
#include "Auction.h"
#include "DateText.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/SqlText.h"
#include "core/errors/ErrorTrap.h"
#include "core/settings/AppContext.h"

namespace gavelry {

// Every date property of Auction starts from this value, so an unfilled date reads as 12/30/1899
// 00:00.
QDateTime Auction::zeroDate()
{
    return DateText::zero();
}

namespace {

// Each column gets its own steps.run call rather than one block, so the trap sees each conversion
// on its own. toInt32, toInt16, toBool and toDateTime can raise on null, out-of-range or
// unreadable cells, and an assignment whose conversion raises never happens, leaving that property
// at its default.
void fillFromBuyingRow(Auction &a, const RecordSet &rs, StepTrap &steps)
{
    const auto f = [&rs](const char *column) { return rs.field(QString::fromLatin1(column)); };
    steps.run([&] { a.ID = f("ID"); });
    // Item, ItemLocation, Auctioneer and Remarks are kept as Values without conversion, so a null
    // cell is stored as null rather than raising.
    steps.run([&] { a.Item = f("Item"); });
    steps.run([&] { a.CloseDate = f("Close Date").toDateTime(); });
    steps.run([&] { a.HyperLink = f("HyperLink").toText(); });
    steps.run([&] { a.bid = f("bid").toInt32(); });
    steps.run([&] { a.OpenDate = f("Open Date").toDateTime(); });
    steps.run([&] { a.ShippingCost = f("Shipping Cost").toInt32(); });
    steps.run([&] { a.Quantity = f("Quantity").toInt16(); });
    steps.run([&] { a.ItemLocation = f("Item Location"); });
    steps.run([&] { a.SellerName = f("Seller Name").toText(); });
    steps.run([&] { a.SellerEmail = f("Seller Email").toText(); });
    steps.run([&] { a.Auctioneer = f("Auctioneer"); });
    steps.run([&] { a.Remarks = f("Remarks"); });
    steps.run([&] { a.PaymentSentDate = f("Payment Sent Date").toDateTime(); });
    steps.run([&] { a.ItemReceivedDate = f("Item Received Date").toDateTime(); });
    steps.run([&] { a.FeedbackLeft = f("Feedback Left").toText(); });
    steps.run([&] { a.FeebackReceived = f("Feedback Received").toText(); });
    steps.run([&] { a.Alarm = f("Alarm").toInt16(); });
    steps.run([&] { a.AlarmEnabled = f("Alarm Enabled").toBool(); });
    steps.run([&] { a.status = f("Status").toText(); });
}

// Selling rows are not loaded by any window; offered for completeness with
// the obvious column for each property.
void fillFromSellingRow(Auction &a, const RecordSet &rs, StepTrap &steps)
{
    const auto f = [&rs](const char *column) { return rs.field(QString::fromLatin1(column)); };
    steps.run([&] { a.ID = f("ID"); });
    // The Item column fills Title here, not Item as for a buying row.
    steps.run([&] { a.Title = f("Item"); });
    steps.run([&] { a.CloseDate = f("Close Date").toDateTime(); });
    steps.run([&] { a.OpenDate = f("Open Date").toDateTime(); });
    steps.run([&] { a.HyperLink = f("HyperLink").toText(); });
    steps.run([&] { a.ItemLocation = f("Item Location"); });
    steps.run([&] { a.BuyerName = f("Buyer Name"); });
    steps.run([&] { a.BuyerEmail = f("Buyer Email"); });
    steps.run([&] { a.Auctioneer = f("Auctioneer"); });
    steps.run([&] { a.Remarks = f("Remarks"); });
    steps.run([&] { a.PaymentReceivedDate = f("Payment Received Date").toDateTime(); });
    steps.run([&] { a.ItemShippedDate = f("Item Shipped Date").toDateTime(); });
    steps.run([&] { a.ShipCompany = f("Ship Company").toText(); });
    // Prices go through toMoney, which parses text amounts and raises on dates, objects and text
    // that is no amount.
    steps.run([&] { a.ReservePrice = f("Reserve Price").toMoney(); });
    steps.run([&] { a.SoldPrice = f("Sold Price").toMoney(); });
    steps.run([&] { a.ShippingCost = f("Shipping Cost").toInt32(); });
    steps.run([&] { a.Quantity = f("Quantity").toInt16(); });
    steps.run([&] { a.AdDescription = f("Ad Description").toText(); });
    steps.run([&] { a.AdImage1Filename = f("AdImage1FileName"); });
    steps.run([&] { a.AdImage2FileName = f("AdImage2FileName"); });
    steps.run([&] { a.AdImage1FileTitle = f("AdImage1FileTitle"); });
    steps.run([&] { a.AdImage2FileTitle = f("AdImage2FileTitle"); });
    steps.run([&] { a.AdBGColor = f("Ad BGColor").toText(); });
    steps.run([&] { a.Theme = f("Theme"); });
}

} // namespace

std::shared_ptr<Auction> loadAuction(const QString &id, const QString &table)
{
    auto auction = std::make_shared<Auction>();
    StepTrap steps;
    steps.run([&] {
        // Only "selling", in any case, picks the selling table; any other name, an empty one too,
        // reads buying. The quoted table name is thus always one of two literals, and the id is
        // bound as a parameter.
        const bool selling = table.compare(QStringLiteral("selling"), Qt::CaseInsensitive) == 0;
        auto query = AppContext::instance().database()->createQueryDef(
            QStringLiteral("SELECT * FROM %1 WHERE [ID] = :id").arg(SqlText::quoteName(selling ? QStringLiteral("selling") : QStringLiteral("buying"))));
        query.setParameter(QStringLiteral("id"), Value(id));
        const auto rs = query.openRecordSet();
        // An empty result leaves only the lambda: the auction keeps all its defaults and report
        // still runs.
        if (rs->recordCount() == 0)
            return;
        if (selling)
            fillFromSellingRow(*auction, *rs, steps);
        else
            fillFromBuyingRow(*auction, *rs, steps);
    });
    // Called once, after the query and all column steps have run.
    steps.report();
    return auction;
}

} // namespace gavelry
