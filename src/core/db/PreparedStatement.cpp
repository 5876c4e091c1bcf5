/*
 * Runs one prepared action statement on its database's connection. Each run steps it to the end
 * and then resets it, keeping the bound values, so it can run again.
 */
#include "PreparedStatement.h"
#include "Database_p.h"

namespace gavelry {

PreparedStatement::PreparedStatement(std::shared_ptr<Database> database, const QString &sql)
    : m_database(std::move(database))
    , m_statement(std::make_unique<sqlite::Statement>(m_database->d_func()->db, sql))
{
}

PreparedStatement::~PreparedStatement() = default;

void PreparedStatement::bind(int position, const Value &value)
{
    m_statement->bindAt(position, value);
}

int PreparedStatement::execute()
{
    try {
        while (m_statement->step()) {
        }
    } catch (...) {
        // Reset on failure as well, so a failed run leaves no statement mid-step and the next
        // execute starts from the top.
        m_statement->reset();
        throw;
    }
    m_statement->reset();
    return sqlite3_changes(m_database->d_func()->db);
}

} // namespace gavelry
