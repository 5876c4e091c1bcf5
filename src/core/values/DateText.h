#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace gavelry {

// The program's one date module: how dates are shown, typed, stored and
// read back. Formats are fixed (not locale dependent) so that what the
// program writes is what it reads:
//   short date      M/d/yyyy
//   general date    M/d/yyyy h:mm:ss AM   (time left out at midnight)
//   time of day     hh:mm:ss AM
//   stored form     yyyy-MM-dd HH:mm:ss   (ISO, local time)
namespace DateText {

// A date and a time of day of the local zone, as the database keeps them.
// Shown and written from these parts, never through a QDateTime of local
// time: one that falls in the hour a spring-forward skips is invalid in
// Qt 6.4 (it prints as nothing) and moved by an hour in later versions.
struct WallClock
{
    QDate date;
    QTime time;
    bool operator==(const WallClock &) const = default;
};
// The wall-clock time of the local zone at `dateTime`: its own date and
// time when it is a local time (in a skipped hour too).
WallClock wallClock(const QDateTime &dateTime);

// Without TZ, glibc checks the time-zone file again on every local-time
// conversion, and every date cell a list or a report reads is one. Naming
// the file once, before anything else runs, makes reading them several
// times faster. Does nothing when TZ is set.
void nameTimeZoneFile();

QString shortDate(const QDate &date);
QString generalDate(const WallClock &dateTime);
QString generalDate(const QDateTime &dateTime);
QString timeOfDay(const QTime &time);
// "mm/dd/yyyy": two-digit month and day.
QString monthDayYear(const QDate &date);
QString stored(const WallClock &dateTime);
QString stored(const QDateTime &dateTime);
// ISO 8601, "yyyy-MM-ddTHH:mm:ss", as files for other programs want it.
QString isoDateTime(const WallClock &dateTime);

// The "zero" date-time: 12/30/1899 00:00, what an unset date holds.
QDateTime zero();

// Parses a time of day as a user types it: "3:15 PM", "15:15", "03:00:00 PM",
// "12:00 AM", "3 PM". Out-of-range parts (25:61) fail.
std::optional<QTime> parseTime(const QString &text);

// Parses a date, a date with a time, a time alone (on the zero date), or the
// stored ISO form. Two-digit years 00-29 mean 20xx, 30-99 mean 19xx.
std::optional<WallClock> parseWallClock(const QString &text);
// The same as a QDateTime of local time.
std::optional<QDateTime> parse(const QString &text);
// The stored form alone, straight from its UTF-8 bytes (as the database
// gives them): the date and the time of day as written, in local time.
// Anything else gives nothing.
std::optional<std::pair<QDate, QTime>> parseStored(const char *utf8, qsizetype size);

} // namespace DateText
} // namespace gavelry
