#include "ServerClock.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimeZone>
#include <QMetaObject>
#include <QMutex>

namespace gavelry {

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

std::optional<ServerClock::Reading> &stored()
{
    static std::optional<ServerClock::Reading> reading;
    return reading;
}

// A two-digit year is the nearest one with those digits that is not more
// than 50 years ahead, as HTTP asks of its obsolete date form.
int fullYear(int twoDigits, int thisYear)
{
    int year = thisYear - thisYear % 100 + twoDigits;
    if (year > thisYear + 50)
        year -= 100;
    else if (year <= thisYear - 50)
        year += 100;
    return year;
}

} // namespace

ServerClock::ServerClock()
{
    // The first reading may well come from the network thread; `changed`
    // still has to reach the windows on theirs, and outlive that thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

ServerClock &ServerClock::instance()
{
    static ServerClock clock;
    return clock;
}

std::optional<ServerClock::Reading> ServerClock::readingFrom(const QDateTime &sentAt, const QDateTime &receivedAt,
                                                             const QByteArray &serverDate, const QString &server,
                                                             qint64 ageSeconds)
{
    const QDateTime date = parseHttpDate(serverDate);
    if (!date.isValid() || !sentAt.isValid() || !receivedAt.isValid())
        return std::nullopt;
    const qint64 roundTrip = sentAt.msecsTo(receivedAt);
    // The clock was set back while the request ran: there is no middle.
    if (roundTrip < 0)
        return std::nullopt;
    const QDateTime localMiddle = sentAt.addMSecs(roundTrip / 2);
    const QDateTime serverMiddle = date.addSecs(qMax<qint64>(ageSeconds, 0)).addMSecs(500);
    return Reading{localMiddle.msecsTo(serverMiddle), receivedAt.toUTC(), server};
}

void ServerClock::record(const QDateTime &sentAt, const QDateTime &receivedAt, const QByteArray &serverDate,
                         const QString &server)
{
    if (const auto reading = readingFrom(sentAt, receivedAt, serverDate, server))
        record(*reading);
}

void ServerClock::record(const Reading &reading)
{
    {
        QMutexLocker lock(&mutex());
        stored() = reading;
    }
    QMetaObject::invokeMethod(this, &ServerClock::changed, Qt::QueuedConnection);
}

std::optional<ServerClock::Reading> ServerClock::last() const
{
    QMutexLocker lock(&mutex());
    return stored();
}

qint64 ServerClock::offsetMs() const
{
    const auto reading = last();
    return reading ? reading->offsetMs : 0;
}

QDateTime ServerClock::correctedNow() const
{
    return Clock::now().addMSecs(offsetMs());
}

bool ServerClock::isOff() const
{
    return qAbs(offsetMs()) > ToleranceMs;
}

void ServerClock::reset()
{
    {
        QMutexLocker lock(&mutex());
        stored().reset();
    }
    Q_EMIT changed();
}

QDateTime ServerClock::parseHttpDate(const QByteArray &value, int currentYear)
{
    // IMF-fixdate ("Tue, 15 Dec 2026 10:00:00 GMT"), then the obsolete
    // RFC 850 ("Tuesday, 15-Dec-26 10:00:00 GMT") and asctime ("Tue Dec 15
    // 10:00:00 2026") forms. Read field by field: a parse through the local
    // zone would refuse a moment that falls in its daylight-saving gap.
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral(R"(^\w+, (\d{1,2})[ -](\w{3})[ -](\d{4}|\d{2}) (\d\d):(\d\d):(\d\d) GMT$)")),
        QRegularExpression(QStringLiteral(R"(^\w+ (\w{3}) +(\d{1,2}) (\d\d):(\d\d):(\d\d) (\d{4})$)")),
    };
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString text = QString::fromLatin1(value).simplified();
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (const auto m = forms[0].match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = int(months.indexOf(m.captured(2))) + 1;
        year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year = fullYear(year, currentYear);
        hour = m.captured(4).toInt();
        minute = m.captured(5).toInt();
        second = m.captured(6).toInt();
    } else if (const auto a = forms[1].match(text); a.hasMatch()) {
        month = int(months.indexOf(a.captured(1))) + 1;
        day = a.captured(2).toInt();
        hour = a.captured(3).toInt();
        minute = a.captured(4).toInt();
        second = a.captured(5).toInt();
        year = a.captured(6).toInt();
    } else {
        return {};
    }
    // A leap second (23:59:60) is the first moment of the next minute.
    const int leap = second == 60 ? 1 : 0;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second - leap);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc()).addSecs(leap);
}

} // namespace gavelry
