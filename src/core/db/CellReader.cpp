/*
 * Fills a caller's cell vector row by row. For a text it appends an empty Value and notes the
 * cell's index with the text's offset and size in the block. finish() then gives the shared block
 * to each noted cell, after which the block pointer is moved out, so all rows are appended before
 * finish().
 */
#include "CellReader_p.h"

#include <limits>

namespace gavelry::sqlite {

CellReader::CellReader(QVector<Value> &cells, const QVector<Column> &columns, qsizetype textBytes)
    : m_cells(cells)
    , m_columns(columns)
    , m_block(std::make_shared<QByteArray>())
{
    m_block->reserve(textBytes);
}

void CellReader::appendRow(const Statement &statement, int firstColumn)
{
    for (int c = 0; c < m_columns.size(); ++c) {
        const ColumnKind kind = m_columns[c].kind;
        if (keepsStoredText(kind)) {
            // (A block holds up to 4 GB; texts beyond that keep strings of
            // their own.)
            const auto bytes = statement.text(firstColumn + c);
            // When text() gives nothing, or the text would take the block past the 32-bit limit,
            // the column falls through to statement.value(), which builds a Value of its own.
            if (bytes && m_block->size() + bytes->size() <= std::numeric_limits<quint32>::max()) {
                m_texts.append({m_cells.size(), m_block->size(), bytes->size()});
                m_block->append(*bytes);
                m_cells.append(Value());
                continue;
            }
        }
        m_cells.append(statement.value(firstColumn + c, kind));
    }
}

qsizetype CellReader::finish()
{
    const qsizetype size = m_block->size();
    // Moved into a pointer to const, so the texts given out cannot change the block.
    const std::shared_ptr<const QByteArray> block = std::move(m_block);
    for (const PendingText &text : m_texts)
        m_cells[text.cell] = Value::storedText(block, text.offset, text.size);
    m_texts.clear();
    return size;
}

} // namespace gavelry::sqlite
