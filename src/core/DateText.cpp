/*
 * Turns dates and times into the program's fixed text forms and reads text back into them. Output
 * uses month/day/year order and a 12-hour clock with AM or PM. The exception is stored, which
 * writes a zero-padded year-month-day form with a 24-hour time that parse's first pattern reads
 * back. parse tries an ISO-like form, then month/day/year with an optional time, then a time
 * alone. A time alone is placed on zero()'s date, the one date on which generalDate prints the
 * time without a date.
 */
#include "DateText.h"

#include <QRegularExpression>

namespace gavelry::DateText {

namespace {

// Hour 0 shows as 12 and 13 as 1, while AM or PM comes from the 24-hour hour. So 0:05:09 gives
// "12:05:09 AM" and 13:05:00 gives "1:05:00 PM", or "01:05:00 PM" with twoDigitHour.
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

// Only years of one or two digits are widened. Below 30 they go to the 2000s, so 29 gives 2029 and
// 30 gives 1930. Longer years stay as written.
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

// Reads the four captures starting at `first` as hour, minutes, seconds and the A/P letter. An
// hour alone counts only with A or P, so "5 PM" is a time but "5" is not. With A or P the hour
// must be at most 12; without them, at most 23.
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
    if (!designator.isEmpty()) {
        if (hour > 12)
            return std::nullopt;
        // 12 AM becomes hour 0, and 1 to 11 PM become 13 to 23; 12 PM stays 12.
        if (designator == u"A" && hour == 12)
            hour = 0;
        else if (designator == u"P" && hour < 12)
            hour += 12;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return QTime(hour, minute, second);
}

} // namespace

QString shortDate(const QDate &date)
{
    // Month and day are unpadded and the year has four digits.
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString generalDate(const QDateTime &dateTime)
{
    const QTime t = dateTime.time();
    // Exactly midnight counts as no time at all, so only the date is shown.
    if (t == QTime(0, 0))
        return shortDate(dateTime.date());
    if (dateTime.date() == zero().date())
        return twelveHour(t, false, true);
    return shortDate(dateTime.date()) + u' ' + twelveHour(t, false, true);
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

QString stored(const QDateTime &dateTime)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(dateTime.date().year(), 4, 10, QLatin1Char('0'))
        .arg(dateTime.date().month(), 2, 10, QLatin1Char('0'))
        .arg(dateTime.date().day(), 2, 10, QLatin1Char('0'))
        .arg(dateTime.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(dateTime.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(dateTime.time().second(), 2, 10, QLatin1Char('0'));
}

QDateTime zero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

std::optional<QTime> parseTime(const QString &text)
{
    // Anchored at both ends after trimming, so text around the time makes it fail.
    static const QRegularExpression re(u'^' + timePattern + u'$');
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return timeFromCaptures(m, 1);
}

std::optional<QDateTime> parse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    // A match here ends the search: a day the month lacks, or hour 25, gives nothing rather than
    // trying the other forms.
    if (const auto m = iso.match(text); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return QDateTime(date, time);
    }

    // Captures 1 to 3 are month, day and year; the optional time's captures start at 4, where
    // timeFromCaptures is told to read.
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{4}|\\d{2})(?:\\s+")
                                        + timePattern + QStringLiteral(")?$"));
    if (const auto m = mdy.match(text); m.hasMatch()) {
        const QDate date(expandYear(m.captured(3)), m.captured(1).toInt(), m.captured(2).toInt());
        if (!date.isValid())
            return std::nullopt;
        QTime time(0, 0);
        // A time part that is only a number, as in a date followed by "5", fails the whole input
        // rather than being dropped.
        if (!m.captured(4).isEmpty()) {
            const auto t = timeFromCaptures(m, 4);
            if (!t)
                return std::nullopt;
            time = *t;
        }
        return QDateTime(date, time);
    }

    // The last form tried is a bare time, which gets zero()'s date so that generalDate prints it
    // back without a date.
    if (const auto t = parseTime(text))
        return QDateTime(zero().date(), *t);
    return std::nullopt;
}

} // namespace gavelry::DateText
