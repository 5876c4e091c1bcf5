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
    // The group (when grouped), then the sort keys: the full order of the
    // rows is these and then the rowid.
    int sortKeyCount() const { return int(m_sortColumns.size()); }
    bool sortDescending(int key) const { return m_sortDescending.at(key); }
    // A sort key's column, for conditions and the order (an index on the
    // columns serves both).
    const QString &sortColumn(int key) const { return m_sortColumns.at(key); }

    // One exact sum per total column (money in ten-thousandths, integers as
    // they are) of the rows with rowids :low to :high, per group value (the
    // group first, when grouped). A rowid range is a direct read of a part
    // of the table, so the sums are read in short steps.
    QString sumsSql() const;
    // The same sums of one group's rows: those whose group value is :group,
    // or null.
    QString groupSumsSql(bool nullGroup) const;
    // The same sums of `count` rows given as parameters "1" ... "count"
    // (whichever group they belong to now).
    QString listedSumsSql(int count) const;
    // The first rowid after :after (null at the end of the table).
    QString nextRowidSql() const;
    // rowid and the sort values as stored, in report order, of at most
    // `limit` rows that meet `condition` (none: from the first row).
    QString keySql(const QString &condition, int limit) const;
    // rowid and the printed columns of `count` rows given as parameters
    // "1" ... "count" (?1, ?2, ...)
    QString rowsSql(int count) const;

private:
    QString sumTerms() const;
    QString resolve(const QVector<Column> &columns, const QString &name, const QString &fileName) const;

    QString m_table;
    QString m_group;
    QStringList m_columns;
    QVector<ColumnKind> m_kinds;
    QStringList m_sortColumns;
    QVector<bool> m_sortDescending;
    QVector<int> m_totalColumns;
};

} // namespace gavelry
