#pragma once

#include "SqliteStatement_p.h"

#include <QString>

#include <memory>
#include <vector>

namespace gavelry::sqlite {

// Prepared statements kept for SQL that runs again and again with other
// values: a list reads its rows a page at a time and a report in blocks of
// a few hundred rowids, every page or block by the same text, and preparing
// that text costs more than running it. A statement is taken out while it
// runs, so a second use of the same text meanwhile prepares its own; it
// comes back reset, holding no read lock and no values. The oldest one kept
// is finalized first.
class StatementCache
{
public:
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
    // Room for the page texts of the main window's four lists (a whole page
    // and a list's last one each) beside the snapshots run meanwhile.
    static constexpr size_t Capacity = 16;
    std::vector<Entry> m_entries; // the one given last at the end
};

} // namespace gavelry::sqlite
