#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace gavelry {

class Database;

// One warning of one armed buying auction.
struct ScheduledWarning
{
    QString id;
    QString item;
    QString hyperLink;
    // [Close Date]: the close in the computer's local time, as stored.
    QDateTime closeDate;
    // The exact close: from the site's zone and wall time when the auction
    // has them, else from [Close Date] in the computer's zone. UTC.
    QDateTime closeMoment;
    // Which warning (1 = [Alarm], 2 = [Alarm2], 3 = [Alarm3]) and its
    // minutes before the close.
    int warning = 1;
    int minutes = 0;
    // closeMoment less the minutes. UTC.
    QDateTime due;
};

// A warning's due moment as alarmDeliveries keys it (UTC, ISO): one
// delivery per warning and close, so that a close moved later warns again.
QString deliveryKey(const QDateTime &due);

// When the armed auctions' warnings fall due. An auction has up to three
// warnings: [Alarm] (the first, as every other reader knows it) and
// buyingAlarms' [Alarm2] and [Alarm3]; each counts in minutes before the
// exact close. `now` is the program's corrected clock (ServerClock).
namespace AlarmSchedule {

// The longest warning, in minutes: the monitor looks this far ahead.
constexpr int MaxMinutes = 60;

// The warnings whose whole minutes left equal their minutes at `now`: the
// minute in which a warning fires, as the warning window has always
// counted it (close less now, in whole minutes, rounded down). In close
// order, then warning order; one auction's warnings with equal minutes fire
// once, as its first.
QList<ScheduledWarning> firing(Database &database, const QDateTime &now);

// The warnings due in [from, to), in due order.
QList<ScheduledWarning> dueBetween(Database &database, const QDateTime &from, const QDateTime &to);

// The next `count` warnings due from `now` on, in due order.
QList<ScheduledWarning> upcoming(Database &database, const QDateTime &now, int count);

} // namespace AlarmSchedule
} // namespace gavelry
