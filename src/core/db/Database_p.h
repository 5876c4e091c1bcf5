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
    // How it was opened, for a reopen.
    bool readOnly = false;
    bool exclusive = false;
    // Whether the file keeps its texts in UTF-8: then a read can take them as
    // stored. Read when a file is opened; a file this program creates keeps
    // SQLite's default, UTF-8 (it never asks for another encoding).
    bool storesUtf8 = true;
    // Counts the connections made to the file: a change stamp taken before
    // a reopen never equals one taken after it.
    int connections = 0;
    QHash<QString, QVector<Column>> columnsByTable; // key: lower-case name
    sqlite::StatementCache statements;
};

} // namespace gavelry
