/*
 * Works out the month's committed money with one union query over buying and its costs. The branch
 * tagged 1 yields won rows not yet paid, and the branch tagged 0 yields armed bids closing between
 * now and the month's end. Each row is converted to home money, then either added straight to its
 * part or, when it has a want group, held as that group's candidate until all rows are read. The
 * text methods only format the stored fields against the settings.
 */
#include "Commitment.h"
#include "AuctionCurrency.h"
#include "MoneyText.h"
#include "PurchaseCosts.h"
#include "SideRow_p.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

#include <QHash>

namespace gavelry {

namespace {

const QString WonStatus = QStringLiteral("Auction Won");
const QString LostStatus = QStringLiteral("Auction Lost");

// One statement for both parts, each through its own index: the won and
// unpaid by status and payment date, the armed by armed flag and close date.
QString commitmentQuery()
{
    const QString columns = QStringLiteral(
        "b.[bid], b.[Quantity], b.[Shipping Cost], c.[Tax], c.[Payment Fees], c.[Currency], c.[Rate], "
        "c.[Want Group], b.[Close Date] FROM buying b LEFT JOIN buyingCosts c ON c.[ID] = b.[ID] ");
    // The leading constant tells the branches apart; the column positions are what `of` reads by
    // index, with currency at 6 and want group at 8.
    return QStringLiteral("SELECT 1, ") + columns
           + QStringLiteral("WHERE b.[Status] = :won AND b.[Payment Sent Date] IS NULL "
                            "UNION ALL SELECT 0, ")
           + columns
           + QStringLiteral("WHERE b.[Alarm Enabled] = 1 AND b.[Close Date] > :now AND b.[Close Date] < :monthEnd "
                            "AND (b.[Status] IS NULL OR b.[Status] NOT IN (:won, :lost))");
}

// A bid is for each item of the lot; a quantity left at nought or never
// set still buys the one item.
Money price(const Value &bid, const Value &quantity)
{
    // A bid of 12.50 with quantity 3 prices at 37.50; a null, empty, zero or negative quantity
    // counts as one item.
    const qint64 items = quantity.isNull() || quantity.isEmpty() ? 1 : quantity.toInt64();
    return SideRow::money(bid) * qMax<qint64>(1, items);
}

struct Counted
{
    bool won = false;
    Money bid;    // home currency: what a group is ranked by
    Money amount; // home currency: what it adds
};

void add(Commitment &commitment, const Counted &counted)
{
    if (counted.won) {
        commitment.wonUnpaid = commitment.wonUnpaid + counted.amount;
        ++commitment.wonUnpaidCount;
    } else {
        commitment.bids = commitment.bids + counted.amount;
        ++commitment.bidCount;
    }
}

} // namespace

Commitment Commitment::of(Database &database, const QDateTime &now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    // Midnight on the first of the next month; in December addMonths rolls into January of the
    // following year.
    const QDateTime monthEnd(first.addMonths(1), QTime(0, 0));
    const auto rows = database
                          .openRecordSet(commitmentQuery(), RecordSetType::Snapshot,
                                         {{QStringLiteral("won"), Value(WonStatus)},
                                          {QStringLiteral("lost"), Value(LostStatus)},
                                          {QStringLiteral("now"), Value::localDateTime(now.date(), now.time())},
                                          {QStringLiteral("monthEnd"), Value::localDateTime(monthEnd.date(), QTime(0, 0))}})
                          ->getRows();
    Commitment commitment;
    commitment.validUntil = monthEnd;
    // Per group, its member with the highest bid so far and how many.
    QHash<qint64, std::pair<Counted, int>> groups;
    for (const auto &row : rows) {
        // Each row is converted at its own auction's rate, so every sum below is in home money.
        const ExchangeRate rate = AuctionCurrency::fromColumns(row[6], row[7]).rate;
        Counted counted;
        counted.won = row[0].toInt64() == 1;
        counted.bid = rate.toHome(price(row[1], row[2]));
        if (counted.won) {
            PurchaseCosts costs;
            costs.tax = SideRow::money(row[4]);
            costs.paymentFees = SideRow::money(row[5]);
            // Won rows add the full cost from PurchaseCosts, while ranking within a group still
            // uses the plain bid.
            counted.amount = rate.toHome(costs.total(price(row[1], row[2]), SideRow::money(row[3])));
        } else {
            counted.amount = counted.bid;
            // Only armed rows shorten validUntil, because their closing changes the figure; this
            // happens before grouping, so a member later left out still counts.
            commitment.validUntil = qMin(commitment.validUntil, row[9].toDateTime());
        }
        if (row[8].isNull() || row[8].isEmpty()) {
            add(commitment, counted);
            continue;
        }
        auto &[best, members] = groups[row[8].toInt64()];
        // The first member is always taken, and a later one replaces it only with a strictly
        // higher bid, so the earlier of equal bids wins. Won and armed members compete alike, and
        // the winner's own flag picks its part; bids 40, 55, 55 keep the first 55.
        if (members++ == 0 || counted.bid > best.bid)
            best = counted;
    }
    for (const auto &[best, members] : std::as_const(groups)) {
        add(commitment, best);
        // A three-member group adds one to groupsCountedOnce and two to alternativesLeftOut.
        if (members > 1) {
            ++commitment.groupsCountedOnce;
            commitment.alternativesLeftOut += members - 1;
        }
    }
    return commitment;
}

bool Commitment::isOverBudget(const MoneySettings &settings) const
{
    // Only strictly more than the budget counts as over; without a budget, nothing is over.
    return settings.monthlyBudget && total() > *settings.monthlyBudget;
}

bool Commitment::isWorthShowing(const MoneySettings &settings) const
{
    return settings.monthlyBudget || total() != Money();
}

QString Commitment::statusText(const MoneySettings &settings) const
{
    const QString home = settings.homeCurrency;
    if (!settings.monthlyBudget)
        return QStringLiteral("Committed this month: %1").arg(MoneyText::show(total(), home));
    // Only the budget carries the currency code, so the code appears once, at the end.
    QString text = QStringLiteral("Committed this month: %1 of %2")
                       .arg(MoneyText::show(total()), MoneyText::show(*settings.monthlyBudget, home));
    if (isOverBudget(settings))
        text += QStringLiteral(", %1 over budget").arg(MoneyText::show(total() - *settings.monthlyBudget));
    return text;
}

QString Commitment::partsText(const MoneySettings &settings) const
{
    const QString home = settings.homeCurrency;
    // Counts read "1 auction" for one and "N auctions" otherwise, zero included.
    QStringList lines{QStringLiteral("Won, not yet paid: %1 (%2)")
                          .arg(MoneyText::show(wonUnpaid, home))
                          .arg(wonUnpaidCount == 1 ? QStringLiteral("1 auction")
                                                   : QStringLiteral("%1 auctions").arg(wonUnpaidCount)),
                      QStringLiteral("Bids on armed auctions closing this month: %1 (%2)")
                          .arg(MoneyText::show(bids, home))
                          .arg(bidCount == 1 ? QStringLiteral("1 auction")
                                             : QStringLiteral("%1 auctions").arg(bidCount))};
    // This line appears only when some group had more than one member.
    if (groupsCountedOnce > 0)
        lines << QStringLiteral("\"Want only one\" groups counted once, at their highest bid: %1 (%2 left out)")
                     .arg(groupsCountedOnce)
                     .arg(alternativesLeftOut);
    if (settings.monthlyBudget)
        lines << QStringLiteral("Monthly budget: %1").arg(MoneyText::show(*settings.monthlyBudget, home));
    return lines.join(u'\n');
}

} // namespace gavelry
