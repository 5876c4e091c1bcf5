#pragma once

#include "ImportPlan.h"

#include <QByteArrayView>

#include <functional>
#include <memory>

namespace gavelry {

class Database;

// Reads a CSV file into buying, selling or Contacts: every row is checked
// before anything is written, then the accepted ones are written in one
// transaction, all or nothing. Synchronous: ImportJob runs it on a thread
// of its own with a connection of its own.
class Importer
{
public:
    // Told how far the work has come (characters of the text read, of
    // all); false to stop it.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // The rows a preview shows.
    static constexpr int PreviewRows = 20;

    // Detects what the plan leaves open (encoding, delimiter), guesses the
    // column of each heading and the formats from all of each column's
    // values.
    static ImportPreview preview(QByteArrayView bytes, const ImportPlan &plan, const QVector<Column> &columns,
                                 const Progress &progress = {});

    // Checks every row and, with `write`, writes the accepted ones in one
    // transaction; cancelled (nothing written) when `progress` says stop.
    // Raises 380 when the plan's mapping cannot be imported, and the
    // engine's errors (the transaction is rolled back then).
    static ImportResult run(const std::shared_ptr<Database> &database, QByteArrayView bytes, const ImportPlan &plan,
                            bool write, const Progress &progress = {});

    // A connection of its own to the database file for an import: keyed
    // with the password, waiting a while for another writer rather than
    // failing, and with a page cache large enough to hold the table's
    // indexes while many rows go into them.
    static std::shared_ptr<Database> openConnection(const QString &path, const QString &password, bool write);

    // The refused rows as a CSV file: the file's own columns and a
    // "Reason" column.
    static QByteArray refusedFile(const ImportResult &result);

    // For tests: runs before each row is written, with the number of the
    // row (0 for the first); none to stop.
    static void setBeforeRowForTests(std::function<void(qint64 row)> hook);
};

} // namespace gavelry
