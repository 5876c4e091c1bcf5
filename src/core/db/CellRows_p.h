#pragma once

#include "Column.h"

#include <QByteArray>
#include <QVector>

#include <memory>
#include <vector>

namespace gavelry::sqlite {

class Statement;

// Rows of cells as a statement gave them, a row after the other, kept
// compact until they are used. A page of a list holds hundreds of cells,
// and a Value for each, built when the page is read and freed when it
// leaves the cache, costs more than reading the row itself; most cells of a
// long list are read once, if at all.
//
// A cell is 16 bytes: a number, a date and time, or a text's place in one
// UTF-8 block that the cells' texts share. Anything else is kept as a Value
// of its own. value() gives a cell as the Value reading it at once would
// have given.
class CellRows
{
public:
    // Cells, not rows.
    qsizetype size() const { return qsizetype(m_cells.size()); }
    Value value(qsizetype cell) const;

    // The statement's current row, its columns from firstColumn on.
    // storesUtf8: the file keeps its texts in UTF-8, so they are taken as
    // stored.
    void appendRow(const Statement &statement, int firstColumn, const QVector<Column> &columns, bool storesUtf8);
    void appendNulls(qsizetype count);

    // Forgets the cells but keeps their memory for the next rows; the text
    // block too, unless a value taken from it still uses it.
    void clear();
    void reserve(qsizetype cells, qsizetype textBytes);
    qsizetype textBytes() const { return m_block->size(); }

private:
    enum class Tag : quint8 { Null, Bool, Integer, Double, Money, Text, WallClock, Other };
    struct Cell
    {
        Tag tag;
        quint32 extra; // a text's size; a time's milliseconds into its day
        union {
            qint64 number; // a text's offset; a date's Julian day; an Other's index
            double real;
        };
    };
    static_assert(sizeof(Cell) == 16);

    // A new cell of the tag, its number 0 for the caller to set.
    Cell &append(Tag tag, quint32 extra = 0);
    bool appendText(QByteArrayView bytes);
    void appendValue(const Value &value);

    std::vector<Cell> m_cells;
    // Shared with the text values given out; it only grows while rows are
    // read, and nothing is given out before they are.
    std::shared_ptr<QByteArray> m_block = std::make_shared<QByteArray>();
    QVector<Value> m_others;
};

} // namespace gavelry::sqlite
