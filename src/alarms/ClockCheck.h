#pragma once

#include "core/platform/ServerClock.h"
#include "net/HttpClient.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace gavelry {

// Asks a web server for its time, so that the user learns when his clock is
// off before an alarm comes late. A check is one HEAD request on the network
// thread: the transfer puts the reading into the ServerClock, which every
// other response the program gets keeps up to date as well; the check only
// makes sure that there is a fresh one while alarms are armed.
//
// The address asked is the user's own (userinfo [ClockCheckURL], a host
// name alone meaning its https root) when he set one, else the auction site he sells on (the scheme and host of
// EbayData [startScreenURL]).
class ClockCheck : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        // When the check ended, by the local clock (UTC).
        QDateTime at;
        // The address asked.
        QString address;
        bool ok = false;
        // The host whose time was read, or why there is no reading.
        QString serverOrError;
    };

    // The first daily check waits this long after start-up, so that it
    // does not compete with what the program does then; later ones look
    // once an hour whether a day has passed since the last good check.
    static constexpr int FirstCheckMs = 60'000;
    static constexpr int PollMs = 3'600'000;
    static constexpr qint64 CheckEverySecs = 24 * 3600;

    explicit ClockCheck(QObject *parent = nullptr);

    // Starts a check and returns at once; `finished` tells how it went. A
    // check already running is left to end: nothing new starts.
    void check();
    bool isRunning() const { return m_running; }

    // Checks once a day while an alarm is armed, the first time soon after
    // start-up. A check that fails is tried again at the next poll.
    void startDaily();
    void stop();
    bool isScheduled() const { return m_timer.isActive(); }
    // For tests: the first wait and the poll's interval.
    void setSchedule(int firstMs, int pollMs);

    std::optional<Result> lastResult() const { return m_last; }
    HttpClient *client() { return &m_client; }

    // The address a check asks; empty when the user set none and the site
    // has no address either. Reads the database.
    static QString address();
    // Whether a buying auction's alarm is armed and its close still ahead
    // of `now`. Reads the database.
    static bool alarmArmed(const QDateTime &now);

    // "5 min 2 s", "12 s", "1 h 3 s": the size of an offset, to the second.
    static QString offsetText(qint64 offsetMs);
    // What the user is told while his clock is off.
    static QString warningText(const ServerClock::Reading &reading);

Q_SIGNALS:
    void finished(bool ok, const QString &serverOrError);

private:
    void poll();
    void transferEnded();
    void conclude(bool ok, const QString &serverOrError);

    HttpClient m_client;
    QTimer m_timer;
    int m_pollMs = PollMs;
    int m_firstMs = FirstCheckMs;
    bool m_running = false;
    QString m_address;
    // Clock::now() at the last check that read the time.
    std::optional<QDateTime> m_lastGood;
    std::optional<Result> m_last;
};

} // namespace gavelry
