#pragma once

#include "ReportDefinition.h"

#include "core/db/Column.h"

#include <QString>
#include <QVector>

namespace gavelry {

class Database;

// The statements of one report, built only from the table and column names
// of its definition after they were found in the database's schema (in the
// schema's own spelling). Values are bound, never written into the text.
class ReportQuery
{
public:
    // Checks the definition against the schema: 3078 naming the file and
    // the table when the table is missing, 3265 naming the file and the
    // column when a column is.
    ReportQuery(Database &db, const ReportDefinition &definition);

    const QString &table() const { return m_table; }
    bool grouped() const { return !m_group.isEmpty(); }
    // Stored kinds of the printed columns, in the definition's order.
    const QVector<ColumnKind> &columnKinds() const { return m_kinds; }
    // Indexes (into the printed columns) of the summed ones.
    const QVector<int> &totalColumns() const { return m_totalColumns; }
    int sortKeyCount() const { return int(m_sortExpressions.size()); }
    bool sortDescending(int key) const { return m_sortDescending.at(key); }

    // Group value (when grouped), row count, then one exact sum per total
    // column: money in ten-thousandths, integers as they are.
    QString aggregateSql() const;
    // rowid and the sort values (the group first) of the rows after
    // :after in storage order: the keys are read in short rowid ranges.
    QString keySql(int limit) const;
    // rowid and the printed columns of `count` rows given as parameters
    // "1" ... "count" (?1, ?2, ...)
    QString rowsSql(int count) const;

private:
    QString resolve(const QVector<Column> &columns, const QString &name, const QString &fileName) const;

    QString m_table;
    QString m_group;
    QStringList m_columns;
    QVector<ColumnKind> m_kinds;
    QStringList m_sortExpressions;
    QVector<bool> m_sortDescending;
    QVector<int> m_totalColumns;
};

} // namespace gavelry
