#pragma once

#include "ReportDefinition.h"
#include "ReportQuery.h"

#include "core/Value.h"

#include <QStringList>
#include <QVector>

#include <memory>

namespace gavelry {

class Database;

// What one run of a report prints, read through the program's own open
// connection. Opening reads the counts and the sums (aggregate statements)
// and the order of the rows as a list of rowids; the rows themselves are read
// only when a page needs them, a short block at a time by rowid. No statement
// stays open between calls, so nothing this holds can block a save.
//
// The order is taken from the rows' stored values, read in short rowid
// ranges and sorted here: the tables have no index on the columns a report
// groups by, so a seek in report order would scan the whole table for every
// block, while a rowid range is a direct read of the table.
class ReportData
{
public:
    struct Group
    {
        Value value;         // as stored; null for rows without one
        int firstRow = 0;
        int rowCount = 0;
        QVector<Value> sums; // per printed column; empty where not summed
    };

    // Fails as ReportQuery does when the definition does not fit the schema.
    ReportData(std::shared_ptr<Database> db, ReportDefinition definition);

    const ReportDefinition &definition() const { return m_definition; }
    int rowCount() const { return int(m_rowids.size()); }
    bool grouped() const { return m_query.grouped(); }
    const QVector<Group> &groups() const { return m_groups; }
    // Per printed column: the report's sum, empty where not summed.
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
    struct Keys;
    void readKeys(Keys &keys) const;
    QVector<int> sortedOrder(const Keys &keys) const;
    void readAggregates(QVector<Group> &fromSql);
    void buildGroups(const Keys &keys, const QVector<int> &order, const QVector<Group> &fromSql);
    QVector<Value> sumsFrom(const QVector<Value> &row, int firstSum) const;

    std::shared_ptr<Database> m_db;
    ReportDefinition m_definition;
    ReportQuery m_query;
    QVector<qint64> m_rowids; // report order
    QVector<Group> m_groups;
    QVector<Value> m_totals;
};

} // namespace gavelry
