/*
 * Gathers a report's rows in the definition's order without holding all their cells. The
 * constructor first reads per-group counts and sums from one aggregate statement. It then reads
 * each row's rowid and sort values in blocks of 5000 and encodes the values into one byte buffer.
 * Row indices are sorted by those bytes, and only the ordered rowids are kept. Groups are rebuilt
 * from runs of equal first keys and matched to the aggregate results by their encoded value.
 * rows() later fetches cells by rowid in blocks of 200, so only the rows asked for are read.
 */
#include "ReportData.h"
#include "ReportText.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace gavelry {

namespace {

// Rows a key block or a row block reads in one statement: each is over in a
// few milliseconds even on a large table.
constexpr int KeyBlock = 5000;
// One statement binds at most this many rowids, one parameter each.
constexpr int RowBlock = 200;

// A stored value as bytes whose byte order is SQLite's order of stored
// values: null, then numbers by value, then text by its UTF-8 bytes (the
// BINARY collation). A descending key has its bytes inverted. Sorting
// 100,000 rows then compares plain bytes, and their keys take a few
// megabytes in one buffer rather than a Value per cell.
void encodeStored(const Value &v, bool descending, QByteArray &out)
{
    // The start is kept so that descending inversion touches only this value's bytes.
    const qsizetype start = out.size();
    switch (v.kind()) {
    // Empty and null share the lowest tag, so both sort first and compare equal to each other.
    case Value::Kind::Empty:
    case Value::Kind::Null:
        out.append('\x00');
        break;
    case Value::Kind::Bool:
    case Value::Kind::Integer:
    case Value::Kind::Double:
    // Booleans and money are compared by their double value alongside the other numbers.
    case Value::Kind::Money: {
        out.append('\x01');
        const double d = v.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        // This makes unsigned byte order match numeric order: a negative has every bit inverted,
        // any other value gets its sign bit set. For example, 1.0 (3FF0…) becomes BFF0…, while
        // -1.0 (BFF0…) becomes 400F…, which sorts lower.
        bits = (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
        // The bits are written big-endian so that the most significant byte is compared first.
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((bits >> shift) & 0xff));
        break;
    }
    default: {
        out.append('\x02');
        const QByteArray text = v.toText().toUtf8();
        // Zero bytes inside the text are written as 00 FF and the value ends with 00 00, so a text
        // sorts before any longer text it begins. For example, "ab" gives 02 61 62 00 00, which is
        // less than 02 61 62 63 00 00.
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
    // Every value's encoding ends unambiguously, so inverting its bytes exactly reverses its order
    // against other values; nulls then sort last.
    if (descending) {
        for (qsizetype i = start; i < out.size(); ++i)
            out[i] = char(~uchar(out[i]));
    }
}

// The length of the first encoded value at `p` (ascending).
qsizetype encodedLength(const char *p)
{
    // The tag gives the length. Text is scanned up to its 00 00 terminator, and an escaped zero
    // (00 FF) is stepped over as a pair.
    switch (*p) {
    case '\x00':
        return 1;
    case '\x01':
        return 9;
    default: {
        qsizetype n = 1;
        // For example, "a\0b" is 02 61 00 FF 62 00 00: n goes 1, 2, then 4 past the escape, then
        // 5, where it stops at the terminator, giving a length of 7.
        while (!(p[n] == '\x00' && p[n + 1] == '\x00'))
            n += p[n] == '\x00' ? 2 : 1;
        return n + 2;
    }
    }
}

} // namespace

// The sort keys of every row, encoded one after the other in one buffer.
struct ReportData::Keys
{
    QByteArray bytes;
    QVector<qint64> rowids;
    // readKeys appends a final end offset, so offsets holds one more entry than rowids.
    QVector<qsizetype> offsets; // row i is bytes[offsets[i], offsets[i + 1])

    QByteArrayView key(int i) const { return QByteArrayView(bytes).sliced(offsets[i], offsets[i + 1] - offsets[i]); }
    // The group value's encoding: the first value of the key.
    QByteArrayView groupKey(int i) const { return key(i).first(encodedLength(bytes.constData() + offsets[i])); }
};

ReportData::ReportData(std::shared_ptr<Database> db, ReportDefinition definition)
    : m_db(std::move(db))
    , m_definition(std::move(definition))
    , m_query(*m_db, m_definition)
{
    // The sums are read before the keys. A group value that appears in the keys but not in the
    // aggregate result gets zero sums in buildGroups.
    QVector<Group> fromSql;
    readAggregates(fromSql);
    Keys keys;
    readKeys(keys);
    const QVector<int> order = sortedOrder(keys);
    // Only the ordered rowids outlive the constructor; the key buffer is freed when it returns.
    m_rowids.reserve(order.size());
    for (int i : order)
        m_rowids.append(keys.rowids[i]);
    buildGroups(keys, order, fromSql);
}

void ReportData::readKeys(Keys &keys) const
{
    const int sortCount = m_query.sortKeyCount();
    // Each block asks for rows after the last rowid read, starting below every rowid, so blocks
    // neither overlap nor skip rows.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const auto block = m_db->openRecordSet(m_query.keySql(KeyBlock), RecordSetType::Snapshot,
                                               {{QStringLiteral("after"), Value(after)}});
        const int count = block->recordCount();
        for (int row = 0; row < count; ++row) {
            // Column 0 is the rowid, and the sort values follow in columns 1 to sortCount.
            after = block->valueAt(row, 0).toInt64();
            keys.rowids.append(after);
            keys.offsets.append(keys.bytes.size());
            for (int i = 0; i < sortCount; ++i)
                encodeStored(block->valueAt(row, i + 1), m_query.sortDescending(i), keys.bytes);
        }
        // A short block is the last one; a table of exactly 5000 rows costs one more, empty, read.
        if (count < KeyBlock)
            break;
    }
    keys.offsets.append(keys.bytes.size());
}

