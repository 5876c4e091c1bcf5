#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include "MissedAlarmsWindow.h"
#include "SnipeWindow.h"

#include <optional>

class QWidget;

namespace gavelry {

// Every tick asks the stored query AuctionsEnding which watched auctions
// are ending; one whose minutes left equal its alarm beeps four times and
// shows the ending warning, modally, one after another in the query's order.
// The monitor remembers nothing between ticks. A tick that arrives while an
// earlier one is still running (its warning or an error message open) is
// skipped, so warnings and error messages never stack up; so is a tick
// while long work holds the program still (see HoldStill).
//
// A tick that comes more than a minute after the one before (the machine
// slept, the clock jumped, or ticks were skipped while a warning was left
// open) first lists, in one window, the armed auctions whose warning fell
// in the gap, and says which of these kept the warnings back.
class AlarmMonitor : public QObject
{
    Q_OBJECT
public:
    explicit AlarmMonitor(QWidget *owner);

    void tick();

    // The armed auctions whose warning moment (close date less the alarm's
    // minutes) no tick between `lastTick` and `now` covered: a tick covers
    // the minute from its own time on.
    static QList<MissedAlarm> missedAlarms(const QDateTime &lastTick, const QDateTime &now);
    bool isRunning() const { return m_running; }
    // The warning on screen, if any.
    SnipeWindow *currentWarning() const { return m_warning; }

private:
    void warn(const QString &id, qint16 minutes);
    void checkGap(const QDateTime &now);
    void noteSkippedTick();

    QWidget *m_owner;
    bool m_running = false;
    QPointer<SnipeWindow> m_warning;
    std::optional<QDateTime> m_lastTick;
    // Why the first tick since the last one that ran was skipped.
    std::optional<AlarmGap> m_skipped;
};

} // namespace gavelry
