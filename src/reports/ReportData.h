#pragma once

#include "ReportDefinition.h"
#include "ReportQuery.h"
#include "RowidSet.h"

#include "core/db/Database.h"
#include "core/db/Parameters.h"
#include "core/values/Value.h"

#include <QByteArray>
#include <QHash>

#include <QStringList>
#include <QVector>

#include <memory>

namespace gavelry {

// What one run of a report prints, read through the program's own open
// connection. The rows' order is read from the table in report order (an
// index on the group and sort columns answers it), as rowids, a block at a
// time: each block continues from the sort values and rowid of the last
// row before it, so it costs the same wherever it starts. The sums are read
// a group at a time where an index holds the group and the summed columns
// (a read of that index alone), else in short rowid ranges of the table;
// either way in exact ten-thousandths. The rows themselves are read only
// when a page needs them, a short block at a time by rowid. No statement
// stays open between calls, so nothing this holds can block a save.
//
// Opened with FirstRows, only the first rows' order is read, enough for the
// first page; readMore() then reads the rest in steps of a few milliseconds
// (the window calls it once its first page is on screen). Until it is
// complete, the row count, the last group's row count, the sums and so the
// page count are not known.
//
// Rows may change while the steps go on. Each row is listed once, where
// its key was first read: a row that moves on to a later place (another
// group) after it was read is not listed again there, and one that moves
// (or is added) before the place reached is not listed at all; the next
// run shows it where it is then. When anything was written between the
// first step and the last, the sums are read again from the rows as listed,
// so that every group's count and sums, and the totals, are those of the
// rows it prints.
class ReportData
{
public:
    struct Group
    {
        Value value;         // as stored; null for rows without one
        int firstRow = 0;
        int rowCount = 0;
        QVector<Value> sums; // per printed column; empty where not summed, and all empty until complete
        bool closed = true;  // false while more of its rows may follow
    };

    enum class Opening { Whole, FirstRows };

    // Fails as ReportQuery does when the definition does not fit the schema.
    ReportData(std::shared_ptr<Database> db, ReportDefinition definition, Opening opening = Opening::Whole);

    const ReportDefinition &definition() const { return m_definition; }
    // The counts, the sums and the whole order are read.
    bool isComplete() const { return m_complete; }
    // Reads one step of what is left (a block of the order or of the sums);
    // true once complete.
    bool readMore();
    void readRest();

    // Complete: every row; before, the rows whose order is read so far.
    int rowCount() const { return int(m_rowids.size()); }
    bool grouped() const { return m_query.grouped(); }
    const QVector<Group> &groups() const { return m_groups; }
    // Per printed column: the report's sum, empty where not summed (and
    // until complete).
    const QVector<Value> &totals() const { return m_totals; }
    bool hasTotals() const { return !m_query.totalColumns().isEmpty(); }
    // The group a row belongs to (0 when ungrouped).
    int groupOfRow(int row) const;

    // The printed columns of rows first .. first + count - 1, converted as
    // the engine converts them. A row deleted since the report opened comes
    // back as nulls.
    QVector<QVector<Value>> rows(int first, int count) const;
    // The same as the text of the cells.
    QVector<QStringList> rowTexts(int first, int count) const;

    QString groupLabel(int group) const;
    QString cellText(const Value &value, int column) const;

private:
    void readKeys(int limit);
    int readKeySegment(const QString &condition, const Parameters &parameters, int limit);
    void addKeyRow(qint64 rowid, const Value &group);
    void readSumsStep();
    bool groupSumsFromIndex() const;
    void readGroupSums();
    void readRangeSums();
    bool recountStep();
    void finish();
    QVector<Value> sumsOf(const QVector<qint64> &units) const;
    Parameters rowidParameters(int first, int count) const;

    std::shared_ptr<Database> m_db;
    ReportDefinition m_definition;
    ReportQuery m_query;
    QVector<qint64> m_rowids; // report order
    QVector<Group> m_groups;
    QVector<Value> m_totals;
    bool m_complete = false;

    // Where the reading stands until complete.
    Database::ChangeStamp m_startStamp;
    RowidSet m_listed;        // every rowid in m_rowids
    QVector<Value> m_lastKey; // sort values and rowid of the last row read
    QByteArray m_lastGroup;   // the last group's value, encoded
    bool m_keysDone = false;
    enum class SumsBy { Undecided, Group, RowidRange };
    SumsBy m_sumsBy = SumsBy::Undecided;
    int m_sumsGroup = 0;
    qint64 m_sumsAfter;
    bool m_sumsDone = false;
    QHash<QByteArray, QVector<qint64>> m_sums; // per encoded group value: units per total
    int m_recountRow = -1;                      // the next row to sum again, once that began
    QVector<QVector<qint64>> m_recounted;       // per group (one when ungrouped): units per total
};

} // namespace gavelry
