/*
 * Searches the kept statements from the newest back, so the one given last for a text is reused
 * first, and drops the oldest once more than Capacity are kept.
 */
#include "StatementCache_p.h"

namespace gavelry::sqlite {

std::unique_ptr<Statement> StatementCache::take(sqlite3 *db, const QString &sql)
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->sql == sql) {
            std::unique_ptr<Statement> statement = std::move(it->statement);
            // std::next(it).base() is the forward iterator to the same entry the reverse iterator
            // points at.
            m_entries.erase(std::next(it).base());
            return statement;
        }
    }
    return std::make_unique<Statement>(db, sql);
}

void StatementCache::give(const QString &sql, std::unique_ptr<Statement> statement)
{
    statement->reset();
    statement->clearBindings();
    m_entries.push_back({sql, std::move(statement)});
    if (m_entries.size() > Capacity)
        m_entries.erase(m_entries.begin());
}

void StatementCache::clear()
{
    m_entries.clear();
}

} // namespace gavelry::sqlite