QVector<int> ReportData::sortedOrder(const Keys &keys) const
{
    QVector<int> order(keys.rowids.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys.key(a).compare(keys.key(b));
        // Equal keys are ordered by rowid, so the order is total and repeats from run to run.
        return c != 0 ? c < 0 : keys.rowids[a] < keys.rowids[b];
    });
    return order;
}

QVector<Value> ReportData::sumsFrom(const QVector<Value> &row, int firstSum) const
{
    // There is one slot per report column; columns without totals keep a default Value.
    QVector<Value> sums(m_definition.columns.size());
    const QVector<int> &totalColumns = m_query.totalColumns();
    for (int i = 0; i < totalColumns.size(); ++i) {
        const Value &sum = row.value(firstSum + i);
        // A null or empty sum counts as 0. Sums arrive as integer units, and a Money column wraps
        // them back into Money.
        const qint64 units = sum.isNull() || sum.isEmpty() ? 0 : sum.toInt64();
        const int column = totalColumns[i];
        if (m_query.columnKinds()[column] == ColumnKind::Money)
            sums[column] = Value(Money::fromUnits(units));
        else
            sums[column] = Value(units);
    }
    return sums;
}

void ReportData::readAggregates(QVector<Group> &fromSql)
{
    const auto rs = m_db->openRecordSet(m_query.aggregateSql(), RecordSetType::Snapshot);
    const QVector<QVector<Value>> rows = rs->getRows();
    // A grouped row is value, count, sums…; an ungrouped row is count, sums….
    const int firstSum = grouped() ? 2 : 1;
    // The totals start as zeros of each total column's kind, built from an empty row.
    m_totals = sumsFrom({}, firstSum);
    for (const QVector<Value> &row : rows) {
        Group g;
        g.value = grouped() ? row.value(0) : Value();
        g.rowCount = int(row.value(firstSum - 1).toInt64());
        g.sums = sumsFrom(row, firstSum);
        for (int c = 0; c < m_totals.size(); ++c) {
            // Only Money and Integer sums are added; any other kind leaves its total as it was.
            if (g.sums[c].kind() == Value::Kind::Money)
                m_totals[c] = Value(m_totals[c].toMoney() + g.sums[c].toMoney());
            else if (g.sums[c].kind() == Value::Kind::Integer)
                m_totals[c] = Value(m_totals[c].toInt64() + g.sums[c].toInt64());
        }
        fromSql.append(g);
    }
}

