#include "DatabaseBackup.h"
#include "Database.h"
#include "Database_p.h"
#include "SqlText.h"
#include "core/platform/FileWriter.h"
#include "core/settings/DatabaseKey.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace gavelry::DatabaseBackup {

namespace {

// What a snapshot reads while it holds the file against writers: a writer
// waits at most this long, a few milliseconds even from a cold disk.
constexpr qint64 SliceBytes = 1 << 20;
// How long a snapshot sleeps between two tries for a lock a writer holds.
constexpr int SnapshotBusySleepMs = 5;
// Virtual machine steps between two looks at a cancel flag.
constexpr int CheckProgressSteps = 100000;

int cancelled(void *flag)
{
    return static_cast<std::atomic_bool *>(flag)->load() ? 1 : 0;
}

std::shared_ptr<Database> openForReading(const QString &file, const QString &password)
{
    Database::OpenOptions options;
    options.readOnly = true;
    options.password = password;
    return Database::open(file, options);
}

int waitUnlessCancelled(void *flag, int)
{
    if (static_cast<std::atomic_bool *>(flag)->load())
        return 0;
    sqlite3_sleep(SnapshotBusySleepMs);
    return 1;
}

sqlite3_file *engineFile(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    const int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK || !file || !file->pMethods)
        sqlite::fail(db, rc == SQLITE_OK ? SQLITE_ERROR : rc);
    return file;
}

// A read transaction of a snapshot's connection, ended when it goes out of
// scope: while it lasts no writer can commit, so what it reads of the file
// is one committed state. The file's data version changes whenever another
// connection, in this process or another, has committed since the
// connection's last transaction.
class ReadLock
{
public:
    explicit ReadLock(sqlite3 *db)
        : m_db(db)
    {
        if (const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            sqlite::fail(db, rc);
        auto rollback = qScopeGuard([db] { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); });
        // The statement takes the read lock, held until the rollback.
        sqlite::Statement dataVersion(db, QStringLiteral("PRAGMA data_version"));
        dataVersion.step();
        version = dataVersion.int64(0);
        m_file = engineFile(db);
        rollback.dismiss();
    }
    ~ReadLock() { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }
    ReadLock(const ReadLock &) = delete;
    ReadLock &operator=(const ReadLock &) = delete;

    SourceState sourceState(const QString &databaseFile) const
    {
        sqlite3_int64 size = 0;
        if (const int rc = m_file->pMethods->xFileSize(m_file, &size); rc != SQLITE_OK)
            sqlite::fail(m_db, rc);
        return {size, QFileInfo(databaseFile).lastModified()};
    }

    // The file's bytes, read through the engine's own file handle: a second
    // descriptor on the file would drop the process's locks when closed.
    void read(char *data, int length, qint64 offset) const
    {
        if (const int rc = m_file->pMethods->xRead(m_file, data, length, offset); rc != SQLITE_OK)
            sqlite::fail(m_db, rc);
    }

    qint64 version = 0;

private:
    sqlite3 *m_db;
    sqlite3_file *m_file = nullptr;
};

void writeAll(QFile &out, const char *data, qint64 size)
{
    if (out.write(data, size) != size)
        raiseFileAccess(out.fileName(), out.errorString());
}

// The copy is only worth keeping once it is on the disk.
void syncToDisk(QFile &out)
{
    if (!out.flush() || ::fsync(out.handle()) != 0)
        raiseFileAccess(out.fileName(), out.errorString());
}

} // namespace

SourceState snapshot(const QString &databaseFile, const QString &password, const QString &target,
                     const std::atomic_bool &cancel, const std::function<void(qint64 done, qint64 total)> &progress)
{
    const auto source = openForReading(databaseFile, password);
    sqlite3 *db = source->d_func()->db;
    // A writer may hold the file for as long as it needs: the copy waits
    // for it, unless it is cancelled meanwhile.
    sqlite3_busy_handler(db, &waitUnlessCancelled, const_cast<std::atomic_bool *>(&cancel));

    // Owner-only, as the database: the copy opens with the same password.
    QFile out;
    openNewOwnerOnly(out, target);
    auto removePartial = qScopeGuard([&out] { out.remove(); });
    SourceState state;
    qint64 version = -1;
    qint64 offset = 0;
    QByteArray slice(int(SliceBytes), Qt::Uninitialized);
    do {
        if (cancel.load())
            raiseFileAccess(target, QStringLiteral("the backup was cancelled"));
        int length = 0;
        {
            const ReadLock lock(db);
            // Another connection committed since the last slice (or this is
            // the first one): the copy starts again from this state.
            if (lock.version != version) {
                version = lock.version;
                state = lock.sourceState(databaseFile);
                offset = 0;
                if (!out.resize(0) || !out.seek(0))
                    raiseFileAccess(target, out.errorString());
            }
            length = int(qMin<qint64>(SliceBytes, state.bytes - offset));
            lock.read(slice.data(), length, offset);
        }
        writeAll(out, slice.constData(), length);
        offset += length;
        if (progress)
            progress(offset, state.bytes);
    } while (offset < state.bytes);
    syncToDisk(out);
    out.close();
    removePartial.dismiss();
    return state;
}

