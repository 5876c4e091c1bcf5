#include "CalendarExport.h"
#include "AlarmMessage.h"
#include "CloseMoment.h"
#include "ICalendarWriter.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Clock.h"
#include "core/platform/FileWriter.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"
#include "core/values/DateText.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QUrl>

#include <optional>

namespace gavelry {

namespace {

// A stored date-time as a wall time without zone. Not a local QDateTime:
// in the hour the local clocks skip, that is no valid time in Qt 6.4.
std::optional<QDateTime> storedWallTime(const Value &stored)
{
    if (stored.isNull() || stored.isEmpty() || stored.displayText().trimmed().isEmpty())
        return std::nullopt;
    const DateText::WallClock wall = stored.toWallClock();
    return QDateTime(wall.date, wall.time, Qt::UTC);
}

std::optional<int> storedMinutes(const Value &stored)
{
    if (stored.isNull() || stored.isEmpty() || stored.displayText().trimmed().isEmpty())
        return std::nullopt;
    try {
        return stored.toInt16();
    } catch (const RuntimeError &) {
        return std::nullopt; // not a number of minutes: no warning to remind of
    }
}

// The close's moment: the site's wall time in the site's zone when the
// auction has both, else [Close Date] in the computer's zone.
QDateTime closeMoment(const Value &localClose, const QTimeZone &site, const Value &siteClose)
{
    if (site.isValid()) {
        if (const auto wall = storedWallTime(siteClose))
            return CloseMoment::instant(*wall, site);
    }
    const auto wall = storedWallTime(localClose);
    return wall ? CloseMoment::instant(*wall, CloseMoment::zone(QString())) : QDateTime();
}

// The wall time of `moment` in `zone` as DTSTART/DTEND gives it. Where that
// wall time would be read as another moment (the second pass through an
// hour the clocks go back over), or the zone has no name, the moment is
// given in UTC instead.
void writeMoment(ICalendarWriter &writer, const QString &name, const QDateTime &moment, const QTimeZone &zone)
{
    const QDateTime wall = CloseMoment::wallTime(moment, zone);
    const QDateTime wallWithoutZone(wall.date(), wall.time(), Qt::UTC);
    if (zone.id().isEmpty() || CloseMoment::instant(wallWithoutZone, zone) != moment) {
        writer.property(name, ICalendarWriter::utcTime(moment));
        return;
    }
    writer.property(name + QStringLiteral(";TZID=") + ICalendarWriter::parameterValue(QString::fromUtf8(zone.id())),
                    ICalendarWriter::wallTime(wall.date(), wall.time()));
}

// A VTIMEZONE from the zone's own transitions: the one in force when
// `firstYear` begins and every one up to the end of `lastYear`, each as a
// STANDARD or DAYLIGHT part of its own. A calendar then places the events
// by the rules the program itself used, whatever its own zone data says.
void writeTimeZone(ICalendarWriter &writer, const QTimeZone &zone, int firstYear, int lastYear)
{
    // A day either side: a change at midnight local time of 1 January.
    const QDateTime from = QDateTime(QDate(firstYear, 1, 1), QTime(0, 0), Qt::UTC).addDays(-1);
    const QDateTime to = QDateTime(QDate(lastYear + 1, 1, 1), QTime(0, 0), Qt::UTC).addDays(1);
    QList<QTimeZone::OffsetData> changes;
    if (const QTimeZone::OffsetData before = zone.previousTransition(from); before.atUtc.isValid())
        changes.append(before);
    changes += zone.transitions(from, to);

    writer.begin(QStringLiteral("VTIMEZONE"));
    writer.text(QStringLiteral("TZID"), QString::fromUtf8(zone.id()));
    if (changes.isEmpty()) {
        // Never changed: one offset for all time.
        const int offset = zone.offsetFromUtc(from);
        writer.begin(QStringLiteral("STANDARD"));
        writer.property(QStringLiteral("DTSTART"), QStringLiteral("19700101T000000"));
        writer.property(QStringLiteral("TZOFFSETFROM"), ICalendarWriter::utcOffset(offset));
        writer.property(QStringLiteral("TZOFFSETTO"), ICalendarWriter::utcOffset(offset));
        writer.end(QStringLiteral("STANDARD"));
    }
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const QTimeZone::OffsetData &change = changes.at(i);
        const int offsetFrom = i > 0 ? changes.at(i - 1).offsetFromUtc : zone.offsetFromUtc(change.atUtc.addSecs(-1));
        // Its onset as the clocks showed it just before.
        const QDateTime onset = change.atUtc.toUTC().addSecs(offsetFrom);
        const QString part = change.daylightTimeOffset != 0 ? QStringLiteral("DAYLIGHT") : QStringLiteral("STANDARD");
        writer.begin(part);
        writer.property(QStringLiteral("DTSTART"), ICalendarWriter::wallTime(onset.date(), onset.time()));
        writer.property(QStringLiteral("TZOFFSETFROM"), ICalendarWriter::utcOffset(offsetFrom));
        writer.property(QStringLiteral("TZOFFSETTO"), ICalendarWriter::utcOffset(change.offsetFromUtc));
        if (!change.abbreviation.isEmpty())
            writer.text(QStringLiteral("TZNAME"), change.abbreviation);
        writer.end(part);
    }
    writer.end(QStringLiteral("VTIMEZONE"));
}

// The page as a URI; none when the stored link is no address (it is still
// in the description).
QString pageUri(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? QString::fromLatin1(url.toEncoded()) : QString();
}

QString description(const CalendarExport::Event &event)
{
    QStringList lines{event.item.isEmpty() ? event.id : event.item + QStringLiteral(" (") + event.id + u')'};
    if (!event.auctioneer.isEmpty())
        lines.append(QStringLiteral("Site: ") + event.auctioneer);
    const QDateTime wall = CloseMoment::wallTime(event.close, event.zone);
    lines.append(QStringLiteral("Closes %1 (%2)")
                     .arg(DateText::generalDate(DateText::WallClock{wall.date(), wall.time()}),
                          QString::fromUtf8(event.zone.id())));
    if (!event.url.isEmpty())
        lines.append(event.url);
    return lines.join(u'\n');
}

void writeEvent(ICalendarWriter &writer, const CalendarExport::Event &event, int occurrence, const QDateTime &stamp)
{
    writer.begin(QStringLiteral("VEVENT"));
    writer.property(QStringLiteral("UID"), CalendarExport::uid(event.id, occurrence));
    writer.property(QStringLiteral("DTSTAMP"), ICalendarWriter::utcTime(stamp));
    writeMoment(writer, QStringLiteral("DTSTART"), event.close, event.zone);
    // A minute long: an event must end after it starts, and a minute shows
    // in a day's view where a moment would not.
    writeMoment(writer, QStringLiteral("DTEND"), event.close.addSecs(60), event.zone);
    writer.text(QStringLiteral("SUMMARY"),
                QStringLiteral("Auction ends: ") + (event.item.isEmpty() ? event.id : event.item));
    if (const QString uri = pageUri(event.url); !uri.isEmpty())
        writer.property(QStringLiteral("URL"), uri);
    writer.text(QStringLiteral("DESCRIPTION"), description(event));
    // A reminder, not an appointment: the time stays free.
    writer.property(QStringLiteral("TRANSP"), QStringLiteral("TRANSPARENT"));
    for (qsizetype i = 0; i < event.warnings.size(); ++i) {
        AlarmMessage message;
        message.auctionId = event.id;
        message.item = event.item;
        message.url = event.url;
        message.close = event.close.toLocalTime();
        message.minutes = event.warnings.at(i);
        message.warning = int(i) + 1;
        writer.begin(QStringLiteral("VALARM"));
        writer.property(QStringLiteral("ACTION"), QStringLiteral("DISPLAY"));
        writer.property(QStringLiteral("TRIGGER"), ICalendarWriter::minutesBefore(message.minutes));
        writer.text(QStringLiteral("DESCRIPTION"), message.body());
        writer.end(QStringLiteral("VALARM"));
    }
    writer.end(QStringLiteral("VEVENT"));
}

} // namespace

