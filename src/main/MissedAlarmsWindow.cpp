/*
 * Builds a dialog that lists the given missed alarms, one flat row each with ID, item and close
 * time, and closes through a single OK button that accepts it.
 */
#include "MissedAlarmsWindow.h"
#include "core/DateText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gavelry {

// The owner becomes the dialog's Qt parent, and every widget below is parented to the dialog, so
// all are deleted with it.
MissedAlarmsWindow::MissedAlarmsWindow(const QList<MissedAlarm> &alarms, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMissedAlarms"));
    setWindowTitle(QStringLiteral("Missed Alarms"));
    auto *intro = new QLabel(QStringLiteral("These alarms came due while Gavelry could not warn you "
                                            "(the computer was asleep or its clock changed):"),
                             this);
    intro->setWordWrap(true);
    auto *list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("lstMissed"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Item"), QStringLiteral("Closes")});
    for (const MissedAlarm &alarm : alarms) {
        // A closed alarm reads as its general date followed by " (closed)"; an open one shows the
        // date alone.
        const QString closes = DateText::generalDate(alarm.closeDate)
                               + (alarm.closed ? QStringLiteral(" (closed)") : QString());
        list->addTopLevelItem(new QTreeWidgetItem({alarm.id, alarm.item, closes}));
    }
    // Sizing runs after every row is added, so each of the three header columns fits its longest
    // text.
    for (int column = 0; column < 3; ++column)
        list->resizeColumnToContents(column);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    // Stretch factor 1 gives the list all extra height when the dialog grows.
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(560, 280);
}

} // namespace gavelry
