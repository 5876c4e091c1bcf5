/*
 * Connects a shared RecordSet to Qt's table model. setRecordset turns the set's signals into the
 * matching begin/end model calls and keeps its own row and column counts, which change only
 * between those pairs. Cells are read from data() through valueAt, and further rows are read from
 * fetchMore through readMoreRows; neither reads while HoldStill is active or after a read has
 * failed. A failure sets m_readFailed, which only a new set or the set's reset clears, and queues
 * one readFailed signal for each distinct error.
 */
#include "RecordSetModel.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/HoldStill.h"

namespace gavelry {

RecordSetModel::RecordSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Cells left empty while the program was held still are read now.
    connect(&HoldStill::instance(), &HoldStill::released, this, [this] {
        // An empty model has no valid corner index; otherwise every cell is marked changed, so the
        // view asks for it again.
        if (m_rows > 0 && m_columns > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    });
}

void RecordSetModel::setRecordset(std::shared_ptr<RecordSet> recordset)
{
    // The reset spans the disconnect and the new counts, so the view never sees one set's counts
    // with the other set's cells.
    beginResetModel();
    if (m_recordset)
        disconnect(m_recordset.get(), nullptr, this, nullptr);
    m_recordset = std::move(recordset);
    m_rows = m_recordset ? m_recordset->recordCount() : 0;
    m_columns = m_recordset ? m_recordset->columnCount() : 0;
    m_readFailed = false;
    if (m_recordset) {
        RecordSet *rs = m_recordset.get();
        // The model reset follows the set's own reset pair, and m_rows and m_columns are refreshed
        // only between its two halves.
        connect(rs, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
        connect(rs, &RecordSet::reset, this, [this, rs] {
            m_readFailed = false;
            m_rows = rs->recordCount();
            m_columns = rs->columnCount();
            endResetModel();
        });
        connect(rs, &RecordSet::rowInserted, this, [this](int row) {
            // A subclass may report another line for the row, but m_rows still grows by exactly
            // one.
            const int at = insertedRowAt(row);
            beginInsertRows({}, at, at);
            ++m_rows;
            endInsertRows();
        });
        connect(rs, &RecordSet::rowsAboutToBeAppended, this, [this](int first, int last) {
            beginInsertRows({}, first, last);
            // The count waits until rowsAppended, so m_rows changes only inside the begin/end
            // pair: appending rows 10 to 14 stores 5, then m_rows goes from 10 to 15.
            m_appending = last - first + 1;
        });
        connect(rs, &RecordSet::rowsAppended, this, [this] {
            m_rows += m_appending;
            m_appending = 0;
            endInsertRows();
        });
        connect(rs, &RecordSet::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
        connect(rs, &RecordSet::rowRemoved, this, [this](int) {
            --m_rows;
            endRemoveRows();
        });
        connect(rs, &RecordSet::rowChanged, this, [this](int row) {
            // A row the model has not counted yet, or -1, has no line to refresh.
            if (row >= 0 && row < m_rows)
                Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
        });
    }
    endResetModel();
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    // Only display text is served; any other role, or a held or failed model, gives an empty
    // variant, shown as an empty cell.
    if (!m_recordset || m_readFailed || !index.isValid() || role != Qt::DisplayRole || held())
        return {};
    try {
        QString text = m_recordset->valueAt(index.row(), index.column()).displayText();
        // After a successful read, a later failure with the same code and text is announced again.
        m_announced.reset();
        return text;
    } catch (const RuntimeError &e) {
        failed(e);
        return {};
    }
}

bool RecordSetModel::canFetchMore(const QModelIndex &parent) const
{
    // After a failure this returns false, so the view stops calling fetchMore until the set
    // resets.
    return !parent.isValid() && m_recordset && !m_readFailed && !held() && !m_recordset->allRowsRead();
}

void RecordSetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_recordset || m_readFailed || held())
        return;
    try {
        m_recordset->readMoreRows();
    } catch (const RuntimeError &e) {
        failed(e);
    }
}

bool RecordSetModel::held()
{
    return HoldStill::instance().active();
}

void RecordSetModel::failed(const RuntimeError &error) const
{
    m_readFailed = true;
    const std::pair<int, QString> failure{error.code, error.description};
    // When every cell of one paint fails the same way, only one signal is queued.
    if (m_announced == failure)
        return;
    m_announced = failure;
    // Told later: whoever shows it must not run inside the view's paint event.
    auto *self = const_cast<RecordSetModel *>(this);
    QMetaObject::invokeMethod(
        self, [self, failure] { Q_EMIT self->readFailed(failure.first, failure.second); }, Qt::QueuedConnection);
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_recordset)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Vertical headings and sections outside the column count stay empty.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns)
        return m_recordset->column(section).name;
    return {};
}

} // namespace gavelry
