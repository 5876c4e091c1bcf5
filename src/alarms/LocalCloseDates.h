#pragma once

#include <QTimeZone>

namespace gavelry {

class Database;

// buying [Close Date] is the local wall time that every list, report and
// letter reads. For an auction whose close was entered in its site's zone
// (buyingAlarms [Close Zone], [Zone Close Date]) that wall time depends on
// the computer's zone, so it is worked out again whenever the computer's
// zone is not the one it was last worked out in (a trip, a changed
// setting). Auctions without a zone keep their local time as it is.
namespace LocalCloseDates {

// Works out [Close Date] of every zoned auction as a wall time of
// `localZone` and stores that zone's id in userinfo [LocalZone], in one
// transaction that writes only the rows whose date really changes (none:
// no transaction at all). A file opened read-only is left as it is.
// Returns the number of buying rows written; throws when a write fails.
int refresh(Database &database, const QTimeZone &localZone);

// Refreshes when the computer's zone differs from the one the dates were
// last worked out in: userinfo [LocalZone] the first time, then the zone
// kept in memory, so that while the zone stays this costs no query (it is
// called on every tick of the alarm monitor). When the zone has changed
// under a running program, the C library is made to read it again too
// (TimeZoneFile), so that "now" (ours and SQLite's) is of the same zone as
// the dates. True when it refreshed. After a failure the next call tries
// again.
bool refreshIfZoneChanged(Database &database);

} // namespace LocalCloseDates
} // namespace gavelry
