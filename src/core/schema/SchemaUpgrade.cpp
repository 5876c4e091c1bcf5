#include "SchemaUpgrade.h"
#include "core/db/Database.h"
#include "core/db/Database_p.h"
#include "core/db/Transaction.h"
#include "core/errors/RuntimeError.h"

#include <QDir>

namespace gavelry::SchemaUpgrade {

namespace {

// Version 2: the sign-in to the outgoing mail server. Mail providers accept
// only authenticated, encrypted SMTP today.
void addSmtpAccount(Database &database)
{
    database.executeScript(QStringLiteral(
        "ALTER TABLE userinfo ADD COLUMN [SMTPUser] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [SMTPPassword] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [SMTPSecurity] TEXT NOT NULL DEFAULT 'none'"
        " CONSTRAINT [SMTPSecurity unknown] CHECK ([SMTPSecurity] IN ('none', 'STARTTLS', 'SSL/TLS'));\n"));
}

// Version 3: how the connection to the image host is protected. Plain FTP
// stays the default, so an upload that worked before works unchanged.
void addImageHostSecurity(Database &database)
{
    database.executeScript(QStringLiteral(
        "ALTER TABLE userinfo ADD COLUMN [ImageHostSecurity] TEXT NOT NULL DEFAULT 'none'"
        " CONSTRAINT [ImageHostSecurity unknown] CHECK ([ImageHostSecurity] IN ('none', 'explicit TLS'));\n"));
}

// Version 4: what the Items Bought and Items Sold reports read. The order
// they print in, their group first: a report reads its first page by a seek
// on it and the rest block by block from where the last block ended, instead
// of a pass over the whole table before anything is shown. And each group's
// summed columns: a group's sums are a read of this index alone, a small
// part of the table's size.
void addReportIndexes(Database &database)
{
    database.executeScript(QStringLiteral(
        "CREATE INDEX buying_status_close_id ON buying ([Status], [Close Date], [ID]);\n"
        "CREATE INDEX buying_status_totals ON buying ([Status], [bid], [Shipping Cost], [Quantity]);\n"
        "CREATE INDEX selling_auctioneer_close_id ON selling ([Auctioneer], [Close Date], [ID]);\n"
        "CREATE INDEX selling_auctioneer_totals ON selling ([Auctioneer], [Sold Price], [Shipping Cost]);\n"));
}

QString fileName(const Database &database)
{
    return QDir::toNativeSeparators(database.path());
}

void checkSteps(const std::vector<SchemaStep> &steps)
{
    int expected = BaseVersion + 1;
    for (const SchemaStep &step : steps) {
        if (step.version != expected++)
            raise(ErrorCode::EngineGeneric,
                  QStringLiteral("The schema upgrade steps are out of order at version %1.").arg(step.version));
    }
}

void refuseUnknownVersion(Database &database, int version, int newest)
{
    if (version > newest)
        raise(ErrorCode::NotADatabase,
              QStringLiteral("The database '%1' was made by a newer version of Gavelry (schema version %2; this "
                             "version knows up to %3). Open it with that newer version; the file has not been "
                             "changed.")
                  .arg(fileName(database))
                  .arg(version)
                  .arg(newest));
    if (version < BaseVersion)
        raise(ErrorCode::NotADatabase,
              QStringLiteral("The database '%1' carries no Gavelry schema version, so it cannot be brought up to "
                             "date; the file has not been changed.")
                  .arg(fileName(database)));
}

void refuseWriteProtected(Database &database, int version, int newest)
{
    raise(ErrorCode::CannotOpenFile,
          QStringLiteral("The database '%1' has to be brought up to date for this version of Gavelry (schema "
                         "version %2 to %3), but it is write-protected. Make the file writable and start Gavelry "
                         "again; the file has not been changed.")
              .arg(fileName(database))
              .arg(version)
              .arg(newest));
}

void runStep(const std::shared_ptr<Database> &database, const SchemaStep &step)
{
    Transaction transaction(database);
    // Another start-up may have run this step since the version was read:
    // the write lock is held now, so the version read here is settled.
    if (database->userVersion() >= step.version)
        return;
    step.apply(*database);
    database->execute(QStringLiteral("PRAGMA user_version = %1").arg(step.version));
    transaction.commit();
}

} // namespace

const std::vector<SchemaStep> &steps()
{
    static const std::vector<SchemaStep> all{
        {2, addSmtpAccount},
        {3, addImageHostSecurity},
        {4, addReportIndexes},
    };
    return all;
}

int newestVersion()
{
    return steps().empty() ? BaseVersion : steps().back().version;
}

void run(const std::shared_ptr<Database> &database)
{
    run(database, steps());
}

void run(const std::shared_ptr<Database> &database, const std::vector<SchemaStep> &steps)
{
    checkSteps(steps);
    const int newest = steps.empty() ? BaseVersion : steps.back().version;
    const int version = database->userVersion();
    refuseUnknownVersion(*database, version, newest);
    if (version == newest)
        return;
    if (database->isReadOnly())
        refuseWriteProtected(*database, version, newest);
    for (const SchemaStep &step : steps) {
        if (step.version <= version)
            continue;
        try {
            runStep(database, step);
        } catch (...) {
            // Columns read while the step ran are gone with its rollback.
            database->d_func()->columnsByTable.clear();
            throw;
        }
        database->d_func()->columnsByTable.clear();
    }
}

} // namespace gavelry::SchemaUpgrade
