/*
 * Keeps the close time an auction was entered with in its site's time zone and converts it. read
 * and write keep the zone and the site's wall time on the auction's buyingAlarms row, and
 * localClose turns such an entry into the computer's wall time through CloseMoment. siteZone and
 * setSiteZone keep one zone per auctioneer in siteZones.
 */
#include "CloseZones.h"
#include "CloseMoment.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

namespace gavelry::CloseZones {

DateText::WallClock localClose(const Entered &entered, const QTimeZone &localZone)
{
    // Going through the exact moment applies both zones' daylight-saving rules. For example, 02:30
    // in an hour the site's clocks skip is read as 03:30 there before it is converted.
    const QDateTime siteWall(entered.siteWall.date, entered.siteWall.time);
    const QDateTime moment = CloseMoment::instant(siteWall, QTimeZone(entered.zone.toLatin1()));
    const QDateTime local = CloseMoment::wallTime(moment, localZone);
    return {local.date(), local.time()};
}

Entered read(Database &database, const QString &id)
{
    // A row whose zone is blank or whose site wall time is missing counts as not entered and gives
    // an empty Entered.
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT [Close Zone], [Zone Close Date] FROM buyingAlarms WHERE [ID] = :id "
                       "AND [Close Zone] <> '' AND [Zone Close Date] IS NOT NULL"),
        RecordSetType::Snapshot, {{QStringLiteral("id"), Value(id)}});
    if (rs->recordCount() == 0)
        return {};
    rs->moveFirst();
    return {rs->field(0).toText(), rs->field(1).toWallClock()};
}

void write(Database &database, const QString &id, const Entered &entered)
{
    // An entry without a zone sets both columns to null together, so this write never leaves one
    // set without the other.
    const Value zone = entered.isZoned() ? Value(entered.zone) : Value::null();
    const Value siteWall = entered.isZoned() ? Value::localDateTime(entered.siteWall) : Value::null();
    const Parameters parameters{
        {QStringLiteral("id"), Value(id)}, {QStringLiteral("zone"), zone}, {QStringLiteral("wall"), siteWall}};
    // Not INSERT OR REPLACE: that would drop the row's further warnings.
    database.execute(QStringLiteral("UPDATE buyingAlarms SET [Close Zone] = :zone, [Zone Close Date] = :wall "
                                    "WHERE [ID] = :id"),
                     parameters);
    // When no row was updated, a zoned entry creates one. An unzoned entry has nothing to clear,
    // so no row is added for it.
    if (database.rowsAffected() == 0 && entered.isZoned())
        database.execute(QStringLiteral("INSERT INTO buyingAlarms ([ID], [Close Zone], [Zone Close Date]) "
                                        "VALUES (:id, :zone, :wall)"),
                         parameters);
}

QString siteZone(Database &database, const QString &site)
{
    if (site.isEmpty())
        return {};
    const auto rs = database.openRecordSet(QStringLiteral("SELECT [Zone] FROM siteZones WHERE [Auctioneer] = :site"),
                                           RecordSetType::Snapshot, {{QStringLiteral("site"), Value(site)}});
    if (rs->recordCount() == 0)
        return {};
    rs->moveFirst();
    return rs->field(0).toText();
}

void setSiteZone(Database &database, const QString &site, const QString &zone)
{
    // An empty zone removes the site's row, so siteZone returns empty for that site again.
    if (zone.isEmpty())
        database.execute(QStringLiteral("DELETE FROM siteZones WHERE [Auctioneer] = :site"),
                         {{QStringLiteral("site"), Value(site)}});
    else
        database.execute(QStringLiteral("INSERT OR REPLACE INTO siteZones ([Auctioneer], [Zone]) VALUES (:site, :zone)"),
                         {{QStringLiteral("site"), Value(site)}, {QStringLiteral("zone"), Value(zone)}});
}

} // namespace gavelry::CloseZones