CalendarExport::CalendarExport(Database &database, const QDateTime &now)
{
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT b.[ID], b.[Item], b.[HyperLink], b.[Auctioneer], b.[Close Date], b.[Alarm], "
                       "a.[Close Zone], a.[Zone Close Date], a.[Alarm2], a.[Alarm3] "
                       "FROM buying AS b LEFT JOIN buyingAlarms AS a ON a.[ID] = b.[ID] "
                       "WHERE b.[Alarm Enabled] = 1 ORDER BY b.rowid"),
        RecordSetType::Snapshot);
    for (const QVector<Value> &row : rs->getRows()) {
        Event event;
        event.id = row.at(0).displayText();
        event.item = row.at(1).displayText();
        event.url = row.at(2).displayText().trimmed();
        event.auctioneer = row.at(3).displayText();
        const QString zoneName = row.at(6).displayText().trimmed();
        const QTimeZone site = zoneName.isEmpty() ? QTimeZone() : QTimeZone(zoneName.toUtf8());
        try {
            event.close = closeMoment(row.at(4), site, row.at(7));
        } catch (const RuntimeError &) {
            continue; // a close date that is no date: no moment to show
        }
        if (!event.close.isValid() || event.close <= now)
            continue;
        event.zone = site.isValid() ? site : CloseMoment::zone(QString());
        for (int column : {5, 8, 9}) {
            const std::optional<int> minutes = storedMinutes(row.at(column));
            if (minutes && !event.warnings.contains(*minutes))
                event.warnings.append(*minutes);
        }
        m_events.append(event);
    }
}

