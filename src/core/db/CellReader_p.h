#pragma once

#include "Column.h"
#include "SqliteStatement_p.h"

#include <QByteArray>
#include <QVarLengthArray>
#include <QVector>

#include <memory>

namespace gavelry::sqlite {

// Reads a statement's rows into one flat vector of cells, a row after the
// other. Texts stay UTF-8, in one block shared by the cells of the rows read
// together, until they are used: a string and a row of their own for every
// cell cost more than the read of the row itself.
class CellReader
{
public:
    // Appends to cells the columns' values; textBytes is the size the
    // texts are expected to take (the previous read's).
    CellReader(QVector<Value> &cells, const QVector<Column> &columns, qsizetype textBytes);
    CellReader(const CellReader &) = delete;
    CellReader &operator=(const CellReader &) = delete;

    // The statement's current row, its columns from firstColumn on.
    void appendRow(const Statement &statement, int firstColumn);
    // Gives the texts read to their cells; the size of their block.
    qsizetype finish();

private:
    struct PendingText
    {
        qsizetype cell;
        qsizetype offset;
        qsizetype size;
    };
    QVector<Value> &m_cells;
    const QVector<Column> &m_columns;
    std::shared_ptr<QByteArray> m_block;
    QVarLengthArray<PendingText, 512> m_texts;
};

} // namespace gavelry::sqlite
