#pragma once

#include <memory>

namespace gavelry {

class Database;

// A scoped write transaction: begins when made, and unless commit() was
// called, rolls back when it goes out of scope, so that a failure thrown
// between the steps of a change leaves the file as it was.
//
// It begins IMMEDIATE: the write lock is taken at the start, so a busy file
// fails before anything has been changed rather than halfway through.
class Transaction
{
public:
    explicit Transaction(std::shared_ptr<Database> database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Makes the changes permanent. When the commit fails, the transaction is
    // still open and is rolled back on destruction.
    void commit();

private:
    void rollback() noexcept;

    std::shared_ptr<Database> m_database;
    bool m_finished = false;
};

} // namespace gavelry
