#pragma once

#include <QDateTime>
#include <QString>

namespace gavelry {

// One warning of one auction, as every channel gets it.
struct AlarmMessage
{
    QString auctionId;
    QString item;
    // The auction's page; empty when none is stored.
    QString url;
    // The close, in the computer's local time.
    QDateTime close;
    // The warning's minutes before the close, and which of the auction's
    // warnings it is (1 to 3).
    int minutes = 0;
    int warning = 1;
    // When the warning fell due (UTC); with the ID and the warning it names
    // one delivery.
    QDateTime due;
    // A "Send test" from the preferences, not an auction's warning.
    bool test = false;

    // "Auction ending: <item>"
    QString title() const;
    // "<item> (<ID>) closes in <n> minutes, at <time>."
    QString body() const;

    static AlarmMessage testMessage();
};

} // namespace gavelry
