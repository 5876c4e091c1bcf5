/*
 * Builds the SQL text of one report's statements from its definition. The constructor looks up
 * every table and column it names in the database schema, keeps the schema's spelling in quoted
 * form, and records the printed columns' kinds, the sort keys (group first) and which printed
 * columns are totalled. The statement builders then only combine these quoted names with bound
 * parameters (:low, :high, :group, :after, ?1 ...). All three sum statements share sumTerms, so
 * they return the same sums in the same order.
 */
#include "ReportQuery.h"

#include "core/db/Database.h"
#include "core/db/SqlText.h"
#include "core/errors/RuntimeError.h"
#include "core/settings/SecretColumns.h"

namespace gavelry {

namespace {

// The stored value as it is: an expression has no declared type, so the
// engine hands it over unconverted (a seek binds the sort values back as
// they were stored, and groups are told apart by them, not by the
// program's kinds).
QString stored(const QString &quoted)
{
    // Prefixing a unary plus turns the column into an expression, so a quoted name q becomes "+q"
    // in the select list.
    return u'+' + quoted;
}

// Numbered parameters ?1 ... ?count: SQLite looks every named one up among
// the names before it, which for a few hundred of them costs more than the
// read.
QString numberedParameters(int count)
{
    // For count 3 this yields "?1, ?2, ?3"; a count of 0 yields an empty list.
    QStringList placeholders;
    for (int i = 1; i <= count; ++i)
        placeholders << QStringLiteral("?%1").arg(i);
    return placeholders.join(QStringLiteral(", "));
}

} // namespace

ReportQuery::ReportQuery(Database &db, const ReportDefinition &definition)
{
    // Anything that is not a plain table, a view included, is refused here.
    if (db.objectType(definition.table) != u"table")
        raise(ErrorCode::TableNotFound,
              QStringLiteral("The report definition '%1' names the table '%2', which is not in the database.")
                  .arg(definition.fileName, definition.table));
    const QVector<Column> schema = db.tableColumns(definition.table);
    // Set before any resolve() call, which strips the quoting from it for its messages and the
    // secret-column check.
    m_table = SqlText::quoteName(definition.table);

    // resolve() returns the schema's own spelling, and SQLite column names are unique, so the
    // exact match below adds one kind per column and keeps m_kinds index-aligned with m_columns.
    for (const ReportColumn &c : definition.columns) {
        const QString name = resolve(schema, c.name, definition.fileName);
        m_columns << SqlText::quoteName(name);
        for (const Column &s : schema) {
            if (s.name == name)
                m_kinds << s.kind;
        }
    }
    // The group becomes the first, always ascending, sort key, so the rows of one group come
    // together in the order.
    if (!definition.groupBy.isEmpty()) {
        m_group = SqlText::quoteName(resolve(schema, definition.groupBy, definition.fileName));
        m_sortColumns << m_group;
        m_sortDescending << false;
    }
    for (const ReportSortKey &key : definition.sort) {
        m_sortColumns << SqlText::quoteName(resolve(schema, key.column, definition.fileName));
        m_sortDescending << key.descending;
    }
    // These indexes point into m_columns and m_kinds; sumTerms reads both through them.
    for (const QString &total : definition.totals)
        m_totalColumns << definition.columnIndex(total);
}

// Matches the name case-insensitively and returns the schema's spelling; a schema name containing
// ']' is skipped by the break and ends in the not-found error below.
QString ReportQuery::resolve(const QVector<Column> &columns, const QString &name, const QString &fileName) const
{
    const QString table = m_table.mid(1, m_table.size() - 2);
    for (const Column &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (c.name.contains(u']'))
                break;
            // A definition is a text file anyone can edit: it must not be
            // a way to print (or sort or group by) a password.
            if (isSecretColumn(table, c.name))
                raise(ErrorCode::ItemNotFound,
                      QStringLiteral("The report definition '%1' names the column '%2' of the table '%3', which "
                                     "holds a password and is never printed.")
                          .arg(fileName, name, table));
            return c.name;
        }
    }
    raise(ErrorCode::ItemNotFound,
          QStringLiteral("The report definition '%1' names the column '%2', which the table '%3' does not have.")
              .arg(fileName, name, table));
}

// Each term sums whole integers, so the total is exact: money is scaled first (12.3456 becomes
// 123456), other kinds are rounded to the nearest whole number.
QString ReportQuery::sumTerms() const
{
    QStringList terms;
    for (int index : m_totalColumns) {
        const QString column = m_columns[index];
        if (m_kinds[index] == ColumnKind::Money)
            terms << QStringLiteral("sum(CAST(round(%1 * 10000) AS INTEGER))").arg(column);
        else
            terms << QStringLiteral("sum(CAST(round(%1) AS INTEGER))").arg(column);
    }
    return terms.join(QStringLiteral(", "));
}

QString ReportQuery::sumsSql() const
{
    // Without a group the statement yields one row of sums for the rowid range; with one it yields
    // a row per group value, the stored group value first, grouped by that first result column.
    if (!grouped())
        return QStringLiteral("SELECT %1 FROM %2 WHERE rowid BETWEEN :low AND :high").arg(sumTerms(), m_table);
    return QStringLiteral("SELECT %1, %2 FROM %3 WHERE rowid BETWEEN :low AND :high GROUP BY 1")
        .arg(stored(m_group), sumTerms(), m_table);
}

QString ReportQuery::groupSumsSql(bool nullGroup) const
{
    // A null group needs IS NULL, since "= :group" never matches a null.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4")
        .arg(sumTerms(), m_table, m_group, nullGroup ? QStringLiteral("IS NULL") : QStringLiteral("= :group"));
}

QString ReportQuery::listedSumsSql(int count) const
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)").arg(sumTerms(), m_table, numberedParameters(count));
}

QString ReportQuery::nextRowidSql() const
{
    return QStringLiteral("SELECT min(rowid) FROM %1 WHERE rowid > :after").arg(m_table);
}

QString ReportQuery::keySql(const QString &condition, int limit) const
{
    // The select list carries rowid and the stored sort values, while ORDER BY uses the bare
    // columns, which an index on them can serve; the trailing rowid makes the order total, so
    // equal sort values still come in one fixed order. With group g and key p descending the order
    // is "g, p DESC, rowid".
    QStringList terms{QStringLiteral("rowid")};
    QStringList order;
    for (int i = 0; i < m_sortColumns.size(); ++i) {
        terms << stored(m_sortColumns[i]);
        order << m_sortColumns[i] + (m_sortDescending[i] ? QStringLiteral(" DESC") : QString());
    }
    order << QStringLiteral("rowid");
    // The four strings go in one arg() call; %5 is left for the limit, filled by the second call.
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
        .arg(terms.join(QStringLiteral(", ")), m_table,
             condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition, order.join(QStringLiteral(", ")))
        .arg(limit);
}

QString ReportQuery::rowsSql(int count) const
{
    // rowid comes first in each row, so the caller can match the rows it gets back to the rowids
    // it bound.
    return QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
        .arg(m_columns.join(QStringLiteral(", ")), m_table, numberedParameters(count));
}

} // namespace gavelry
