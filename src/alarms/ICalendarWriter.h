#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace gavelry {

// Writes the text of an iCalendar file: content lines ending in CRLF,
// folded after 75 octets (a continuation line starts with one space)
// without ever cutting a UTF-8 character in two, and TEXT values escaped,
// so that calendar programs read back exactly what was written.
class ICalendarWriter
{
public:
    void begin(const QString &component);
    void end(const QString &component);
    // A property whose value is written as it is: a date-time, a duration,
    // an offset, a URI. `name` may carry parameters ("DTSTART;TZID=...").
    void property(const QString &name, const QString &value);
    // A property of type TEXT: its value escaped.
    void text(const QString &name, const QString &value);

    QByteArray bytes() const { return m_bytes; }

    // Backslash, semicolon, comma and line breaks escaped; the control
    // characters TEXT may not hold (all but tab) left out.
    static QString escapeText(const QString &value);
    // One content line (without its line end) as it goes in the file.
    static QByteArray fold(const QByteArray &line);
    // A parameter value, quoted when it holds a character that would end
    // it (":", ";" or ","); double quotes, which no value may hold, left out.
    static QString parameterValue(const QString &value);

    // A wall time as DATE-TIME without zone: 20261216T153000.
    static QString wallTime(const QDate &date, const QTime &time);
    // A moment in UTC: 20261216T203000Z.
    static QString utcTime(const QDateTime &moment);
    // A UTC offset: +0530, -0500, with seconds only when it has them.
    static QString utcOffset(int seconds);
    // Minutes before (positive) or after (negative) a moment, as a
    // relative TRIGGER: -PT15M, PT0M, PT5M.
    static QString minutesBefore(int minutes);

private:
    QByteArray m_bytes;
};

} // namespace gavelry
