/*
 * Builds the missed-alarms dialog: an intro that explains the gap's cause, a three-column list of
 * the missed auctions and an OK button. Each row keeps its auction's page link in the user data of
 * column 0. A double-click, or Return or Enter caught by the event filter on the list, passes that
 * row to openAuction, which hands the link to SnipeWindow. Rows appear in the order of the given
 * list; the dialog does not sort them.
 */
#include "MissedAlarmsWindow.h"
#include "SnipeWindow.h"
#include "core/values/DateText.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

QString introText(const AlarmGap &gap)
{
    // NoTicks breaks out to the general text after the switch, which any value not handled here
    // also gets.
    switch (gap.cause) {
    case AlarmGap::Cause::WarningOpen:
        return QStringLiteral("These alarms came due while the warning for auction %1 was left open, "
                              "so Gavelry could not warn you of them:")
            .arg(gap.warningId);
    case AlarmGap::Cause::MessageOpen:
        return QStringLiteral("These alarms came due while an earlier window of the alarm check was left open, "
                              "so Gavelry could not warn you of them:");
    case AlarmGap::Cause::HeldStill:
        return QStringLiteral("These alarms came due while Gavelry was restoring a backup "
                              "and could not warn you:");
    case AlarmGap::Cause::NoTicks:
        break;
    }
    return QStringLiteral("These alarms came due while Gavelry could not warn you "
                          "(the computer was asleep or its clock changed):");
}

} // namespace

MissedAlarmsWindow::MissedAlarmsWindow(const QList<MissedAlarm> &alarms, const AlarmGap &gap, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMissedAlarms"));
    setWindowTitle(QStringLiteral("Missed Alarms"));
    auto *intro = new QLabel(introText(gap), this);
    intro->setObjectName(QStringLiteral("lblMissedCause"));
    intro->setWordWrap(true);
    auto *list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("lstMissed"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Item"), QStringLiteral("Closes")});
    for (const MissedAlarm &alarm : alarms) {
        // A closed auction shows its close time followed by " (closed)".
        const QString closes = DateText::generalDate(alarm.closeDate)
                               + (alarm.closed ? QStringLiteral(" (closed)") : QString());
        auto *item = new QTreeWidgetItem({alarm.id, alarm.item, closes});
        // The link is kept in the ID column's user data, where openAuction reads it back.
        item->setData(0, Qt::UserRole, alarm.hyperLink);
        item->setToolTip(1, QStringLiteral("Double-click or press Enter to open the auction's page"));
        list->addTopLevelItem(item);
    }
    // Sized after all rows are in, so that each column fits its longest entry.
    for (int column = 0; column < 3; ++column)
        list->resizeColumnToContents(column);
    // The first row is preselected, so that Enter opens it without a click; an empty list has no
    // current item.
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    connect(list, &QTreeWidget::itemDoubleClicked, this, &MissedAlarmsWindow::openAuction);
    // Enter opens the row's auction; it must not also reach the OK button
    // and close the list.
    list->installEventFilter(this);
    // Kept for the event filter, which acts only on key presses aimed at this list.
    m_list = list;

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(560, 280);
}

void MissedAlarmsWindow::openAuction(QTreeWidgetItem *item)
{
    // currentItem is null when the list is empty, so Enter on an empty list does nothing.
    if (item)
        SnipeWindow::openAuctionPage(item->data(0, Qt::UserRole).toString(), this);
}

bool MissedAlarmsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openAuction(m_list->currentItem());
            // Returning true consumes the key, so the dialog's default button never sees it.
            return true;
        }
    }
    // Every other event takes the dialog's normal path.
    return QDialog::eventFilter(watched, event);
}

} // namespace gavelry
