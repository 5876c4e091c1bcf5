/*
 * Turns a report definition into SQL for one table. The constructor checks every name against the
 * database's schema and keeps the results: quoted names, the stored kinds of the printed columns,
 * the sort expressions with their directions, and the indexes of the summed columns. The three
 * statement builders only assemble these kept pieces, so every name in their text has passed
 * resolve.
 */
#include "ReportQuery.h"

#include "core/RuntimeError.h"
#include "core/db/Database.h"
#include "core/db/SqlText.h"

namespace gavelry {

namespace {

// The stored value as it is: an expression has no declared type, so the
// engine hands it over unconverted (sorting needs the stored order, not
// the program's kinds).
QString stored(const QString &quoted)
{
    // Prefixes a unary plus, so a quoted [Price] becomes +[Price] in the statement.
    return u'+' + quoted;
}

} // namespace

ReportQuery::ReportQuery(Database &db, const ReportDefinition &definition)
{
    // Anything but a table of that name fails here, including a view of that name.
    if (db.objectType(definition.table) != u"table")
        raise(ErrorCode::TableNotFound,
              QStringLiteral("The report definition '%1' names the table '%2', which is not in the database.")
                  .arg(definition.fileName, definition.table));
    const QVector<Column> schema = db.tableColumns(definition.table);
    // Must be set before any column is resolved, because resolve strips its first and last
    // character to name the table in its error text.
    m_table = SqlText::quoteName(definition.table);

    for (const ReportColumn &c : definition.columns) {
        const QString name = resolve(schema, c.name, definition.fileName);
        m_columns << SqlText::quoteName(name);
        for (const Column &s : schema) {
            if (s.name == name)
                m_kinds << s.kind;
        }
    }
    // The group is the first sort key and is always ascending, so the definition's own keys only
    // order rows within a group.
    if (!definition.groupBy.isEmpty()) {
        m_group = SqlText::quoteName(resolve(schema, definition.groupBy, definition.fileName));
        m_sortExpressions << stored(m_group);
        m_sortDescending << false;
    }
    for (const ReportSortKey &key : definition.sort) {
        m_sortExpressions << stored(SqlText::quoteName(resolve(schema, key.column, definition.fileName)));
        m_sortDescending << key.descending;
    }
    for (const QString &total : definition.totals)
        m_totalColumns << definition.columnIndex(total);
}

QString ReportQuery::resolve(const QVector<Column> &columns, const QString &name, const QString &fileName) const
{
    for (const Column &c : columns) {
        // Names match regardless of case, and the schema's spelling is kept; a matching name that
        // contains ']' is reported as missing.
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (c.name.contains(u']'))
                break;
            return c.name;
        }
    }
    raise(ErrorCode::ItemNotFound,
          QStringLiteral("The report definition '%1' names the column '%2', which the table '%3' does not have.")
              .arg(fileName, name, m_table.mid(1, m_table.size() - 2)));
}

QString ReportQuery::aggregateSql() const
{
    QStringList terms;
    if (grouped())
        terms << stored(m_group);
    terms << QStringLiteral("count(*)");
    for (int index : m_totalColumns) {
        const QString column = m_columns[index];
        // Money is scaled before it is summed, so 12.3456 adds as 123456 and the sum stays exact;
        // other columns are rounded to whole numbers first.
        if (m_kinds[index] == ColumnKind::Money)
            terms << QStringLiteral("sum(CAST(round(%1 * 10000) AS INTEGER))").arg(column);
        else
            terms << QStringLiteral("sum(CAST(round(%1) AS INTEGER))").arg(column);
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(terms.join(QStringLiteral(", ")), m_table);
    if (grouped())
        sql += QStringLiteral(" GROUP BY 1 ORDER BY 1");
    return sql;
}

QString ReportQuery::keySql(int limit) const
{
    QStringList terms{QStringLiteral("rowid")};
    terms += m_sortExpressions;
    // Blocks follow storage order, not report order: binding :after to the last rowid of the
    // previous block reads the next `limit` rows.
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid > :after ORDER BY rowid LIMIT %3")
        .arg(terms.join(QStringLiteral(", ")), m_table)
        .arg(limit);
}

QString ReportQuery::rowsSql(int count) const
{
    // Numbered parameters: SQLite looks every named one up among the names
    // before it, which for a few hundred of them costs more than the read.
    QStringList placeholders;
    // For count 3 this gives ?1, ?2, ?3.
    for (int i = 1; i <= count; ++i)
        placeholders << QStringLiteral("?%1").arg(i);
    return QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
        .arg(m_columns.join(QStringLiteral(", ")), m_table, placeholders.join(QStringLiteral(", ")));
}

} // namespace gavelry
