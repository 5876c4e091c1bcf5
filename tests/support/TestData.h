#pragma once

#include "core/db/Parameters.h"

#include <QString>

namespace gavelry {
class Database;
}

namespace gavelry::test {

// Inserts one row into `table` with the given columns, every value bound.
void insertRow(Database &db, const QString &table, const Parameters &columns);

// reportError's general message: the application title, " Error # ", the
// code, ":" and the description (empty: the part every such message starts
// with).
QString reportedError(int code, const QString &description = QString());

} // namespace gavelry::test
