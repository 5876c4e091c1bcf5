#pragma once

#include "core/db/Parameters.h"
#include "core/values/Value.h"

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

// Times at the turns of daylight saving time of a US and an EU zone, the
// hour a spring-forward skips and the one a fall-back repeats: adds the
// columns "zone" (a TZ value), "stored" (the database's form) and
// "general" (the general date form), and a row for each.
void addDaylightSavingRows();

// A file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// The local time zone (TZ) set to `zone` for the life of the object, the
// one before restored after it: the turns of daylight saving time of
// several zones in one test.
class LocalTimeZone
{
public:
    explicit LocalTimeZone(const QByteArray &zone);
    ~LocalTimeZone();
    LocalTimeZone(const LocalTimeZone &) = delete;
    LocalTimeZone &operator=(const LocalTimeZone &) = delete;

private:
    QByteArray m_before;
    bool m_wasSet;
};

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
// (its own connection, the test password unless another is given): equal
// digests, equal rows.
QByteArray tableDigest(const QString &file, const QString &table, const QString &password = {});
// What PRAGMA integrity_check says of the file, its lines joined.
QString integrityCheck(const QString &file, const QString &password = {});
// Zeroes `bytes` bytes across the middle of a file, off the page
// boundaries, as a failing disk might: the pages hit no longer decrypt.
void zeroMiddle(const QString &path, int bytes = 2048);

} // namespace gavelry::test
