#include "CloseMoment.h"

#include <QList>

namespace gavelry::CloseMoment {

namespace {

constexpr qint64 DayMs = 24 * 3600 * 1000;

// A stretch of UTC (milliseconds since the epoch, `to` not included) over
// which the zone keeps one offset.
struct Span
{
    qint64 from;
    qint64 to;
    qint64 offsetMs;
};

// The zone's offsets around a wall time read as if it were UTC. No zone is
// more than 14 hours off UTC, so two days either side hold every moment
// that can show this wall time, and no zone changes its clocks twice in
// four days.
QList<Span> spansAround(qint64 wallAsUtc, const QTimeZone &zone)
{
    const qint64 start = wallAsUtc - 2 * DayMs;
    const qint64 end = wallAsUtc + 2 * DayMs;
    const QDateTime startMoment = QDateTime::fromMSecsSinceEpoch(start, Qt::UTC);
    QList<Span> spans;
    Span current{start, end, zone.offsetFromUtc(startMoment) * 1000LL};
    if (zone.hasTransitions()) {
        const auto changes = zone.transitions(startMoment, QDateTime::fromMSecsSinceEpoch(end, Qt::UTC));
        for (const QTimeZone::OffsetData &change : changes) {
            const qint64 at = change.atUtc.toMSecsSinceEpoch();
            if (at <= current.from)
                continue;
            current.to = at;
            spans.append(current);
            current = {at, end, change.offsetFromUtc * 1000LL};
        }
    }
    spans.append(current);
    return spans;
}

} // namespace

// Qt 6.4 makes a wall time in a skipped hour an invalid date-time and takes
// a repeated one at its second occurrence (later versions differ again), so
// the offsets are looked up here rather than left to QDateTime.
QDateTime instant(const QDateTime &wall, const QTimeZone &zone)
{
    if (!wall.date().isValid() || !wall.time().isValid() || !zone.isValid())
        return {};
    const qint64 wallAsUtc = QDateTime(wall.date(), wall.time(), Qt::UTC).toMSecsSinceEpoch();
    const QList<Span> spans = spansAround(wallAsUtc, zone);

    // The earliest offset under which the wall time is really shown.
    for (const Span &span : spans) {
        const qint64 moment = wallAsUtc - span.offsetMs;
        if (moment >= span.from && moment < span.to)
            return QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC);
    }
    // None: the clocks skipped it. Read with the offset before the change,
    // it lands as far after the change as it was after the last time shown.
    for (qsizetype i = 1; i < spans.size(); ++i) {
        const qint64 lastShownBefore = spans[i].from + spans[i - 1].offsetMs;
        const qint64 firstShownAfter = spans[i].from + spans[i].offsetMs;
        if (wallAsUtc >= lastShownBefore && wallAsUtc < firstShownAfter)
            return QDateTime::fromMSecsSinceEpoch(wallAsUtc - spans[i - 1].offsetMs, Qt::UTC);
    }
    return {};
}

QDateTime wallTime(const QDateTime &moment, const QTimeZone &zone)
{
    const QDateTime there = moment.toTimeZone(zone);
    return QDateTime(there.date(), there.time());
}

QTimeZone zone(const QString &ianaName)
{
    return ianaName.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(ianaName.toLatin1());
}

} // namespace gavelry::CloseMoment
