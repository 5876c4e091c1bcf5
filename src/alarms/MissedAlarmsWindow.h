#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace gavelry {

// A watched auction whose ending warning fell while no tick came (the
// machine slept, the clock jumped) or while ticks were skipped.
struct MissedAlarm
{
    QString id;
    QString item;
    QDateTime closeDate;
    bool closed = false;
    QString hyperLink;
    // The first of its warnings that fell in the gap (local time).
    QDateTime due;
};

// Why the alarm check did not run for a while.
struct AlarmGap
{
    enum class Cause {
        NoTicks,     // no tick came at all: the computer slept or its clock changed
        WarningOpen, // ticks were skipped: an ending warning was left open
        MessageOpen, // ticks were skipped: another window of the check was left open
        HeldStill    // ticks were skipped: long work (a restore) held the program still
    };
    Cause cause = Cause::NoTicks;
    QString warningId; // WarningOpen: the auction the warning is about
};

// frmMissedAlarms: the alarms that were missed, in close-date order, with
// their close times; the ones already closed are marked. Above them, what
// kept the warnings back. Double-click or Enter on a row opens that
// auction's page, as the warning's Snipe does.
class MissedAlarmsWindow : public QDialog
{
    Q_OBJECT
public:
    MissedAlarmsWindow(const QList<MissedAlarm> &alarms, const AlarmGap &gap, QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openAuction(QTreeWidgetItem *item);

    QTreeWidget *m_list = nullptr;
};

} // namespace gavelry
