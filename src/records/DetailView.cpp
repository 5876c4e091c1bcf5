/*
 * A dialog base that shows one record through a data navigator and its record source. It gives
 * subclasses helpers that build buttons and line edits, deletes the current record and lands on
 * another, and closes only after trying to save. Escape is swallowed, so the dialog closes only
 * through reject(), which asks before discarding edits that could not be saved.
 */
#include "DetailView.h"
#include "core/Platform.h"
#include "core/db/RecordSource.h"
#include "core/ui/DataNavigator.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace gavelry {

DetailView::DetailView(QWidget *parent)
    : QDialog(parent)
    , m_navigator(new DataNavigator(this))
{
    m_navigator->setObjectName(QStringLiteral("datPrimaryRS"));
    m_navigator->source()->setObjectName(QStringLiteral("datPrimaryRS"));
}

DetailView::~DetailView()
{
    // Resetting here means a dialog destroyed while the busy pointer is on does not leave it on.
    Platform::instance().setBusyPointer(false);
}

RecordSource *DetailView::datPrimaryRS() const
{
    return m_navigator->source();
}

QPushButton *DetailView::addButton(const QString &name, const QString &caption, const QString &toolTip)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    // Without this, a focused button becomes the dialog's default and Enter in a box would press
    // it.
    button->setAutoDefault(false);
    return button;
}

QLineEdit *DetailView::box(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLineEdit *DetailView::dateBox(const QString &name, QWidget *parent)
{
    auto *edit = box(name, parent);
    edit->setReadOnly(true);
    // Read-only and wide enough for a full sample date-time text plus 16 pixels.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("12/31/2026 12:00:00 PM")) + 16);
    return edit;
}

void DetailView::deleteAndLand(const QString &noMoreRecords)
{
    const auto rs = datPrimaryRS()->recordset();
    if (!rs)
        return;
    // A row still being added is cancelled rather than deleted. With no current row (BOF or EOF),
    // nothing happens.
    if (rs->editMode() == EditMode::Adding) {
        rs->cancelUpdate();
    } else {
        if (rs->eof() || rs->bof())
            return;
        rs->deleteCurrent();
        rs->moveNext();
    }
    // If rows remain, the view lands on the last one. When none remain, the caller's message is
    // shown and the dialog closes.
    if (rs->recordCount() > 0) {
        rs->moveLast();
    } else {
        showMessage(noMoreRecords, MsgIcon::None, MsgButtons::Ok, this);
        close();
    }
}

void DetailView::keyPressEvent(QKeyEvent *event)
{
    // Accepting and dropping Escape keeps QDialog's handler from calling reject().
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DetailView::reject()
{
    // If the save fails, answering No keeps the dialog open with its edits. Yes discards them and
    // closes.
    if (!datPrimaryRS()->saveBeforeClose()) {
        if (showMessage(QStringLiteral("The changes to this auction could not be saved. "
                                       "Discard them and close?"),
                        MsgIcon::Exclamation, MsgButtons::YesNo, this)
            != MsgAnswer::Yes)
            return;
        datPrimaryRS()->discardPendingEdits();
    }
    Platform::instance().setBusyPointer(false);
    QDialog::reject();
}

} // namespace gavelry
