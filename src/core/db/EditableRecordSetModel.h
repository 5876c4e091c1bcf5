#pragma once

#include "RecordSetModel.h"

namespace gavelry {

struct RuntimeError;

// A record set in an editable grid: every cell can be changed, a row typed
// into the empty line after the last one is added, and rows can be removed.
// Each change goes to the table at once through the set (a changed cell is
// one update of its row), so nothing waits to be saved but the cell editor
// still open, which the grid commits.
//
// A cell given back unchanged writes nothing. A failed save leaves the row
// as it was stored and is announced, from the event loop, through
// saveFailed.
//
// The first cell typed into the empty line turns that line into the new
// row, and a fresh empty line appears after it: the cell being edited and
// the current cell stay on the row being typed, so that Tab goes on to its
// next cell (and does not start a second row in the new line).
class EditableRecordSetModel : public RecordSetModel
{
    Q_OBJECT
public:
    explicit EditableRecordSetModel(QObject *parent = nullptr);

    // The rows of the set and, after them, the line a new row is typed into.
    int rowCount(const QModelIndex &parent = {}) const override;
    int recordRows() const;
    bool isNewRowLine(int row) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // How many saves have failed so far (a grid compares it around a commit).
    int failedSaves() const { return m_failedSaves; }

Q_SIGNALS:
    void saveFailed(int code, const QString &description);

protected:
    int insertedRowAt(int row) override;

private:
    void saveCell(int row, int column, const QString &text);
    void failed(const RuntimeError &error);

    int m_failedSaves = 0;
    // While a cell of the empty line is saved: whether it is, and the line
    // turning into the added row (shown as the empty line it was until the
    // grid has been told of the fresh one after it).
    bool m_savingNewLine = false;
    int m_turningRow = -1;
};

} // namespace gavelry
