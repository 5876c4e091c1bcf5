#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>

#include "AlarmSchedule.h"
#include "MissedAlarmsWindow.h"
#include "SnipeWindow.h"

#include <optional>

class QWidget;

namespace gavelry {

class AlarmDispatcher;
struct AlarmMessage;

// Every tick asks which armed buying auctions have a warning falling due:
// one whose whole minutes left equal one of its warnings' minutes (up to
// three per auction, AlarmSchedule). Each such warning goes once to the
// channels the user switched on (AlarmDispatcher: desktop notification,
// push, e-mail), and, when the warning window is on, beeps four times and
// shows the ending warning, modally, one after another in close order. The
// warning window remembers nothing between ticks: the same auction warns on
// every tick of its minute, as it always has; the channels get each warning
// once, and a restart does not send it again (alarmDeliveries).
//
// Time is the corrected clock (ServerClock), so a computer clock that is off
// does not move a warning.
//
// A tick that arrives while an earlier one is still running (its warning or
// an error message open) shows nothing, so warnings and error messages
// never stack up, but still hands what falls due to the channels; a tick
// while long work holds the program still (see HoldStill) is skipped whole.
//
// A tick that comes more than a minute after the one before (the machine
// slept, the clock jumped, or ticks were skipped while a warning was left
// open) first lists, in one window, the armed auctions whose warning fell
// in the gap, and says which of these kept the warnings back. The list is
// kept in missedAlarms for the alarm health window.
class AlarmMonitor : public QObject
{
    Q_OBJECT
public:
    explicit AlarmMonitor(QWidget *owner);

    void tick();

    // The armed auctions whose warning moment (close less one of its
    // warnings' minutes) no tick between `lastTick` and `now` covered: a
    // tick covers the minute from its own time on. One row per auction.
    static QList<MissedAlarm> missedAlarms(const QDateTime &lastTick, const QDateTime &now);
    bool isRunning() const { return m_running; }
    // The warning on screen, if any.
    SnipeWindow *currentWarning() const { return m_warning; }
    AlarmDispatcher *dispatcher() const { return m_dispatcher; }
    // The last tick that ran, by the corrected clock.
    std::optional<QDateTime> lastTick() const { return m_lastTick; }

Q_SIGNALS:
    // After every tick that looked at the auctions.
    void ticked();
    // The computer's zone changed and zoned auctions' [Close Date] with it.
    void closeDatesMoved();

private:
    void warn(const ScheduledWarning &warning, bool repeatSound);
    void checkGap(const QDateTime &now);
    void noteSkippedTick();
    void followComputerZone();
    // Hands each warning not yet sent to the channels, and notes it sent.
    void sendToChannels(const QList<ScheduledWarning> &warnings);
    bool alreadySent(const QString &key);
    void noteOutcome(const QString &channelKey, const AlarmMessage &message, const QString &result);
    void recordMissed(const QList<MissedAlarm> &missed, const AlarmGap &gap, const QDateTime &now);

    QWidget *m_owner;
    AlarmDispatcher *m_dispatcher;
    bool m_running = false;
    QPointer<SnipeWindow> m_warning;
    std::optional<QDateTime> m_lastTick;
    // Why the first tick since the last one that ran was skipped.
    std::optional<AlarmGap> m_skipped;
    // The warnings handed to the channels, by ID, warning and due moment;
    // read from alarmDeliveries at the first send.
    QSet<QString> m_sent;
    bool m_sentLoaded = false;
};

} // namespace gavelry
