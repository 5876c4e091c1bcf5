#pragma once

#include "MoneySettings.h"
#include "core/values/Money.h"

#include <QDateTime>
#include <QString>

namespace gavelry {

class Database;

// What the buying has committed in a month, in the home currency: the
// auctions won and not yet paid (bid, shipping, tax and payment fees),
// whatever month they closed in, since that money is owed now; and the
// current bids of the armed auctions still to close this month. A "want
// only one" group is counted once, at the member with the highest bid.
struct Commitment
{
    Money wonUnpaid;
    int wonUnpaidCount = 0;
    Money bids;
    int bidCount = 0;
    // Groups with more than one member counted, and the members left out.
    int groupsCountedOnce = 0;
    int alternativesLeftOut = 0;
    // The figure holds until then unless the data changes: the first close
    // of an armed auction counted or left out, or the month's end.
    QDateTime validUntil;

    Money total() const { return wonUnpaid + bids; }
    bool operator==(const Commitment &) const = default;

    // The commitment of the month `now` falls in, by the auctions' local
    // close dates.
    static Commitment of(Database &database, const QDateTime &now);

    // The status bar's text: "Committed this month: 312.40 of 500.00 USD".
    QString statusText(const MoneySettings &settings) const;
    bool isOverBudget(const MoneySettings &settings) const;
    // The parts the figure is made of, a line each.
    QString partsText(const MoneySettings &settings) const;
    // Worth showing: a budget is set, or something is committed.
    bool isWorthShowing(const MoneySettings &settings) const;
};

} // namespace gavelry
