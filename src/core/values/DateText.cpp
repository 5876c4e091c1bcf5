/*
 * Formats and parses the fixed date and time texts of DateText.h. Output is built from a
 * WallClock's date and time parts, wallClock() turning any QDateTime into local parts first;
 * 12-hour text comes from twelveHour, stored and ISO text from isoForm. Parsing tries in order a
 * hand-written reader for the 19-character stored form, an ISO pattern, a month/day/year pattern
 * with an optional time, and a time alone on the zero date; the last two share timePattern and
 * timeFromCaptures.
 */
#include "DateText.h"

#include <QFile>
#include <QRegularExpression>

namespace gavelry::DateText {

namespace {

// Hour 0 shows as 12 and PM starts at 12: 0:30 gives "12:30 AM", 13:05:09 with seconds gives
// "1:05:09 PM", or "01:05:09 PM" with twoDigitHour.
QString twelveHour(const QTime &t, bool twoDigitHour, bool seconds)
{
    int h = t.hour() % 12;
    if (h == 0)
        h = 12;
    QString text = twoDigitHour ? QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')) : QString::number(h);
    text += QStringLiteral(":%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
    if (seconds)
        text += QStringLiteral(":%1").arg(t.second(), 2, 10, QLatin1Char('0'));
    text += t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
    return text;
}

// Two digits or fewer get a century: "29" gives 2029, "30" gives 1930, "7" gives 2007.
int expandYear(const QString &digits)
{
    int year = digits.toInt();
    if (digits.size() <= 2)
        year += year < 30 ? 2000 : 1900;
    return year;
}

// "h[:mm[:ss]] [AM|PM]" or "h:mm[:ss]" on the 24-hour clock.
const QString timePattern = QStringLiteral(
    "(\\d{1,2})(?::(\\d{1,2}))?(?::(\\d{1,2}))?\\s*([AaPp])?(?:[Mm])?");

// first is the capture index of the hour: 1 when the pattern stands alone, 4 after the three date
// groups. The trailing M is not captured, so only A or P decides the half of the day.
std::optional<QTime> timeFromCaptures(const QRegularExpressionMatch &m, int first)
{
    const QString hourText = m.captured(first);
    const QString minuteText = m.captured(first + 1);
    const QString secondText = m.captured(first + 2);
    const QString designator = m.captured(first + 3).toUpper();
    if (minuteText.isEmpty() && designator.isEmpty())
        return std::nullopt; // a bare number is not a time
    if (secondText.size() > 0 && minuteText.isEmpty())
        return std::nullopt;
    int hour = hourText.toInt();
    const int minute = minuteText.isEmpty() ? 0 : minuteText.toInt();
    const int second = secondText.isEmpty() ? 0 : secondText.toInt();
    if (minute > 59 || second > 59)
        return std::nullopt;
    // With a designator, 12 AM becomes 0, 3 PM becomes 15, 12 PM stays 12, and "13 PM" fails;
    // without one the hour is read on the 24-hour clock.
    if (!designator.isEmpty()) {
        if (hour > 12)
            return std::nullopt;
        if (designator == u"A" && hour == 12)
            hour = 0;
        else if (designator == u"P" && hour < 12)
            hour += 12;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return QTime(hour, minute, second);
}

// The stored form "yyyy-MM-dd HH:mm:ss" read digit by digit: every date
// cell a list or a report reads comes this way, and the general pattern
// costs several times as much. Anything else returns nothing and goes the
// general way (which also gives the same answer for this form).
template<typename Char>
std::optional<std::pair<QDate, QTime>> parseStoredForm(const Char *text, qsizetype size)
{
    // Separators must sit at 4, 7, 10, 13 and 16; a surrounding space or a one-digit month misses
    // this path and falls to the patterns.
    if (size != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto number = [&](int at, int digits, int &value) {
        value = 0;
        for (int i = at; i < at + digits; ++i) {
            const auto c = text[i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + int(c - '0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !number(11, 2, hour)
        || !number(14, 2, minute) || !number(17, 2, second))
        return std::nullopt;
    // Catches values the digit check lets through, such as 2023-02-30 or 24:00:00.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair(date, time);
}

} // namespace

std::optional<std::pair<QDate, QTime>> parseStored(const char *utf8, qsizetype size)
{
    return parseStoredForm(utf8, size);
}

void nameTimeZoneFile()
{
    // The leading colon makes glibc read the rest as a time-zone file path. An existing TZ, or a
    // system without that file, is left as it is.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

QString shortDate(const QDate &date)
{
    // Month and day unpadded, year padded to four digits: 2024-03-07 gives "3/7/2024".
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

WallClock wallClock(const QDateTime &dateTime)
{
    // A local QDateTime gives its parts without conversion, so one in a skipped hour keeps the
    // time it was built with; UTC and offset times are converted first.
    if (dateTime.timeSpec() == Qt::LocalTime)
        return {dateTime.date(), dateTime.time()};
    const QDateTime local = dateTime.toLocalTime();
    return {local.date(), local.time()};
}

QString generalDate(const WallClock &dateTime)
{
    const QTime t = dateTime.time;
    // Midnight is checked first, so the zero date at 00:00 prints as "12/30/1899"; any other time
    // on the zero date prints alone.
    if (t == QTime(0, 0))
        return shortDate(dateTime.date);
    if (dateTime.date == zero().date())
        return twelveHour(t, false, true);
    return shortDate(dateTime.date) + u' ' + twelveHour(t, false, true);
}

QString generalDate(const QDateTime &dateTime)
{
    return generalDate(wallClock(dateTime));
}

QString timeOfDay(const QTime &time)
{
    return twelveHour(time, true, true);
}

QString monthDayYear(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

namespace {

QString isoForm(const WallClock &dateTime, QChar separator)
{
    return QStringLiteral("%1-%2-%3%4%5:%6:%7")
        .arg(dateTime.date.year(), 4, 10, QLatin1Char('0'))
        .arg(dateTime.date.month(), 2, 10, QLatin1Char('0'))
        .arg(dateTime.date.day(), 2, 10, QLatin1Char('0'))
        .arg(separator)
        .arg(dateTime.time.hour(), 2, 10, QLatin1Char('0'))
        .arg(dateTime.time.minute(), 2, 10, QLatin1Char('0'))
        .arg(dateTime.time.second(), 2, 10, QLatin1Char('0'));
}

} // namespace

QString stored(const WallClock &dateTime)
{
    return isoForm(dateTime, u' ');
}

QString stored(const QDateTime &dateTime)
{
    return stored(wallClock(dateTime));
}

QString isoDateTime(const WallClock &dateTime)
{
    return isoForm(dateTime, u'T');
}

QDateTime zero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

std::optional<QTime> parseTime(const QString &text)
{
    static const QRegularExpression re(u'^' + timePattern + u'$');
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return timeFromCaptures(m, 1);
}

std::optional<QDateTime> parse(const QString &text)
{
    if (const auto parts = parseWallClock(text))
        return QDateTime(parts->date, parts->time);
    return std::nullopt;
}

std::optional<WallClock> parseWallClock(const QString &input)
{
    // Tried on the untrimmed input: the stored form with surrounding spaces goes on and is read by
    // the ISO pattern below.
    if (const auto stored = parseStoredForm(input.utf16(), input.size()))
        return WallClock{stored->first, stored->second};
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    // One- or two-digit month and day, a space or T, optional seconds; a fractional part is
    // matched and dropped, and a missing seconds capture converts to 0.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    if (const auto m = iso.match(text); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return WallClock{date, time};
    }

    // Month before day, and "/" and "-" may mix: "3/7/24 3 PM" gives 2024-03-07 15:00. A time part
    // that fails timeFromCaptures fails the whole text.
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{4}|\\d{2})(?:\\s+")
                                        + timePattern + QStringLiteral(")?$"));
    if (const auto m = mdy.match(text); m.hasMatch()) {
        const QDate date(expandYear(m.captured(3)), m.captured(1).toInt(), m.captured(2).toInt());
        if (!date.isValid())
            return std::nullopt;
        QTime time(0, 0);
        if (!m.captured(4).isEmpty()) {
            const auto t = timeFromCaptures(m, 4);
            if (!t)
                return std::nullopt;
            time = *t;
        }
        return WallClock{date, time};
    }

    if (const auto t = parseTime(text))
        return WallClock{zero().date(), *t};
    return std::nullopt;
}

} // namespace gavelry::DateText
