/*
 * Keeps buying [Close Date] in step with the computer's zone for auctions whose close was entered
 * in a site's zone. changedCloseDates joins buying with buyingAlarms and works out each zoned
 * close's local wall time. refresh writes the rows that differ and the new zone id, in userinfo
 * [LocalZone], inside one transaction. refreshIfZoneChanged decides whether refresh is needed at
 * all. A record for the whole process (lastRefresh) keeps the file and zone of the last refresh,
 * so repeated calls with an unchanged zone skip the database.
 */
#include "LocalCloseDates.h"
#include "CloseZones.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"
#include "core/platform/TimeZoneFile.h"
#include "core/values/DateText.h"

#include <optional>
#include <vector>

namespace gavelry::LocalCloseDates {

namespace {

// The zone the dates of an open file were last worked out in, this run.
struct WorkedOutIn
{
    // Held weakly: once the file's Database is gone, lock() yields null, and no later file matches
    // it.
    std::weak_ptr<Database> database;
    QByteArray zone;
};

WorkedOutIn &lastRefresh()
{
    static WorkedOutIn last;
    return last;
}

void remember(Database &database, const QByteArray &zone)
{
    // If the Database is not owned by a shared_ptr, this weak pointer is empty, and the next call
    // treats the file as unseen.
    lastRefresh() = {database.weak_from_this(), zone};
}

struct NewCloseDate
{
    qint64 rowid;
    DateText::WallClock local;
};

// A stored date that cannot be read (text typed in by another program)
// reads as none: it is replaced.
std::optional<DateText::WallClock> storedWall(const Value &value)
{
    if (value.isNull() || value.isEmpty())
        return std::nullopt;
    // A typed date-time value is taken as it is; anything else is parsed as text, and text that
    // cannot be parsed gives nullopt.
    if (value.kind() == Value::Kind::DateTime)
        return value.toWallClock();
    return DateText::parseWallClock(value.toText());
}

std::vector<NewCloseDate> changedCloseDates(Database &database, const QTimeZone &localZone)
{
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT b.rowid AS [Row], b.[Close Date], a.[Close Zone], a.[Zone Close Date] "
                       "FROM buying AS b JOIN buyingAlarms AS a ON a.[ID] = b.[ID] "
                       "WHERE a.[Close Zone] <> '' AND a.[Zone Close Date] IS NOT NULL"),
        RecordSetType::Snapshot);
    std::vector<NewCloseDate> changed;
    for (const QVector<Value> &row : rs->getRows()) {
        const QString siteZone = row[2].toText();
        const auto siteWall = storedWall(row[3]);
        // Rows with an unknown zone id or an unreadable site time are skipped, so they keep the
        // local date they have.
        if (!QTimeZone(siteZone.toLatin1()).isValid() || !siteWall)
            continue;
        const DateText::WallClock localWall = CloseZones::localClose({siteZone, *siteWall}, localZone);
        // A missing or unreadable stored date is unequal to every wall time, so it is always
        // rewritten.
        if (storedWall(row[1]) != localWall)
            changed.push_back({row[0].toInt64(), localWall});
    }
    return changed;
}

QString storedLocalZone(Database &database)
{
    const auto rs = database.openRecordSet(QStringLiteral("SELECT [LocalZone] FROM userinfo"), RecordSetType::Snapshot);
    // No userinfo row reads as an empty zone, which matches no zone id and therefore counts as a
    // moved zone.
    if (rs->recordCount() == 0)
        return {};
    rs->moveFirst();
    return rs->field(QStringLiteral("LocalZone")).displayText();
}

} // namespace

int refresh(Database &database, const QTimeZone &localZone)
{
    const QByteArray zoneId = localZone.id();
    const std::vector<NewCloseDate> changed = changedCloseDates(database, localZone);
    const bool zoneMoved = storedLocalZone(database) != QString::fromLatin1(zoneId);
    // A read-only file is still remembered as worked out in this zone, so the check is not
    // repeated on every tick.
    if ((changed.empty() && !zoneMoved) || database.isReadOnly()) {
        remember(database, zoneId);
        return 0;
    }
    // Read and written without letting events in between: nothing else of
    // this program writes these rows meanwhile.
    Transaction transaction(database.shared_from_this());
    // Each changed row is written by the rowid read in the same snapshot.
    for (const NewCloseDate &row : changed)
        database.execute(QStringLiteral("UPDATE buying SET [Close Date] = :local WHERE rowid = :row"),
                         {{QStringLiteral("local"), Value::localDateTime(row.local)},
                          {QStringLiteral("row"), Value(row.rowid)}});
    if (zoneMoved)
        database.execute(QStringLiteral("UPDATE userinfo SET [LocalZone] = :zone"),
                         {{QStringLiteral("zone"), Value(QString::fromLatin1(zoneId))}});
    // If an execute throws, neither commit nor remember is reached, so the next call sees a
    // changed zone and tries again.
    transaction.commit();
    remember(database, zoneId);
    return int(changed.size());
}

bool refreshIfZoneChanged(Database &database)
{
    const QTimeZone localZone = QTimeZone::systemTimeZone();
    const WorkedOutIn &last = lastRefresh();
    // This is the same file this run only if its Database still exists at this address.
    const bool sameFile = last.database.lock().get() == &database;
    if (sameFile && last.zone == localZone.id())
        return false;
    // Qt has seen the zone change under the running program: the C library
    // has not yet.
    if (sameFile)
        TimeZoneFile::reread(localZone.id());
    // For a file not yet seen this run, userinfo [LocalZone] stands in for the remembered zone; a
    // match means its dates are already current.
    if (!sameFile && storedLocalZone(database) == QString::fromLatin1(localZone.id())) {
        remember(database, localZone.id());
        return false;
    }
    // The count refresh returns is dropped; true only says that a refresh ran.
    refresh(database, localZone);
    return true;
}

} // namespace gavelry::LocalCloseDates