// The groups as the ordered rows give them, each with the sums the
// aggregate statement gave for its value.
void ReportData::buildGroups(const Keys &keys, const QVector<int> &order, const QVector<Group> &fromSql)
{
    if (!grouped())
        return;
    QVector<QByteArray> sqlKeys;
    for (const Group &g : fromSql) {
        QByteArray key;
        // Aggregate values are encoded like a key so that they can be compared byte for byte with
        // each row's group key.
        encodeStored(g.value, false, key);
        sqlKeys.append(key);
    }
    QByteArrayView current;
    for (int row = 0; row < order.size(); ++row) {
        const QByteArrayView groupKey = keys.groupKey(order[row]);
        // The rows are in key order, so equal group keys are adjacent and a new group starts
        // wherever the key changes. The isEmpty test catches the first row, while current is still
        // empty.
        if (m_groups.isEmpty() || groupKey != current) {
            current = groupKey;
            Group g;
            g.firstRow = row;
            g.sums = sumsFrom({}, 0);
            for (int i = 0; i < sqlKeys.size(); ++i) {
                // Matching is done on encoded bytes, so group values are compared the same way the
                // sort compared them.
                if (groupKey == QByteArrayView(sqlKeys[i])) {
                    g.value = fromSql[i].value;
                    g.sums = fromSql[i].sums;
                }
            }
            if (g.value.isEmpty())
                g.value = Value::null(); // a value first stored after the sums were read
            m_groups.append(g);
        }
        ++m_groups.last().rowCount;
    }
}

int ReportData::groupOfRow(int row) const
{
    // This finds the last group whose firstRow is not after row. With groups starting at 0, 4 and
    // 9, row 6 gives group 1 and row 9 gives group 2. A row before the first group, or a report
    // with no groups, gives 0.
    const auto it = std::upper_bound(m_groups.cbegin(), m_groups.cend(), row,
                                     [](int r, const Group &g) { return r < g.firstRow; });
    return it == m_groups.cbegin() ? 0 : int(it - m_groups.cbegin()) - 1;
}

QVector<QVector<Value>> ReportData::rows(int first, int count) const
{
    QVector<QVector<Value>> result;
    // The range is clipped to the existing rows, and a negative first is treated as 0.
    const int end = qMin(first + count, rowCount());
    const int columns = int(m_definition.columns.size());
    for (int start = qMax(0, first); start < end; start += RowBlock) {
        const int n = qMin(RowBlock, end - start);
        Parameters parameters;
        for (int i = 0; i < n; ++i)
            parameters.emplace_back(QString::number(i + 1), Value(m_rowids[start + i]));
        const auto rs = m_db->openRecordSet(m_query.rowsSql(n), RecordSetType::Snapshot, parameters);
        // Results are looked up by rowid rather than by position, so the report order comes from
        // m_rowids and not from the statement.
        QHash<qint64, int> byRowid;
        for (int r = 0; r < rs->recordCount(); ++r)
            byRowid.insert(rs->valueAt(r, 0).toInt64(), r);
        for (int i = 0; i < n; ++i) {
            // A rowid with no result row yields a row of nulls, so the rows after it keep their
            // positions.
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
    // A value with no text is labelled "(none)", so a group heading is never blank.
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

QString ReportData::cellText(const Value &value, int column) const
{
    return ReportText::cell(value, m_definition.columns.at(column).format);
}

} // namespace gavelry
