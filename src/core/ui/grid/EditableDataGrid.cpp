/*
 * A caption bar over an editable table view bound to a record source's recordset. The grid filters
 * the viewport's mouse events and the view's key events: a left double-click becomes
 * doubleClicked(), and Delete with no editor open removes the rows selected by their record
 * selectors. Failed reads and saves in the model are reported as RuntimeErrors. saveOpenEdit()
 * commits an editor that is still open and leaves it open when the model counts a new failed save.
 */
#include "EditableDataGrid.h"
#include "core/db/EditableRecordSetModel.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace gavelry {

EditableDataGrid::EditableDataGrid(const QString &caption, QWidget *parent)
    : QFrame(parent)
    , m_caption(new QLabel(caption, this))
    , m_view(new QTableView(this))
    , m_model(new EditableRecordSetModel(this))
{
    setFrameShape(QFrame::StyledPanel);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Mid);

    m_view->setModel(m_model);
    // Not on a double-click: that opens the row's link.
    m_view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Rows are selected by their record selectors (a single-selection table
    // view would not select whole rows).
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // The last column stretches to the view's edge, so the other columns keep this default width.
    m_view->horizontalHeader()->setDefaultSectionSize(160);
    m_view->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_view);

    m_view->viewport()->installEventFilter(this);
    // The viewport receives the mouse events and the view receives the key events, so both are
    // filtered.
    m_view->installEventFilter(this);
    connect(m_model, &EditableRecordSetModel::saveFailed, this,
            [](int code, const QString &description) { reportError(RuntimeError{code, description}); });
    connect(m_model, &RecordSetModel::readFailed, this,
            [](int code, const QString &description) { reportError(RuntimeError{code, description}); });
}

QString EditableDataGrid::caption() const
{
    return m_caption->text();
}

void EditableDataGrid::setDataSource(RecordSource *source)
{
    // Drops every connection from the old source to this grid, so the old source's recordset
    // changes no longer reach the model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // Run now and again on each recordsetChanged. A grid without a source gets a null recordset.
    const auto attach = [this] { m_model->setRecordset(m_source ? m_source->recordset() : nullptr); };
    if (m_source)
        connect(m_source, &RecordSource::recordsetChanged, this, attach);
    attach();
}

int EditableDataGrid::currentRow() const
{
    // An invalid current index gives -1.
    return m_view->currentIndex().row();
}

bool EditableDataGrid::saveOpenEdit()
{
    const QModelIndex index = m_view->currentIndex();
    QWidget *editor = index.isValid() ? m_view->indexWidget(index) : nullptr;
    // With no widget on the current cell there is nothing to save, and that counts as a success.
    if (!editor)
        return true;
    // The model counts its failed saves, so a change in the count across the commit shows whether
    // this commit failed.
    const int failures = m_model->failedSaves();
    QAbstractItemDelegate *delegate = m_view->itemDelegateForIndex(index);
    // Emitting the delegate's commitData makes the view write the editor's value into the model.
    Q_EMIT delegate->commitData(editor);
    // A refused save leaves the editor open with what was typed in it.
    if (m_model->failedSaves() != failures)
        return false;
    // NoHint closes the editor without moving to another cell.
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void EditableDataGrid::deleteSelectedRows()
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows()) {
        // The empty last line for a new row is not a record, so it is never removed.
        if (!m_model->isNewRowLine(index.row()))
            rows << index.row();
    }
    // From the bottom up, so that the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        // Selected rows 2, 5 and 3 are removed as 5, 3, 2. The loop stops at the first refused
        // removal, and the rows above it stay.
        if (!m_model->removeRow(row))
            break;
    }
}

bool EditableDataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Q_EMIT doubleClicked();
        // Consuming the double-click keeps the view from handling it at all.
        return true;
    }
    if (watched == m_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && !m_view->indexWidget(m_view->currentIndex())) {
        deleteSelectedRows();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace gavelry
