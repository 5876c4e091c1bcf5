/*
 * A captioned, read-only table that mirrors one RecordSource. The model shows the source's record
 * set, and the selected row follows the record set's current position in both directions. When the
 * source swaps record sets or repositions, the grid reloads or reselects; when the user picks a
 * row, the record set moves there. m_syncing marks the changes the grid makes itself, so they are
 * not sent back to the record set.
 */
#include "DataGrid.h"
#include "core/db/RecordSetModel.h"
#include "core/RuntimeError.h"
#include "core/db/RecordSource.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace gavelry {

DataGrid::DataGrid(const QString &caption, QWidget *parent)
    : QFrame(parent)
    , m_caption(new QLabel(caption, this))
    , m_view(new QTableView(this))
    , m_model(new RecordSetModel(this))
{
    setFrameShape(QFrame::StyledPanel);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Mid);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);

    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setWordWrap(false);
    // Fixed row heights: a large table costs only the rows on screen.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are one line of text plus 6 pixels: a font 16 pixels high gives rows of 22.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setVisible(false);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setDefaultSectionSize(110);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_view);

    connect(m_view, &QTableView::doubleClicked, this, [this] { Q_EMIT doubleClicked(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onCurrentRowChanged(current.row()); });
}

QString DataGrid::caption() const
{
    return m_caption->text();
}

void DataGrid::setDataSource(RecordSource *source)
{
    // Only the old source's connections to this grid are dropped, so after a switch just one
    // source feeds it.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    connect(m_source, &RecordSource::recordsetChanged, this, &DataGrid::attachRecordset);
    connect(m_source, &RecordSource::reposition, this, &DataGrid::selectCurrentRow);
    attachRecordset();
}

void DataGrid::attachRecordset()
{
    // Resetting the model moves the current row; the flag keeps that from repositioning the record
    // set.
    m_syncing = true;
    m_model->setRecordset(m_source ? m_source->recordset() : nullptr);
    m_syncing = false;
    selectCurrentRow();
}

void DataGrid::selectCurrentRow()
{
    const auto rs = m_source ? m_source->recordset() : nullptr;
    // Nothing is selected while the model still shows a different record set from the source's.
    if (!rs || rs != m_model->recordset())
        return;
    m_syncing = true;
    const int row = rs->absolutePosition();
    // A position outside the model's rows, a negative one for instance, clears the selection. The
    // current column is kept, or the first one when there is none.
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, qMax(0, m_view->currentIndex().column()));
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
    } else {
        m_view->selectionModel()->clearSelection();
    }
    m_syncing = false;
}

void DataGrid::onCurrentRowChanged(int row)
{
    // Changes the grid made itself are ignored, and so is row -1. A row that is already current
    // needs no move.
    if (m_syncing || !m_source || !m_source->recordset() || row < 0)
        return;
    const auto rs = m_source->recordset();
    if (row == rs->absolutePosition())
        return;
    try {
        rs->setAbsolutePosition(row);
    } catch (const RuntimeError &e) {
        // A refused move is reported through the source, and the selection snaps back to the
        // record set's real row.
        m_source->raiseDataError(e);
        selectCurrentRow();
    }
}

} // namespace gavelry
