#pragma once

#include "core/db/Parameters.h"

#include <QByteArray>
#include <QString>

namespace gavelry {
class Database;
}

namespace gavelry::test {

// Inserts one row into `table` with the given columns, every value bound.
void insertRow(Database &db, const QString &table, const Parameters &columns);

// For a test that runs once per case folder (an expected-output file and
// its inputs in each): adds the column "folder" and a row per subfolder of
// `casesFolder`, named after it. A row that can only fail stands for a
// missing or empty folder, so no case is skipped unseen.
void addCaseFolderRows(const QString &casesFolder);

// A file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// reportError's general message: the application title, " Error # ", the
// code, ":" and the description (empty: the part every such message starts
// with).
QString reportedError(int code, const QString &description = QString());

} // namespace gavelry::test