QDateTime CalendarExport::firstClose() const
{
    QDateTime first;
    for (const Event &event : m_events) {
        if (!first.isValid() || event.close < first)
            first = event.close;
    }
    return first;
}

QByteArray CalendarExport::document(const QDateTime &stamp) const
{
    // The years each zone's events fall in, for its VTIMEZONE.
    QMap<QByteArray, std::pair<int, int>> years;
    QHash<QByteArray, QTimeZone> zones;
    for (const Event &event : m_events) {
        const QByteArray id = event.zone.id();
        if (id.isEmpty())
            continue;
        const int first = event.close.toTimeZone(event.zone).date().year();
        const int last = event.close.addSecs(60).toTimeZone(event.zone).date().year();
        auto it = years.find(id);
        if (it == years.end())
            years.insert(id, {first, last});
        else
            *it = {std::min(it->first, first), std::max(it->second, last)};
        zones.insert(id, event.zone);
    }

    ICalendarWriter writer;
    writer.begin(QStringLiteral("VCALENDAR"));
    writer.property(QStringLiteral("VERSION"), QStringLiteral("2.0"));
    writer.property(QStringLiteral("PRODID"), QStringLiteral("-//Gavelry//Auction close times//EN"));
    writer.property(QStringLiteral("CALSCALE"), QStringLiteral("GREGORIAN"));
    writer.text(QStringLiteral("X-WR-CALNAME"), QStringLiteral("Gavelry auctions"));
    for (auto it = years.cbegin(); it != years.cend(); ++it)
        writeTimeZone(writer, zones.value(it.key()), it->first, it->second);
    QHash<QString, int> occurrences;
    for (const Event &event : m_events)
        writeEvent(writer, event, ++occurrences[event.id], stamp);
    writer.end(QStringLiteral("VCALENDAR"));
    return writer.bytes();
}

QString CalendarExport::uid(const QString &id, int occurrence)
{
    QString uid = QString::fromLatin1(id.toUtf8().toHex());
    if (occurrence > 1)
        uid += u'.' + QString::number(occurrence);
    return uid + QStringLiteral("@gavelry");
}

void CalendarExport::exportToChosenFile(QObject *owner)
{
    const QString path = Platform::instance().chooseSaveFile(
        QDir::home().filePath(QStringLiteral("Gavelry.ics")), owner,
        {QStringLiteral("Export Calendar"), QStringLiteral("iCalendar files (*.ics)")});
    if (path.isEmpty())
        return;
    const QDateTime now = Clock::now();
    writeWholeFile(path, CalendarExport(*AppContext::instance().database(), now).document(now));
}

} // namespace gavelry
