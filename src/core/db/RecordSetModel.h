#pragma once

#include "RecordSet.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>

namespace gavelry {

struct RuntimeError;

// Shows a record set in a read-only grid: every column, one line per row,
// the column names as headings. Rows are fetched from the set only when the
// view asks for them, so a large table costs what is on screen.
//
// The view asks from its paint and timer events, which an engine error must
// never leave: a failed read shows empty cells, fetches nothing more until
// the set is re-run, and is announced once, from the event loop, through
// readFailed.
//
// While the program is held still (see HoldStill) it reads nothing: cells
// show empty and no rows are fetched, until the hold ends.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordSetModel(QObject *parent = nullptr);

    void setRecordset(std::shared_ptr<RecordSet> recordset);
    std::shared_ptr<RecordSet> recordset() const { return m_recordset; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    void readFailed(int code, const QString &description);

protected:
    // Where the grid is told that a row the set inserted at `row` appears:
    // there, unless a model with a line of its own after the rows says
    // otherwise.
    virtual int insertedRowAt(int row) { return row; }

private:
    void failed(const RuntimeError &error) const;
    static bool held();

    std::shared_ptr<RecordSet> m_recordset;
    int m_rows = 0;
    int m_columns = 0;
    int m_appending = 0;
    mutable bool m_readFailed = false;
    // The failure last announced: the same one is not announced again
    // before a read succeeds.
    mutable std::optional<std::pair<int, QString>> m_announced;
};

} // namespace gavelry
