#include "ReportData.h"
#include "ReportText.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>

namespace gavelry {

namespace {

// Rows a step reads: the first rows' order (more than a page of any
// layout), then blocks of the order, of the sums (a rowid range) and of the
// rows. Each is over in a few milliseconds even on a large table.
constexpr int FirstRows = 200;
constexpr int KeyBlock = 5000;
constexpr qint64 SumBlock = 10000;
constexpr int RowBlock = 200;
// A group's sums are read from an index in one statement; a group of more
// rows than this would hold the window up (a million-row group reads its
// index for a quarter of a second), and the report sums rowid ranges
// instead.
constexpr int MaxGroupSumRows = 50000;

// A stored value as bytes that are equal exactly when the stored values
// are: groups are told apart, and their sums found, by these.
QByteArray encodeStored(const Value &v)
{
    QByteArray out;
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        out.append('\x00');
        break;
    case Value::Kind::Bool:
    case Value::Kind::Integer:
    case Value::Kind::Double:
    case Value::Kind::Money: {
        out.append('\x01');
        const double d = v.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        bits = (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((bits >> shift) & 0xff));
        break;
    }
    default: {
        out.append('\x02');
        const QByteArray text = v.toText().toUtf8();
        for (char c : text) {
            out.append(c);
            if (c == '\x00')
                out.append('\xff'); // an escaped zero sorts after the terminator
        }
        out.append('\x00');
        out.append('\x00');
        break;
    }
    }
    return out;
}

} // namespace

ReportData::ReportData(std::shared_ptr<Database> db, ReportDefinition definition, Opening opening)
    : m_db(std::move(db))
    , m_definition(std::move(definition))
    , m_query(*m_db, m_definition)
    , m_sumsAfter(std::numeric_limits<qint64>::min())
    , m_sumsDone(!hasTotals())
{
    m_totals = sumsOf({});
    m_startStamp = m_db->changeStamp();
    readKeys(FirstRows);
    // A short table costs no more read whole than its first rows do.
    if (opening == Opening::Whole || m_keysDone)
        readRest();
}

bool ReportData::readMore()
{
    if (m_complete)
        return true;
    if (!m_keysDone) {
        readKeys(KeyBlock);
    } else if (!m_sumsDone) {
        readSumsStep();
    } else if (m_recountRow < 0 && hasTotals() && m_db->changeStamp() != m_startStamp) {
        // The sums were read for the rows as they are now, some of which
        // may be listed elsewhere or not at all.
        m_recountRow = 0;
        m_recounted = QVector<QVector<qint64>>(grouped() ? m_groups.size() : 1,
                                               QVector<qint64>(m_query.totalColumns().size()));
    } else if (m_recountRow < 0 || recountStep()) {
        finish();
    }
    return m_complete;
}

void ReportData::readRest()
{
    while (!readMore()) {
    }
}

// The next `limit` rows in report order, as a run of statements that an
// index on the sort columns answers directly: first the rows equal to the
// last one on every sort value with a higher rowid, then those equal on all
// but the last sort value and after it on that one, and so on up to those
// after it on the first sort value. SQLite sorts nulls first, so a null is
// followed by every non-null value in ascending order and by nothing in
// descending order.
void ReportData::readKeys(int limit)
{
    int given = 0;
    if (m_lastKey.isEmpty()) {
        given = readKeySegment(QString(), {}, limit);
    } else {
        const QVector<Value> last = m_lastKey;
        const int sortCount = m_query.sortKeyCount();
        for (int depth = sortCount; depth >= 0 && given < limit; --depth) {
            QStringList parts;
            Parameters parameters;
            const auto parameter = [&](int i) {
                const QString name = QStringLiteral("after%1").arg(i);
                parameters.emplace_back(name, last[i]);
                return u':' + name;
            };
            for (int i = 0; i < depth; ++i) {
                const QString &column = m_query.sortColumn(i);
                parts << (last[i].isNull() ? column + QStringLiteral(" IS NULL") : column + QStringLiteral(" = ") + parameter(i));
            }
            if (depth == sortCount) {
                parts << QStringLiteral("rowid > ") + parameter(sortCount);
            } else {
                const QString &column = m_query.sortColumn(depth);
                if (!m_query.sortDescending(depth))
                    parts << (last[depth].isNull() ? column + QStringLiteral(" IS NOT NULL")
                                                   : column + QStringLiteral(" > ") + parameter(depth));
                else if (last[depth].isNull())
                    continue;
                else
                    parts << QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(column, parameter(depth));
            }
            given += readKeySegment(parts.join(QStringLiteral(" AND ")), parameters, limit - given);
        }
    }
    if (given < limit) {
        m_keysDone = true;
        if (!m_groups.isEmpty())
            m_groups.last().closed = true;
    }
}

