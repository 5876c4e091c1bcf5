#pragma once

#include "core/values/Value.h"

#include <QString>

#include <memory>

namespace gavelry {

class Database;
namespace sqlite {
class Statement;
}

// One action statement prepared once and run again and again with other
// values bound by position (1 for the first '?'): a bulk insert then costs
// no parsing and no parameter lookup per row. Runs on the connection it
// was made on; the database must outlive it.
class PreparedStatement
{
public:
    PreparedStatement(std::shared_ptr<Database> database, const QString &sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    void bind(int position, const Value &value);
    // Runs the statement with the values bound and keeps them; returns the
    // rows it changed.
    int execute();

private:
    std::shared_ptr<Database> m_database;
    std::unique_ptr<sqlite::Statement> m_statement;
};

} // namespace gavelry
