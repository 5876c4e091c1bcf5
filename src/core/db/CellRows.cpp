/*
 * Keeps a statement's cells as 16-byte tagged records: texts are copied into one shared block, and
 * date-times in the stored form become a Julian day plus milliseconds. value() builds a Value from
 * a record only when asked. appendRow() picks the compact form for each column and otherwise
 * converts the value and hands it to appendValue(), which keeps numbers compact and puts anything
 * else in m_others by index. clear() keeps the memory for the next page.
 */
#include "CellRows_p.h"
#include "SqliteStatement_p.h"
#include "core/values/DateText.h"

#include <cstring>
#include <limits>

namespace gavelry::sqlite {

Value CellRows::value(qsizetype index) const
{
    const Cell &cell = m_cells[size_t(index)];
    switch (cell.tag) {
    case Tag::Null: return Value::null();
    case Tag::Bool: return Value(cell.number != 0);
    case Tag::Integer: return Value(cell.number);
    case Tag::Double: return Value(cell.real);
    case Tag::Money: return Value(Money::fromUnits(cell.number));
    case Tag::Text: return Value::storedText(m_block, cell.number, cell.extra);
    case Tag::WallClock:
        // The Julian day and the milliseconds in extra rebuild the date and time that parseStored
        // gave; 43,200,000 ms, for example, is noon.
        return Value::localDateTime(QDate::fromJulianDay(cell.number), QTime::fromMSecsSinceStartOfDay(int(cell.extra)));
    case Tag::Other: break;
    }
    // Only Other reaches here; its number indexes m_others.
    return m_others[cell.number];
}

void CellRows::appendRow(const Statement &statement, int firstColumn, const QVector<Column> &columns, bool storesUtf8)
{
    for (int c = 0; c < columns.size(); ++c) {
        const ColumnKind kind = columns[c].kind;
        const int i = firstColumn + c;
        if (keepsStoredText(kind)) {
            // With a UTF-8 file the stored bytes are taken as they are; otherwise text() supplies
            // them.
            const auto bytes = storesUtf8 ? statement.storedUtf8(i) : statement.text(i);
            // No text, or a full block, falls through to valueFromStorage() below.
            if (bytes && appendText(*bytes))
                continue;
        } else if (kind == ColumnKind::DateTime) {
            // The form the program stores; any other goes the long way.
            if (const auto bytes = statement.text(i)) {
                if (const auto d = DateText::parseStored(bytes->data(), bytes->size())) {
                    // The milliseconds go in extra and the Julian day in number, where value()
                    // reads them back.
                    append(Tag::WallClock, quint32(d->second.msecsSinceStartOfDay())).number = d->first.toJulianDay();
                    continue;
                }
            }
        }
        // Every other case is converted as a single read would convert it, so value() later gives
        // the same Value.
        appendValue(valueFromStorage(statement.value(i), kind));
    }
}

void CellRows::appendNulls(qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        append(Tag::Null);
}

void CellRows::clear()
{
    m_cells.clear();
    m_others.clear();
    // When no Value given out shares the block, it is truncated and reused; otherwise those Values
    // keep the old block, and a new one reserved to the same size takes its place.
    if (m_block.use_count() == 1) {
        m_block->resize(0); // keeps its capacity
    } else {
        const qsizetype bytes = m_block->size();
        m_block = std::make_shared<QByteArray>();
        m_block->reserve(bytes);
    }
}

void CellRows::reserve(qsizetype cells, qsizetype textBytes)
{
    m_cells.reserve(size_t(cells));
    m_block->reserve(textBytes);
}

CellRows::Cell &CellRows::append(Tag tag, quint32 extra)
{
    Cell &cell = m_cells.emplace_back();
    cell.tag = tag;
    cell.extra = extra;
    cell.number = 0;
    return cell;
}

// False when the block is full: a text value holds its place in 32 bits,
// so texts beyond 4 GB keep strings of their own.
bool CellRows::appendText(QByteArrayView bytes)
{
    const qsizetype offset = m_block->size();
    // An offset of 4,294,967,000 plus a 1,000-byte text passes the 32-bit limit, so that text is
    // refused.
    if (offset + bytes.size() > std::numeric_limits<quint32>::max())
        return false;
    m_block->resize(offset + bytes.size());
    // An empty text still gets a cell, with size 0 at the current offset; the copy is skipped
    // because its data pointer may be null.
    if (!bytes.isEmpty())
        std::memcpy(m_block->data() + offset, bytes.data(), size_t(bytes.size()));
    append(Tag::Text, quint32(bytes.size())).number = offset;
    return true;
}

void CellRows::appendValue(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null: append(Tag::Null); return;
    case Value::Kind::Bool: append(Tag::Bool).number = value.toBool() ? 1 : 0; return;
    case Value::Kind::Integer: append(Tag::Integer).number = value.toInt64(); return;
    case Value::Kind::Double: append(Tag::Double).real = value.toDouble(); return;
    case Value::Kind::Money: append(Tag::Money).number = value.toMoney().units(); return;
    default:
        // The index is read before the append, so it is the position the value lands at.
        append(Tag::Other).number = m_others.size();
        m_others.append(value);
    }
}

} // namespace gavelry::sqlite
