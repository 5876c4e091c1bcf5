#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace gavelry {

// An auction's close as an exact moment. The site shows its close as a wall
// time in its own time zone; the lists and reports show it in the
// computer's. Both are wall times, and between them lie two sets of
// daylight-saving rules, so the moment is worked out from the zone the time
// was entered in, never by adding a fixed offset.
namespace CloseMoment {

// The moment of `wall` (a date and time without zone) in `zone`. A wall
// time in the hour skipped when the clocks go forward does not exist: it is
// taken as that time after the change (02:30 becomes 03:30), which is what
// the site's own countdown reaches. A wall time that happens twice when the
// clocks go back is taken at its first occurrence. The result is in UTC;
// invalid when `zone` is or `wall` has no date and time. Only the date and
// time of `wall` count: a local one in an hour the computer's clocks skip
// (invalid in Qt 6.4) is read like any other.
QDateTime instant(const QDateTime &wall, const QTimeZone &zone);

// The wall time of `moment` in `zone`, without zone (as [Close Date] is
// stored).
QDateTime wallTime(const QDateTime &moment, const QTimeZone &zone);

// A stored IANA name as a zone; the computer's own zone for an empty one.
QTimeZone zone(const QString &ianaName);

} // namespace CloseMoment
} // namespace gavelry
