#include "ClockCheck.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/settings/AppContext.h"
#include "core/values/Value.h"

#include <QUrl>

namespace gavelry {

namespace {

QString firstText(const QString &sql)
{
    const auto rs = AppContext::instance().database()->openRecordSet(sql, RecordSetType::Snapshot);
    return rs->recordCount() == 0 ? QString() : rs->field(0).toText().trimmed();
}

} // namespace

ClockCheck::ClockCheck(QObject *parent)
    : QObject(parent)
{
    // The client's last word on a transfer: a handler may start the next.
    connect(&m_client, &HttpClient::documentOutput, this, [this](int transferState) {
        if (transferState == HttpClient::Ended || transferState == HttpClient::Aborted)
            transferEnded();
    });
    connect(&m_timer, &QTimer::timeout, this, &ClockCheck::poll);
}

QString ClockCheck::address()
{
    const QString own = firstText(QStringLiteral("SELECT COALESCE([ClockCheckURL], '') FROM userinfo"));
    // A host name alone is as good as an address: asked over https.
    if (!own.isEmpty())
        return own.contains(QLatin1String("://")) ? own : QStringLiteral("https://") + own;
    // The site's sell page may sit on a host of its own; its root answers
    // for the whole site's clock all the same.
    const QUrl site(firstText(QStringLiteral("SELECT COALESCE([startScreenURL], '') FROM EbayData")));
    if (site.scheme().isEmpty() || site.host().isEmpty())
        return QString();
    return site.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toString()
        + u'/';
}

bool ClockCheck::alarmArmed(const QDateTime &now)
{
    // The index buying_alarm_close answers this without a scan.
    const auto rs = AppContext::instance().database()->openRecordSet(
        QStringLiteral("SELECT 1 FROM buying WHERE [Alarm Enabled] = 1 AND [Close Date] > :now LIMIT 1"),
        RecordSetType::Snapshot, {{QStringLiteral("now"), Value(now)}});
    return rs->recordCount() > 0;
}

void ClockCheck::check()
{
    if (m_running)
        return;
    m_running = true;
    try {
        m_address = address();
        if (m_address.isEmpty())
            raise(ErrorCode::InvalidPropertyValue, QStringLiteral("There is no address to check the clock against"));
        m_client.head(m_address);
    } catch (const RuntimeError &e) {
        // Told as a check that ended, after the caller has returned, like
        // every other ending.
        QMetaObject::invokeMethod(
            this, [this, why = e.description] { conclude(false, why); }, Qt::QueuedConnection);
    }
}

void ClockCheck::transferEnded()
{
    // A reading counts even from an error page: its Date is as good.
    if (const auto reading = m_client.clockReading())
        conclude(true, reading->server);
    else if (m_client.state() == HttpClient::Failed)
        conclude(false, m_client.errorString());
    else
        conclude(false, QStringLiteral("%1 did not tell its time").arg(QUrl(m_address).host()));
}

void ClockCheck::conclude(bool ok, const QString &serverOrError)
{
    m_running = false;
    if (ok)
        m_lastGood = Clock::now();
    m_last = Result{QDateTime::currentDateTimeUtc(), m_address, ok, serverOrError};
    Q_EMIT finished(ok, serverOrError);
}

void ClockCheck::startDaily()
{
    m_timer.start(m_firstMs);
}

void ClockCheck::stop()
{
    m_timer.stop();
}

void ClockCheck::setSchedule(int firstMs, int pollMs)
{
    m_firstMs = firstMs;
    m_pollMs = pollMs;
}

void ClockCheck::poll()
{
    m_timer.setInterval(m_pollMs);
    // Long work has the connection (a restore): the next poll asks.
    if (m_running || HoldStill::instance().active())
        return;
    const QDateTime now = Clock::now();
    // A clock set back since the last check makes it due at once: a
    // change of the clock is just when it is worth a look.
    if (m_lastGood) {
        const qint64 since = m_lastGood->secsTo(now);
        if (since >= 0 && since < CheckEverySecs)
            return;
    }
    bool armed = false;
    try {
        // Ahead by the servers' time, as the monitor counts it.
        armed = alarmArmed(ServerClock::instance().correctedNow());
    } catch (const RuntimeError &) {
        // Nobody asked for this check: no message for it. The next poll
        // asks again.
    }
    if (armed)
        check();
}

QString ClockCheck::offsetText(qint64 offsetMs)
{
    const qint64 seconds = (qAbs(offsetMs) + 500) / 1000;
    QStringList parts;
    if (seconds >= 3600)
        parts << QStringLiteral("%1 h").arg(seconds / 3600);
    if (seconds % 3600 >= 60)
        parts << QStringLiteral("%1 min").arg(seconds % 3600 / 60);
    if (seconds % 60 != 0 || parts.isEmpty())
        parts << QStringLiteral("%1 s").arg(seconds % 60);
    return parts.join(u' ');
}

QString ClockCheck::warningText(const ServerClock::Reading &reading)
{
    // The offset is the server's time less ours: positive, ours is behind.
    return QStringLiteral("Your clock is %1 %2 %3: alarms use the corrected time.")
        .arg(offsetText(reading.offsetMs),
             reading.offsetMs > 0 ? QStringLiteral("behind") : QStringLiteral("ahead of"), reading.server);
}

} // namespace gavelry
