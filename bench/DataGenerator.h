#pragma once

#include <QDateTime>
#include <QString>

namespace gavelry::bench {

struct GeneratedCounts
{
    int buying = 0;
    int selling = 0;
    int closingToday = 0;    // buying + selling rows closing on the local today
    int armedWithinHour = 0; // buying rows the AuctionsEnding query returns right after generation
    int saleCosts = 0;       // with `money`: sellingCosts rows
    int purchaseCosts = 0;   // with `money`: buyingCosts rows
};

// Lays out an application folder for measurements: Gavelry.ini with the
// given password and a delivered database whose buying and selling tables
// hold `rows` rows each, inserted with bound statements in one transaction.
//
// Close dates are spread over now -60 .. +60 days (so a few hundred rows per
// 100,000 close on any one day, today included). About one buying auction in
// ten still open has its alarm armed; on top of that 25 armed auctions
// (a quarter of the rows when there are fewer than 100) close 20 to 58
// minutes after `now`, so that AuctionsEnding returns about as many rows
// from a small table as from a large one, for the length of a benchmark run. The data is the same for the same
// row count and `now` (fixed seed).
//
// With `money`, the rows are those of a year of trading instead: close
// dates spread over the calendar year of `now` (so the Profit and Loss
// window's default period, that year, holds all of them), buying statuses as
// the program writes them (Pending, Auction Lost, Auction Won), and costs
// beside every sold and every won auction (fees, postage, packing, item
// cost; tax and payment fees), about a quarter of them in euros or pounds;
// the home currency is USD. Without it the rows are as they always were.
//
// Throws a RuntimeError when the folder already has a database.
GeneratedCounts generateAppFolder(const QString &folder, int rows, const QString &password,
                                  const QDateTime &now = QDateTime::currentDateTime(), bool money = false);

} // namespace gavelry::bench