// One statement of the order, read to its end; the rows it gave.
int ReportData::readKeySegment(const QString &condition, const Parameters &parameters, int limit)
{
    const auto block = m_db->openRecordSet(m_query.keySql(condition, limit), RecordSetType::Snapshot, parameters);
    const int count = block->recordCount();
    for (int row = 0; row < count; ++row) {
        // A row read before that has moved on since is listed where it was.
        if (const qint64 rowid = block->valueAt(row, 0).toInt64(); m_listed.insert(rowid))
            addKeyRow(rowid, grouped() ? block->valueAt(row, 1) : Value());
    }
    if (count > 0) {
        const int sortCount = m_query.sortKeyCount();
        m_lastKey.clear();
        for (int i = 0; i < sortCount; ++i)
            m_lastKey.append(block->valueAt(count - 1, i + 1));
        m_lastKey.append(block->valueAt(count - 1, 0));
    }
    return count;
}

void ReportData::addKeyRow(qint64 rowid, const Value &group)
{
    m_rowids.append(rowid);
    if (!grouped())
        return;
    QByteArray key = encodeStored(group);
    if (m_groups.isEmpty() || key != m_lastGroup) {
        if (!m_groups.isEmpty())
            m_groups.last().closed = true;
        Group g;
        g.value = group.isEmpty() ? Value::null() : group;
        g.firstRow = int(m_rowids.size()) - 1;
        g.sums = sumsOf({});
        g.closed = false;
        m_groups.append(g);
        m_lastGroup = std::move(key);
    }
    ++m_groups.last().rowCount;
}

// The sums of the next group, from an index that holds the group and the
// summed columns, when there is one (a read of that index alone) and no
// group is too large for one step; else of the next rowid range of the
// table.
void ReportData::readSumsStep()
{
    if (m_sumsBy == SumsBy::Undecided) {
        const bool groupsFitAStep = std::all_of(m_groups.cbegin(), m_groups.cend(),
                                                [](const Group &g) { return g.rowCount <= MaxGroupSumRows; });
        m_sumsBy = grouped() && groupsFitAStep && groupSumsFromIndex() ? SumsBy::Group : SumsBy::RowidRange;
    }
    if (m_sumsBy == SumsBy::Group)
        readGroupSums();
    else
        readRangeSums();
}

bool ReportData::groupSumsFromIndex() const
{
    const auto plan = m_db->openRecordSet(QStringLiteral("EXPLAIN QUERY PLAN ") + m_query.groupSumsSql(false),
                                          RecordSetType::Snapshot, {{QStringLiteral("group"), Value(QString())}});
    for (const QVector<Value> &step : plan->getRows()) {
        if (!step.value(3).toText().contains(QStringLiteral("COVERING INDEX")))
            return false;
    }
    return plan->recordCount() > 0;
}

void ReportData::readGroupSums()
{
    if (m_sumsGroup >= m_groups.size()) {
        m_sumsDone = true;
        return;
    }
    // Counted as read only once read: a step that failed is run again.
    const Value group = m_groups.at(m_sumsGroup).value;
    const bool null = group.isNull() || group.isEmpty();
    const auto rs = m_db->openRecordSet(m_query.groupSumsSql(null), RecordSetType::Snapshot,
                                        null ? Parameters() : Parameters{{QStringLiteral("group"), group}});
    const QVector<Value> row = rs->recordCount() > 0 ? rs->getRows().first() : QVector<Value>();
    QVector<qint64> &units = m_sums[encodeStored(group)];
    units.resize(m_query.totalColumns().size());
    for (int i = 0; i < units.size(); ++i) {
        const Value &sum = row.value(i);
        units[i] += sum.isNull() || sum.isEmpty() ? 0 : sum.toInt64();
    }
    ++m_sumsGroup;
}

// The sums of the next rowid range of the table, added to those before.
void ReportData::readRangeSums()
{
    const auto next = m_db->openRecordSet(m_query.nextRowidSql(), RecordSetType::Snapshot,
                                          {{QStringLiteral("after"), Value(m_sumsAfter)}});
    const Value low = next->recordCount() > 0 ? next->valueAt(0, 0) : Value::null();
    if (low.isNull() || low.isEmpty()) {
        m_sumsDone = true;
        return;
    }
    const qint64 first = low.toInt64();
    const qint64 last = first > std::numeric_limits<qint64>::max() - (SumBlock - 1) ? std::numeric_limits<qint64>::max()
                                                                                   : first + (SumBlock - 1);
    const auto rs = m_db->openRecordSet(m_query.sumsSql(), RecordSetType::Snapshot,
                                        {{QStringLiteral("low"), Value(first)}, {QStringLiteral("high"), Value(last)}});
    const int firstSum = grouped() ? 1 : 0;
    const int totals = int(m_query.totalColumns().size());
    for (const QVector<Value> &row : rs->getRows()) {
        QVector<qint64> &units = m_sums[grouped() ? encodeStored(row.value(0)) : QByteArray()];
        units.resize(totals);
        for (int i = 0; i < totals; ++i) {
            const Value &sum = row.value(firstSum + i);
            units[i] += sum.isNull() || sum.isEmpty() ? 0 : sum.toInt64();
        }
    }
    m_sumsAfter = last;
    if (last == std::numeric_limits<qint64>::max())
        m_sumsDone = true;
}

