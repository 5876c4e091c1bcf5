#pragma once

#include "Database.h"
#include "SqliteStatement_p.h"
#include "StatementCache_p.h"

#include <QHash>

namespace gavelry {

struct Database::Private
{
    sqlite3 *db = nullptr;
    QString path;
    QHash<QString, QVector<Column>> columnsByTable; // key: lower-case name
    sqlite::StatementCache statements;
};

} // namespace gavelry
