#include "DataGrid.h"
#include "GridCellDelegate.h"
#include "core/db/RecordSetModel.h"
#include "core/db/RecordSource.h"
#include "core/errors/RuntimeError.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace gavelry {

namespace {

// Columns are sized to their heading and to the rows a list shows when it
// opens, up to a width that keeps a long remark from pushing the rest out of
// sight.
constexpr int RowsMeasured = 12;
constexpr int MaxColumnChars = 32;

} // namespace

DataGrid::DataGrid(const QString &caption, QWidget *parent)
    : QFrame(parent)
    , m_caption(new QLabel(caption, this))
    , m_view(new QTableView(this))
    , m_model(new RecordSetModel(this))
    , m_delegate(new GridCellDelegate(m_view))
{
    setFrameShape(QFrame::StyledPanel);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Mid);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);

    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setWordWrap(false);
    // Fixed row heights: a large table costs only the rows on screen.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setVisible(false);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setDefaultSectionSize(110);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_view);

    // The view's own doubleClicked comes only from a cell; an empty list
    // has none.
    m_view->viewport()->installEventFilter(this);
    connect(m_model, &RecordSetModel::readFailed, this, [this](int code, const QString &description) {
        if (m_source)
            m_source->raiseDataError(RuntimeError{code, description});
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::sizeColumns);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_sizingColumns)
            m_columnsFitted = true;
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onCurrentRowChanged(current.row()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::selectionChanged);
}

void DataGrid::allowManyRowsSelected()
{
    m_manyRows = true;
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::setRowMenu(QMenu *menu)
{
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) { menu->popup(m_view->viewport()->mapToGlobal(at)); });
}

QString DataGrid::caption() const
{
    return m_caption->text();
}

void DataGrid::setDataSource(RecordSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    connect(m_source, &RecordSource::recordsetChanged, this, &DataGrid::attachRecordset);
    connect(m_source, &RecordSource::reposition, this, &DataGrid::selectCurrentRow);
    attachRecordset();
}

void DataGrid::attachRecordset()
{
    m_syncing = true;
    m_model->setRecordset(m_source ? m_source->recordset() : nullptr);
    m_syncing = false;
    selectCurrentRow();
}

void DataGrid::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_sizePending)
        sizeColumns();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Q_EMIT doubleClicked();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Fits every column to its heading and to the first rows of the list, so
// that a date or an amount reads whole. This happens once the list has rows
// (an empty list gets the headings' widths); later requeries keep the widths.
void DataGrid::sizeColumns()
{
    if (m_columnsFitted)
        return;
    // A grid out of sight (the other tab, or a window not shown yet) reads
    // no rows for it until it shows: the start-up reads only what it shows.
    m_sizePending = !isVisible();
    if (m_sizePending)
        return;
    m_sizingColumns = true;
    const QFontMetrics cells = m_view->fontMetrics();
    const QFontMetrics headings = m_view->horizontalHeader()->fontMetrics();
    const int padding = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 12;
    const int widest = cells.averageCharWidth() * MaxColumnChars;
    const int rows = qMin(m_model->rowCount(), RowsMeasured);
    TextWidthCache &widths = m_delegate->textWidths();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString heading = m_model->headerData(column, Qt::Horizontal).toString();
        int width = headings.horizontalAdvance(heading) + padding + 8;
        for (int row = 0; row < rows; ++row) {
            const QString text = m_model->index(row, column).data().toString();
            width = qMax(width, qMin(widest, widths.width(text, m_view->font()) + padding));
        }
        m_view->setColumnWidth(column, width);
    }
    m_sizingColumns = false;
    m_columnsFitted = rows > 0;
}

void DataGrid::selectCurrentRow()
{
    const auto rs = m_source ? m_source->recordset() : nullptr;
    if (!rs || rs != m_model->recordset())
        return;
    const int row = rs->absolutePosition();
    // The user's click made the line current and is still making the
    // selection (Ctrl adds the line to it or takes it out), or his keys
    // have selected it with others (Shift): the selection is his. A key that
    // moves only the cursor (Ctrl+End) still selects the line it lands on.
    if (m_manyRows && row >= 0 && m_view->currentIndex().row() == row
        && (QGuiApplication::mouseButtons() != Qt::NoButton
            || m_view->selectionModel()->isRowSelected(row, QModelIndex())))
        return;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, qMax(0, m_view->currentIndex().column()));
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
        // After a requery the view's scroll range is still that of the rows
        // before, until it lays out the new ones: it does so now, so that the
        // current row shows wherever it stands.
        if (m_view->isVisible()) {
            m_view->doItemsLayout();
            m_view->scrollTo(index);
        }
    } else {
        m_view->selectionModel()->clearSelection();
    }
    m_syncing = false;
}

void DataGrid::onCurrentRowChanged(int row)
{
    if (m_syncing || !m_source || !m_source->recordset() || row < 0)
        return;
    const auto rs = m_source->recordset();
    // The line of a deleted row goes, and the selection with it; where the
    // cursor goes next is for whoever deleted the row to say.
    if (row == rs->absolutePosition() || rs->currentDeleted())
        return;
    try {
        rs->setAbsolutePosition(row);
    } catch (const RuntimeError &e) {
        m_source->raiseDataError(e);
        selectCurrentRow();
    }
}

} // namespace gavelry
