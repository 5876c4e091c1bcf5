#pragma once

#include "core/values/DateText.h"

#include <QString>
#include <QTimeZone>

namespace gavelry {

class Database;

// The zone a buying auction's close was entered in (buyingAlarms), and the
// zone each auction site shows its times in (siteZones).
namespace CloseZones {

// A close as the site shows it. No zone: the auction's [Close Date] is
// local time, as it always was.
struct Entered
{
    QString zone; // an IANA id
    DateText::WallClock siteWall;

    bool isZoned() const { return !zone.isEmpty(); }
    bool operator==(const Entered &) const = default;
};

// The local wall time of a zoned close, in `localZone`.
DateText::WallClock localClose(const Entered &entered, const QTimeZone &localZone);

// What buyingAlarms holds for the auction; none when no row or no zone.
Entered read(Database &database, const QString &id);
// Stores the zone with the auction. Its further warnings in the same row
// stay; an auction without a zone and without a row gets none.
void write(Database &database, const QString &id, const Entered &entered);

// The zone `site` shows its times in; empty when the user set none.
QString siteZone(Database &database, const QString &site);
// Sets (or, with an empty zone, forgets) the site's zone.
void setSiteZone(Database &database, const QString &site, const QString &zone);

} // namespace CloseZones
} // namespace gavelry