// The sums of the next rows as listed, a block of one group at a time; true
// once every row is summed.
bool ReportData::recountStep()
{
    const int end = rowCount();
    if (m_recountRow < end) {
        const int group = grouped() ? groupOfRow(m_recountRow) : 0;
        const int groupEnd = grouped() ? m_groups[group].firstRow + m_groups[group].rowCount : end;
        const int n = qMin(RowBlock, groupEnd - m_recountRow);
        const auto rs = m_db->openRecordSet(m_query.listedSumsSql(n), RecordSetType::Snapshot,
                                            rowidParameters(m_recountRow, n));
        QVector<qint64> &units = m_recounted[group];
        for (int i = 0; i < units.size(); ++i) {
            const Value sum = rs->valueAt(0, i);
            units[i] += sum.isNull() || sum.isEmpty() ? 0 : sum.toInt64();
        }
        m_recountRow += n;
    }
    return m_recountRow >= end;
}

// Each group gets the sums of its rows, the report all of them: read again
// from the rows as listed when anything was written meanwhile, else those
// read for its value (the same rows then).
void ReportData::finish()
{
    const int totals = int(m_query.totalColumns().size());
    QVector<QVector<qint64>> units = m_recounted;
    if (m_recountRow < 0) {
        for (const Group &g : std::as_const(m_groups))
            units.append(m_sums.value(encodeStored(g.value), QVector<qint64>(totals)));
        if (!grouped())
            units.append(m_sums.value(QByteArray(), QVector<qint64>(totals)));
    }
    QVector<qint64> all(totals);
    for (const QVector<qint64> &u : std::as_const(units)) {
        for (int i = 0; i < totals; ++i)
            all[i] += u.value(i);
    }
    m_totals = sumsOf(all);
    for (int g = 0; g < m_groups.size(); ++g) {
        m_groups[g].sums = sumsOf(units.value(g));
        m_groups[g].closed = true;
    }
    m_sums.clear();
    m_recounted.clear();
    m_listed.clear();
    m_lastKey.clear();
    m_complete = true;
}

// Per printed column: the sum of a total column, empty elsewhere.
QVector<Value> ReportData::sumsOf(const QVector<qint64> &units) const
{
    QVector<Value> sums(m_definition.columns.size());
    const QVector<int> &totalColumns = m_query.totalColumns();
    for (int i = 0; i < totalColumns.size(); ++i) {
        const int column = totalColumns[i];
        const qint64 value = units.value(i);
        if (m_query.columnKinds()[column] == ColumnKind::Money)
            sums[column] = Value(Money::fromUnits(value));
        else
            sums[column] = Value(value);
    }
    return sums;
}

int ReportData::groupOfRow(int row) const
{
    const auto it = std::upper_bound(m_groups.cbegin(), m_groups.cend(), row,
                                     [](int r, const Group &g) { return r < g.firstRow; });
    return it == m_groups.cbegin() ? 0 : int(it - m_groups.cbegin()) - 1;
}

QVector<QVector<Value>> ReportData::rows(int first, int count) const
{
    QVector<QVector<Value>> result;
    const int end = qMin(first + count, rowCount());
    const int columns = int(m_definition.columns.size());
    for (int start = qMax(0, first); start < end; start += RowBlock) {
        const int n = qMin(RowBlock, end - start);
        // The engine keeps the statement of a text it ran before, so every
        // whole block runs the one prepared statement.
        const auto rs = m_db->openRecordSet(m_query.rowsSql(n), RecordSetType::Snapshot, rowidParameters(start, n));
        QHash<qint64, int> byRowid;
        for (int r = 0; r < rs->recordCount(); ++r)
            byRowid.insert(rs->valueAt(r, 0).toInt64(), r);
        for (int i = 0; i < n; ++i) {
            QVector<Value> row(columns, Value::null());
            if (const auto it = byRowid.constFind(m_rowids[start + i]); it != byRowid.constEnd()) {
                for (int c = 0; c < columns; ++c)
                    row[c] = rs->valueAt(*it, c + 1);
            }
            result.append(std::move(row));
        }
    }
    return result;
}

// The rowids of rows first .. first + count - 1 as parameters "1" ... "count".
Parameters ReportData::rowidParameters(int first, int count) const
{
    Parameters parameters;
    for (int i = 0; i < count; ++i)
        parameters.emplace_back(QString::number(i + 1), Value(m_rowids[first + i]));
    return parameters;
}

QVector<QStringList> ReportData::rowTexts(int first, int count) const
{
    QVector<QStringList> texts;
    for (const QVector<Value> &row : rows(first, count)) {
        QStringList cells;
        for (int c = 0; c < row.size(); ++c)
            cells << cellText(row[c], c);
        texts.append(cells);
    }
    return texts;
}

QString ReportData::groupLabel(int group) const
{
    const Value &v = m_groups.at(group).value;
    const QString text = ReportText::plain(v.displayText());
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

QString ReportData::cellText(const Value &value, int column) const
{
    return ReportText::cell(value, m_definition.columns.at(column).format);
}

} // namespace gavelry
