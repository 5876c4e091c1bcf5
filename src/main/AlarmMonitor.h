#pragma once

#include <QObject>
#include <QPointer>

#include "SnipeWindow.h"

class QWidget;

namespace gavelry {



// Every tick asks the stored query AuctionsEnding which watched auctions
// are ending; one whose minutes left equal its alarm beeps four times and
// shows the ending warning, modally, one after another in the query's order.
// The monitor remembers nothing between ticks. A tick that arrives while an
// earlier one is still running (its warning or an error message open) is
// skipped, so warnings and error messages never stack up.
class AlarmMonitor : public QObject
{
    Q_OBJECT
public:
    explicit AlarmMonitor(QWidget *owner);

    void tick();
    bool isRunning() const { return m_running; }
    // The warning on screen, if any.
    SnipeWindow *currentWarning() const { return m_warning; }

private:
    void warn(const QString &id, qint16 minutes);

    QWidget *m_owner;
    bool m_running = false;
    QPointer<SnipeWindow> m_warning;
};

} // namespace gavelry
