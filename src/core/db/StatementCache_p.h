#pragma once

#include "SqliteStatement_p.h"

#include <QString>

#include <memory>
#include <vector>

namespace gavelry::sqlite {

// Prepared statements kept for SQL that runs again and again with other
// values: a report reads its rows in blocks of a few hundred rowids, every
// block by the same text, and preparing that text costs more than running
// it. A statement is taken out while it runs, so a second use of the same
// text meanwhile prepares its own; it comes back reset, holding no read
// lock and no values. The oldest one kept is finalized first.
class StatementCache
{
public:
    explicit StatementCache(int capacity = 8)
        : m_capacity(capacity)
    {
    }

    // The statement kept for sql, or a newly prepared one.
    std::unique_ptr<Statement> take(sqlite3 *db, const QString &sql);
    // Keeps a statement that was taken for sql.
    void give(const QString &sql, std::unique_ptr<Statement> statement);
    // Finalizes every statement kept: before the connection closes.
    void clear();

private:
    struct Entry
    {
        QString sql;
        std::unique_ptr<Statement> statement;
    };
    std::vector<Entry> m_entries; // the one given last at the end
    size_t m_capacity;
};

} // namespace gavelry::sqlite
