#pragma once

#include "core/db/Parameters.h"
#include "core/Value.h"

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

namespace gavelry::test {

// `rows` buying auctions ("B0000001", ...), each with its item, seller,
// bid and close date, inserted with bound values in one transaction: a
// file of many pages in a second or two.
void addBuyingRows(Database &db, int rows, const QString &item = QStringLiteral("Tin robot"));
// Every row of `table` of the database file, in rowid order, as one digest
// (its own connection, the test password): equal digests, equal rows.
QByteArray tableDigest(const QString &file, const QString &table);
// What PRAGMA integrity_check says of the file, its lines joined.
QString integrityCheck(const QString &file);
// Zeroes `bytes` bytes across the middle of a file, off the page
// boundaries, as a failing disk might: the pages hit no longer decrypt.
void zeroMiddle(const QString &path, int bytes = 2048);

} // namespace gavelry::test
