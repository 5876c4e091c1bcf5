#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QTreeWidget;

namespace gavelry {

class AlarmMonitor;
class ClockCheck;

// frmAlarmHealth: will the trader really be warned? At a glance: the clock
// check (the offset, when, against which server), the next warnings due
// (auction, when, channels), the channels with their last test, delivery
// and error, and the warnings that were missed, newest first. It follows
// the monitor's ticks, the clock readings and the channels' outcomes while
// it is open. There is only ever one such window, modeless.
class AlarmHealthWindow : public QDialog
{
    Q_OBJECT
public:
    // "Check Now" asks `clockCheck`; either may be null (no such button
    // action, no ticks followed).
    static AlarmHealthWindow *showModeless(AlarmMonitor *monitor, ClockCheck *clockCheck, QWidget *owner);
    static AlarmHealthWindow *openInstance();

    // Reads everything again.
    void refresh();

    // How many warnings ahead the window lists.
    static constexpr int UpcomingCount = 20;

private:
    AlarmHealthWindow(AlarmMonitor *monitor, ClockCheck *clockCheck, QWidget *owner);
    void showClock();
    void showUpcoming();
    void showChannels();
    void showMissed();

    QPointer<AlarmMonitor> m_monitor;
    QPointer<ClockCheck> m_clockCheck;
    QLabel *m_clock;
    QTreeWidget *m_upcoming;
    QTreeWidget *m_channels;
    QTreeWidget *m_missed;
};

} // namespace gavelry