QHash<QString, qint64> verify(const QString &file, const QString &password, const QStringList &tables,
                              const std::atomic_bool *cancel)
{
    std::shared_ptr<Database> copy;
    QStringList problems;
    try {
        copy = openForReading(file, password);
        // Checking a large file takes a while: a cancel interrupts it.
        if (cancel)
            sqlite3_progress_handler(copy->d_func()->db, CheckProgressSteps, &cancelled,
                                     const_cast<std::atomic_bool *>(cancel));
        // quick_check reads every page (each one authenticated by the cipher)
        // and checks every b-tree's structure; the full check's comparison of
        // each index with its table costs over ten times as much on a large file
        // and could only find what the source file already had.
        sqlite::Statement check(copy->d_func()->db, QStringLiteral("PRAGMA quick_check"));
        while (check.step())
            problems << check.value(0).toText();
    } catch (const RuntimeError &error) {
        // A key that does not open the first page cannot tell a wrong
        // password from a damaged page: that stays 3343.
        if (error.code == ErrorCode::NotADatabase)
            throw;
        problems = {error.description};
    }
    if (problems != QStringList{QStringLiteral("ok")})
        raise(ErrorCode::DatabaseDamaged,
              QStringLiteral("The file '%1' is damaged (%2).").arg(file, problems.mid(0, 3).join(QStringLiteral("; "))));

    QHash<QString, qint64> rows;
    for (const QString &table : tables) {
        sqlite::Statement count(copy->d_func()->db, QStringLiteral("SELECT count(*) FROM %1").arg(SqlText::quoteName(table)));
        count.step();
        rows.insert(table, count.int64(0));
    }
    return rows;
}

QString restoreStagingFile(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".restoring");
}

QString stageRestore(const QString &databaseFile, const QString &backup, const QString &password,
                     const std::atomic_bool &cancel)
{
    const QString staged = restoreStagingFile(databaseFile);
    auto removeStaged = qScopeGuard([&staged] { QFile::remove(staged); });
    try {
        snapshot(backup, password, staged, cancel);
    } catch (const RuntimeError &error) {
        // A backup taken before the folder was moved off the former
        // template password: its copy takes the folder's password.
        const QString former = DatabaseKey::formerTemplatePassword();
        if (error.code != ErrorCode::NotADatabase || password == former)
            throw;
        snapshot(backup, former, staged, cancel);
        DatabaseKey::rekey(staged, former, password);
    }
    verify(staged, password, {}, &cancel);
    removeStaged.dismiss();
    return staged;
}

void replaceWithStaged(Database &live, const QString &staged, const QString &password)
{
    sqlite3 *db = live.d_func()->db;
    if (!live.isIdle())
        raise(ErrorCode::Locked, QStringLiteral("The database '%1' is in use.").arg(live.path()));
    // The exclusive lock waits for other programs' transactions to end (a
    // journal one of them left is rolled back into the old file, never
    // played into the new one). A file whose first page is damaged cannot
    // be locked through the engine: it is replaced all the same.
    const int lock = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if ((lock & 0xff) == SQLITE_BUSY || (lock & 0xff) == SQLITE_LOCKED)
        sqlite::fail(db, lock);
    const auto unlock = [db] {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    };

    const QString target = live.path();
    QFile::setPermissions(staged, QFile::permissions(target));
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        unlock();
        raiseFileAccess(target, reason);
    }
    // The rename is only lasting once the folder is on the disk.
    if (const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    unlock();
    live.reopen(password);
}

} // namespace gavelry::DatabaseBackup
