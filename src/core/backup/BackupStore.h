#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace gavelry {

// One verified backup in the backups folder.
struct BackupEntry
{
    QString file;
    // The local time it was taken, as the user reads it; the clock may have
    // been wrong or set back since, so backups are ordered by `sequence`.
    QDateTime taken;
    // Its place in the order the backups were taken: 1 for the first, one
    // more than the newest for every later one; 0 for a backup taken before
    // they were numbered.
    qint64 sequence = 0;
    qint64 bytes = 0;
    // Rows of each counted table when the copy was verified; empty when
    // its facts file is missing.
    QHash<QString, qint64> rows;
    // The database file's size and modification time (ms since the epoch)
    // when it was copied; -1 when unknown.
    qint64 sourceBytes = -1;
    qint64 sourceModified = -1;
};

// The backups of one database: dated, verified copies of the encrypted file
// in a folder of their own ("backups" beside the database), the newest
// ones kept.
//
// A copy is written as "<name>.part", opened with the password and checked
// for integrity, and only then given its final name with its facts file
// beside it ("<name>.ini": when it was taken, its rows, the source file's
// state). So every "Biddery-*.mdb" in the folder is a verified copy, and a
// copy interrupted by a crash or a full disk is never taken for one.
class BackupStore
{
public:
    static constexpr int DefaultKeep = 10;

    explicit BackupStore(const QString &databaseFile);
    QString folder() const;

    // The tables whose rows a backup's list shows.
    static QStringList countedTables();
    // How many backups to keep: the user's preference, DefaultKeep unless set.
    static int keepCount();
    static void setKeepCount(int count);

    // Takes, verifies and records a backup, then keeps the newest `keep`
    // (0: prunes nothing), the one just taken always among them; `now`
    // names it. Returns its path; empty when the file has not
    // changed since the newest backup, which then already is its copy.
    // Raises a RuntimeError naming the folder when the copy cannot be made.
    // The program may write meanwhile (see DatabaseBackup::snapshot):
    // `progress` is told the bytes copied as the copy goes on.
    QString take(const QString &password, const QDateTime &now, int keep, const std::atomic_bool &cancel,
                 const std::function<void(qint64 done, qint64 total)> &progress = {});
    // The verified backups, newest first: by sequence, those taken before
    // backups were numbered last, by the time they were taken.
    QList<BackupEntry> list() const;

    // What a restore kept of the database before replacing it.
    struct KeptCopy
    {
        QString file;         // empty when no backup was needed and none is listed
        bool damaged = false; // a copy of a damaged file, not a backup
    };
    // Keeps the database as it stands before a restore replaces it: a
    // verified backup (none when the newest one already is its copy). A
    // file too damaged for its copy to check out is what a restore is for,
    // so it does not stop one: it is copied as it is, to
    // "Damaged-<name>-<when>.mdb", which the list of backups leaves out and
    // pruning leaves alone. Raises what the copy raises otherwise.
    KeptCopy keepBeforeRestore(const QString &password, const QDateTime &now, const std::atomic_bool &cancel);
    // Deletes all but the newest `keep` backups and `spare`, and left-over
    // partial copies.
    void prune(int keep, const QString &spare = {}) const;

private:
    QString newFileName(const QDateTime &now, const QString &prefix = {}) const;
    bool unchanged(const QList<BackupEntry> &backups) const;

    QString m_databaseFile;
    QString m_folder;
    QString m_baseName;
};

} // namespace gavelry
