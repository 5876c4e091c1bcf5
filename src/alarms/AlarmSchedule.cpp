#include "AlarmSchedule.h"
#include "CloseMoment.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/values/DateText.h"

#include <algorithm>

namespace gavelry {

QString deliveryKey(const QDateTime &due)
{
    return due.toUTC().toString(Qt::ISODate);
}

namespace AlarmSchedule {

namespace {

QDateTime closeMomentOf(const Value &closeDate, const Value &zone, const Value &zoneClose)
{
    const QString zoneName = zone.isNull() ? QString() : zone.toText();
    if (!zoneName.isEmpty() && !zoneClose.isNull() && !zoneClose.isEmpty()) {
        const QDateTime moment = CloseMoment::instant(zoneClose.toDateTime(), CloseMoment::zone(zoneName));
        if (moment.isValid())
            return moment;
    }
    return CloseMoment::instant(closeDate.toDateTime(), QTimeZone::systemTimeZone());
}

// The local wall times [Close Date] holds for the moments in (from, to]:
// from the wall time at `from` to the one at `to`, reaching back by the
// hour the clocks go back when they do in between (its wall times repeat).
std::pair<QString, QString> wallRange(const QDateTime &from, const QDateTime &to)
{
    const QTimeZone local = QTimeZone::systemTimeZone();
    const QDateTime lo = from.toTimeZone(local), hi = to.toTimeZone(local);
    const int back = qMax(0, lo.offsetFromUtc() - hi.offsetFromUtc());
    const auto wall = [](const QDateTime &t, int less) {
        const QDateTime earlier = QDateTime(t.date(), t.time(), Qt::UTC).addSecs(-less);
        return DateText::stored(DateText::WallClock{earlier.date(), earlier.time()});
    };
    return {wall(lo, back), wall(hi, 0)};
}

// The armed auctions whose exact close lies in (from, to], with their
// warnings, read by their local [Close Date] through the armed-by-close-date
// index, as few rows as the ending-soon query reads.
QList<ScheduledWarning> armedClosing(Database &database, const QDateTime &from, const QDateTime &to)
{
    const auto [lo, hi] = wallRange(from, to);
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT b.[ID], b.[Item], b.[HyperLink], b.[Close Date], b.[Alarm], a.[Alarm2], a.[Alarm3], "
                       "a.[Close Zone], a.[Zone Close Date] "
                       "FROM buying b LEFT JOIN buyingAlarms a ON a.[ID] = b.[ID] "
                       "WHERE b.[Alarm Enabled] = 1 AND b.[Close Date] > :from AND b.[Close Date] <= :to "
                       "ORDER BY b.[Close Date], b.rowid"),
        RecordSetType::Snapshot, {{QStringLiteral("from"), Value(lo)}, {QStringLiteral("to"), Value(hi)}});
    QList<ScheduledWarning> warnings;
    for (const auto &row : rs->getRows()) {
        ScheduledWarning w;
        w.id = row.at(0).displayText();
        w.item = row.at(1).displayText();
        w.hyperLink = row.at(2).displayText();
        w.closeDate = row.at(3).toDateTime();
        w.closeMoment = closeMomentOf(row.at(3), row.at(7), row.at(8));
        if (!w.closeMoment.isValid())
            continue;
        QList<int> seen;
        for (int k = 0; k < 3; ++k) {
            const Value minutes = row.at(4 + k);
            if (minutes.isNull() || minutes.isEmpty())
                continue;
            const int m = int(minutes.toInt64());
            if (m < 1 || m > MaxMinutes || seen.contains(m))
                continue;
            seen << m;
            w.warning = k + 1;
            w.minutes = m;
            w.due = w.closeMoment.addSecs(-qint64(m) * 60);
            warnings << w;
        }
    }
    return warnings;
}

void sortByDue(QList<ScheduledWarning> &warnings)
{
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const ScheduledWarning &a, const ScheduledWarning &b) { return a.due < b.due; });
}

} // namespace

QList<ScheduledWarning> firing(Database &database, const QDateTime &now)
{
    QList<ScheduledWarning> result;
    const QDateTime nowUtc = now.toUTC();
    for (const ScheduledWarning &w : armedClosing(database, now, now.addSecs(qint64(MaxMinutes + 1) * 60))) {
        const qint64 left = nowUtc.secsTo(w.closeMoment);
        if (left > 0 && left / 60 == w.minutes)
            result << w;
    }
    return result;
}

QList<ScheduledWarning> dueBetween(Database &database, const QDateTime &from, const QDateTime &to)
{
    QList<ScheduledWarning> result;
    const QDateTime fromUtc = from.toUTC(), toUtc = to.toUTC();
    for (const ScheduledWarning &w : armedClosing(database, from, to.addSecs(qint64(MaxMinutes) * 60))) {
        if (w.due >= fromUtc && w.due < toUtc)
            result << w;
    }
    sortByDue(result);
    return result;
}

QList<ScheduledWarning> upcoming(Database &database, const QDateTime &now, int count)
{
    // Widen the window until enough warnings are found or a year is seen:
    // most watch lists close within days, and each step is one indexed read.
    QList<ScheduledWarning> result;
    for (qint64 days : {1, 7, 31, 366}) {
        result = dueBetween(database, now, now.addDays(days));
        if (result.size() >= count)
            break;
    }
    if (result.size() > count)
        result.resize(count);
    return result;
}

} // namespace AlarmSchedule
} // namespace gavelry
