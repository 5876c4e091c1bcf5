#include "CloseMoment.h"

namespace gavelry::CloseMoment {

QDateTime instant(const QDateTime &wall, const QTimeZone &zone)
{
    if (!wall.isValid() || !zone.isValid())
        return {};
    return QDateTime(wall.date(), wall.time(), zone).toUTC();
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
