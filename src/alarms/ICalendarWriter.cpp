/*
 * Builds iCalendar text in memory: begin, end and text all go through property, which joins name
 * and value with a colon, encodes the line as UTF-8 and appends it to m_bytes, folded and ended
 * with CRLF. The static helpers only format values for a caller to pass in: escapeText for TEXT
 * values, parameterValue for parameters, and wallTime, utcTime, utcOffset and minutesBefore for
 * date-times, offsets and triggers. The caller opens and closes components in matching order; the
 * writer does not check nesting.
 */
#include "ICalendarWriter.h"

#include <cstdlib>

namespace gavelry {

namespace {

// Octets of a content line, its line end not counted.
constexpr int LineOctets = 75;

bool isUtf8Continuation(char c)
{
    // A byte of the form 10xxxxxx continues a multi-byte UTF-8 character, so a line must not be
    // cut just before it.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

void ICalendarWriter::begin(const QString &component)
{
    property(QStringLiteral("BEGIN"), component);
}

void ICalendarWriter::end(const QString &component)
{
    property(QStringLiteral("END"), component);
}

void ICalendarWriter::property(const QString &name, const QString &value)
{
    m_bytes += fold((name + u':' + value).toUtf8());
}

void ICalendarWriter::text(const QString &name, const QString &value)
{
    property(name, escapeText(value));
}

QString ICalendarWriter::escapeText(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case ';': escaped += QLatin1String("\\;"); break;
        case ',': escaped += QLatin1String("\\,"); break;
        case '\r':
            // A Windows line end is one line break, not two.
            if (i + 1 < value.size() && value.at(i + 1) == u'\n')
                ++i;
            escaped += QLatin1String("\\n");
            break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\t': escaped += c; break;
        default:
            // Other C0 control characters and DEL are dropped rather than escaped.
            if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
                escaped += c;
        }
    }
    return escaped;
}

QByteArray ICalendarWriter::fold(const QByteArray &line)
{
    QByteArray folded;
    // Reserves room for the three octets (CRLF and a space) that each fold adds, and for the
    // closing CRLF.
    folded.reserve(line.size() + line.size() / LineOctets * 3 + 2);
    qsizetype start = 0;
    // The first line holds 75 octets; each continuation line its leading
    // space and 74 more.
    qsizetype room = LineOctets;
    // A 160-octet ASCII line is cut at 75, then after 74 more at 149, and its last 11 octets go on
    // a third line.
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        // Steps back to the lead byte of the character that would be split, so that the whole
        // character moves to the next line.
        while (cut > start && isUtf8Continuation(line.at(cut)))
            --cut;
        if (cut == start) // no character starts in reach: not UTF-8 at all
            cut = start + room;
        folded += line.mid(start, cut - start);
        folded += "\r\n ";
        start = cut;
        room = LineOctets - 1;
    }
    folded += line.mid(start);
    folded += "\r\n";
    return folded;
}

QString ICalendarWriter::parameterValue(const QString &value)
{
    QString cleaned = value;
    cleaned.remove(u'"');
    // Any of these would end an unquoted value; the quotes were removed first, so the quoted form
    // cannot be closed early.
    if (cleaned.contains(u':') || cleaned.contains(u';') || cleaned.contains(u','))
        return u'"' + cleaned + u'"';
    return cleaned;
}

QString ICalendarWriter::wallTime(const QDate &date, const QTime &time)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + u'T' + time.toString(QStringLiteral("HHmmss"));
}

QString ICalendarWriter::utcTime(const QDateTime &moment)
{
    // The moment's own zone or offset is applied before formatting, so the Z suffix holds.
    const QDateTime utc = moment.toUTC();
    return wallTime(utc.date(), utc.time()) + u'Z';
}

QString ICalendarWriter::utcOffset(int seconds)
{
    const int magnitude = std::abs(seconds);
    // For -18000 seconds the magnitude is 18000, which is 5 hours and 0 minutes, giving -0500;
    // 19800 gives +0530.
    QString text = QString::asprintf("%c%02d%02d", seconds < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    if (magnitude % 60)
        text += QString::asprintf("%02d", magnitude % 60);
    return text;
}

QString ICalendarWriter::minutesBefore(int minutes)
{
    // Positive minutes mean before, hence the minus sign: 15 gives -PT15M, -5 gives PT5M and 0
    // gives PT0M.
    return (minutes > 0 ? QStringLiteral("-PT%1M") : QStringLiteral("PT%1M")).arg(std::abs(minutes));
}

} // namespace gavelry
