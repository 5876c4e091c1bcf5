#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

namespace gavelry {

// A watched auction whose ending warning fell while no tick came (the
// machine slept, the clock jumped).
struct MissedAlarm
{
    QString id;
    QString item;
    QDateTime closeDate;
    bool closed = false;
};

// frmMissedAlarms: the alarms that were missed, in close-date order, with
// their close times; the ones already closed are marked.
class MissedAlarmsWindow : public QDialog
{
    Q_OBJECT
public:
    MissedAlarmsWindow(const QList<MissedAlarm> &alarms, QWidget *owner);
};

} // namespace gavelry
