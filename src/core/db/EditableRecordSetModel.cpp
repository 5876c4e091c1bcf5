#include "EditableRecordSetModel.h"
#include "core/errors/RuntimeError.h"

#include <utility>

namespace gavelry {

EditableRecordSetModel::EditableRecordSetModel(QObject *parent)
    : RecordSetModel(parent)
{
}

int EditableRecordSetModel::recordRows() const
{
    return RecordSetModel::rowCount();
}

int EditableRecordSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !recordset())
        return 0;
    return recordRows() + 1;
}

bool EditableRecordSetModel::isNewRowLine(int row) const
{
    return recordset() && (row == recordRows() || row == m_turningRow);
}

QVariant EditableRecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || isNewRowLine(index.row()))
        return {};
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    return RecordSetModel::data(index, role);
}

// The new line is marked as a grid's record selector marks it.
QVariant EditableRecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return isNewRowLine(section) ? QStringLiteral("*") : QString();
    return RecordSetModel::headerData(section, orientation, role);
}

Qt::ItemFlags EditableRecordSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = RecordSetModel::flags(index);
    if (index.isValid())
        result |= Qt::ItemIsEditable;
    return result;
}

bool EditableRecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !recordset())
        return false;
    const QString text = value.toString();
    if (isNewRowLine(index.row()) ? text.isEmpty() : text == data(index).toString())
        return true;
    const int failures = m_failedSaves;
    saveCell(index.row(), index.column(), text);
    return failures == m_failedSaves;
}

void EditableRecordSetModel::saveCell(int row, int column, const QString &text)
{
    const auto rs = recordset();
    m_savingNewLine = isNewRowLine(row);
    try {
        if (m_savingNewLine) {
            rs->addNew();
        } else {
            rs->setAbsolutePosition(row);
            rs->edit();
        }
        rs->setField(column, Value(text));
        rs->update();
    } catch (const RuntimeError &e) {
        if (rs->editMode() != EditMode::None)
            rs->cancelUpdate();
        failed(e);
    }
    m_savingNewLine = false;
    const int turned = std::exchange(m_turningRow, -1);
    if (turned >= 0) {
        Q_EMIT dataChanged(index(turned, 0), index(turned, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, turned, turned + 1);
    }
}

// The row added from the empty line is that line from now on; the grid is
// told of a fresh empty line after it. A row added by anyone else (another
// window on the same set) comes before the empty line, which keeps what is
// being typed into it.
int EditableRecordSetModel::insertedRowAt(int row)
{
    if (!m_savingNewLine || row != recordRows())
        return row;
    m_turningRow = row;
    return row + 1;
}

bool EditableRecordSetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || !recordset() || row < 0 || count < 1)
        return false;
    const auto rs = recordset();
    const int last = qMin(row + count, recordRows()) - 1;
    try {
        for (int r = last; r >= row; --r) {
            rs->setAbsolutePosition(r);
            rs->deleteCurrent();
        }
        return true;
    } catch (const RuntimeError &e) {
        failed(e);
        return false;
    }
}

void EditableRecordSetModel::failed(const RuntimeError &error)
{
    ++m_failedSaves;
    // Told later: whoever shows it must not run inside the view's commit.
    QMetaObject::invokeMethod(
        this, [this, error] { Q_EMIT saveFailed(error.code, error.description); }, Qt::QueuedConnection);
}

} // namespace gavelry
