#include "Transaction.h"
#include "Database.h"
#include "Database_p.h"

namespace gavelry {

Transaction::Transaction(std::shared_ptr<Database> database)
    : m_database(std::move(database))
{
    m_database->execute(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (!m_finished)
        rollback();
}

void Transaction::commit()
{
    m_database->execute(QStringLiteral("COMMIT"));
    m_finished = true;
}

void Transaction::rollback() noexcept
{
    m_finished = true;
    sqlite3 *db = m_database->d_func()->db;
    // SQLite ends a transaction by itself after some failures (a full disk,
    // an I/O error); rolling back then would only fail.
    if (!db || sqlite3_get_autocommit(db))
        return;
    try {
        m_database->execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // Runs during unwinding: a second failure must not end the program,
        // and the first one is the one the caller reports.
    }
}

} // namespace gavelry
