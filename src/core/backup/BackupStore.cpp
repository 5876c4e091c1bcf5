/*
 * Keeps a folder of verified copies of one database file. take() lists what is there and skips the
 * copy when the newest backup's recorded source size and modification time still match the file.
 * Otherwise it writes a numbered copy under a ".part" name, verifies it, writes its facts file
 * beside it, renames it into place and then prunes. list() rebuilds every entry from the folder
 * and those facts files alone, so the folder is the only state the methods share.
 * keepBeforeRestore() reuses take() and falls back to a plain copy when the file is too damaged to
 * verify.
 */
#include "BackupStore.h"
#include "core/db/DatabaseBackup.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/platform/UserSettings.h"
#include "core/settings/AppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <algorithm>

namespace gavelry {

namespace {

// The key in the user's "Options" settings that holds how many backups to keep.
const QString BackupCountKey = QStringLiteral("BackupCount");
// Upper bound for the kept count: keepCount() rejects stored values outside 1..99, and
// setKeepCount() clamps to that range, so asking to keep 500 saves 99.
constexpr int MaxKeep = 99;

// The facts file shares the backup's folder and complete base name: "/d/shop-x.mdb" gives
// "/d/shop-x.ini", since completeBaseName drops only the last suffix.
QString factsFileOf(const QString &backup)
{
    const QFileInfo info(backup);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ini"));
}

// The keys match what list() reads back: "taken" and "sequence" in [General] come back as plain
// keys, and the [source] and [rows] keys come back as "source/…" and "rows/…".
void writeFacts(const QString &backup, const QDateTime &taken, qint64 sequence,
                const DatabaseBackup::SourceState &source, const QHash<QString, qint64> &rows)
{
    // Written as QSettings reads it, but owner-only and never through a
    // link (QSettings would follow one, with the umask's permissions).
    QString text = QStringLiteral("[General]\ntaken=%1\nsequence=%2\n\n[source]\nbytes=%3\nmodified=%4\n\n[rows]\n")
                       .arg(taken.toString(Qt::ISODateWithMs))
                       .arg(sequence)
                       .arg(source.bytes)
                       .arg(source.modified.toMSecsSinceEpoch());
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        text += QStringLiteral("%1=%2\n").arg(it.key()).arg(it.value());
    writeWholeFile(factsFileOf(backup), text.toUtf8(), OwnerReadWrite);
}

} // namespace

// Everything is derived from the absolute path: a database at "/d/shop.mdb" keeps its backups in
// "/d/backups", with names that begin "shop-".
BackupStore::BackupStore(const QString &databaseFile)
    : m_databaseFile(QFileInfo(databaseFile).absoluteFilePath())
    , m_folder(QFileInfo(m_databaseFile).dir().filePath(QStringLiteral("backups")))
    , m_baseName(QFileInfo(databaseFile).completeBaseName())
{
}

QString BackupStore::folder() const
{
    return m_folder;
}

// Both verify() and list() go by these names, so a table added here shows its counts only for
// backups verified after it was added.
QStringList BackupStore::countedTables()
{
    return {QStringLiteral("buying"), QStringLiteral("selling"), QStringLiteral("Contacts")};
}

// A missing or non-numeric setting fails toInt and leaves ok false, so DefaultKeep is returned; so
// is any number outside 1..MaxKeep, such as 0.
int BackupStore::keepCount()
{
    bool ok = false;
    const int count = UserSettings::get(executableName(), QStringLiteral("Options"), BackupCountKey).toInt(&ok);
    return ok && count >= 1 && count <= MaxKeep ? count : DefaultKeep;
}

void BackupStore::setKeepCount(int count)
{
    UserSettings::save(executableName(), QStringLiteral("Options"), BackupCountKey,
                       QString::number(std::clamp(count, 1, MaxKeep)));
}

QString BackupStore::take(const QString &password, const QDateTime &now, int keep, const std::atomic_bool &cancel,
                          const std::function<void(qint64 done, qint64 total)> &progress)
{
    // The folder is made on every call, so a folder removed since the last backup is created again
    // before list() reads it.
    makeOwnerOnlyFolder(m_folder);
    const QList<BackupEntry> backups = list();
    if (unchanged(backups))
        return {};
    // The wall clock may stand behind the newest backup's time (set back,
    // the repeated hour of a change to winter time): the number does not.
    const qint64 sequence = backups.isEmpty() ? 1 : backups.first().sequence + 1;

    // newFileName() skips names already used by a backup or a partial copy, so this never lands on
    // an existing file.
    const QString backup = QDir(m_folder).filePath(newFileName(now));
    const QString partial = backup + QStringLiteral(".part");
    // Until dismissed, a raise from the copy, the check, the facts or the rename removes the
    // partial copy and the facts file, so a failed backup leaves nothing that list() or the next
    // take() would see.
    auto removeLeftovers = qScopeGuard([&] {
        QFile::remove(partial);
        QFile::remove(factsFileOf(backup));
    });
    // The source's size and modification time as snapshot() reports them are what gets recorded,
    // and what unchanged() later compares the file with.
    const DatabaseBackup::SourceState source = DatabaseBackup::snapshot(m_databaseFile, password, partial, cancel, progress);
    const QHash<QString, qint64> rows = DatabaseBackup::verify(partial, password, countedTables(), &cancel);
    writeFacts(backup, now, sequence, source, rows);
    // The rename comes last: only a verified copy whose facts file already stands beside it ever
    // carries a name that list() matches.
    if (!QFile::rename(partial, backup))
        raiseFileAccess(backup, QStringLiteral("the verified copy cannot be given its name"));
    removeLeftovers.dismiss();

    // keep 0 skips pruning; otherwise passing the new backup as spare keeps it whatever its place
    // in the list.
    if (keep > 0)
        prune(keep, backup);
    return backup;
}

QList<BackupEntry> BackupStore::list() const
{
    QList<BackupEntry> entries;
    // Only "<base>-*.mdb" matches, so ".part" copies and "Damaged-" copies, whose names start with
    // that prefix, are left out.
    const QFileInfoList files = QDir(m_folder).entryInfoList({m_baseName + QStringLiteral("-*.mdb")}, QDir::Files);
    for (const QFileInfo &info : files) {
        BackupEntry entry;
        entry.file = info.absoluteFilePath();
        entry.bytes = info.size();
        const QSettings facts(factsFileOf(entry.file), QSettings::IniFormat);
        entry.taken = QDateTime::fromString(facts.value(QStringLiteral("taken")).toString(), Qt::ISODateWithMs);
        // Without a facts file the time read is invalid, so the file's modification time is used;
        // sequence then reads 0, which sorts the backup after every numbered one.
        if (!entry.taken.isValid())
            entry.taken = info.lastModified();
        entry.sequence = facts.value(QStringLiteral("sequence"), 0).toLongLong();
        entry.sourceBytes = facts.value(QStringLiteral("source/bytes"), -1).toLongLong();
        entry.sourceModified = facts.value(QStringLiteral("source/modified"), -1).toLongLong();
        for (const QString &table : countedTables()) {
            bool ok = false;
            const qint64 rows = facts.value(QStringLiteral("rows/") + table).toLongLong(&ok);
            // Only values that parse as numbers are recorded, so a missing key leaves the table
            // out of rows rather than showing 0.
            if (ok)
                entry.rows.insert(table, rows);
        }
        entries << entry;
    }
    // Among backups taken before they were numbered, two taken within one
    // second differ by a "-n" suffix: the longer name is the later one.
    std::sort(entries.begin(), entries.end(), [](const BackupEntry &a, const BackupEntry &b) {
        if (a.sequence != b.sequence)
            return a.sequence > b.sequence;
        if (a.taken != b.taken)
            return a.taken > b.taken;
        // Plain name order would put "-9.mdb" after "-10.mdb"; comparing lengths first puts the
        // two-digit suffix, the later backup, ahead.
        if (a.file.size() != b.file.size())
            return a.file.size() > b.file.size();
        return a.file > b.file;
    });
    return entries;
}

BackupStore::KeptCopy BackupStore::keepBeforeRestore(const QString &password, const QDateTime &now,
                                                     const std::atomic_bool &cancel)
{
    try {
        // keep 0: nothing is pruned while the current file is being kept.
        const QString taken = take(password, now, 0, cancel);
        if (!taken.isEmpty())
            return {taken, false};
        const QList<BackupEntry> backups = list();
        // An empty result from take() means the newest listed backup already is the file's copy,
        // so that one is reported.
        return {backups.isEmpty() ? QString() : backups.first().file, false};
    } catch (const RuntimeError &error) {
        const bool damaged = error.code == ErrorCode::DatabaseDamaged || error.code == ErrorCode::NotADatabase;
        // Any other error, or a damaged-file error raised while cancel is set, reaches the caller
        // unchanged.
        if (!damaged || cancel.load())
            throw;
    }
    // The "Damaged-" prefix keeps this copy out of list()'s "<base>-*" pattern and out of
    // prune()'s ".part" pattern; it gets no verification and no facts file, since the file could
    // not pass one.
    const QString copy = QDir(m_folder).filePath(newFileName(now, QStringLiteral("Damaged-")));
    DatabaseBackup::snapshot(m_databaseFile, password, copy, cancel);
    return {copy, true};
}

void BackupStore::prune(int keep, const QString &spare) const
{
    const QList<BackupEntry> entries = list();
    // list() is newest first, so the entries from index keep on are the oldest: with keep 10 and
    // 12 backups, entries 10 and 11 go, with their facts files, unless one is spare.
    for (qsizetype i = keep; i < entries.size(); ++i) {
        if (entries[i].file == spare)
            continue;
        QFile::remove(entries[i].file);
        QFile::remove(factsFileOf(entries[i].file));
    }
    const QDir dir(m_folder);
    // Partial copies left by an interrupted take() are cleared here; take() renames its own copy
    // before it prunes.
    for (const QString &partial : dir.entryList({m_baseName + QStringLiteral("-*.part")}, QDir::Files))
        QFile::remove(dir.filePath(partial));
}

QString BackupStore::newFileName(const QDateTime &now, const QString &prefix) const
{
    const QString stem = prefix + m_baseName + u'-' + now.toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    const QDir dir(m_folder);
    QString name = stem + QStringLiteral(".mdb");
    // Two backups in one second, or a clock set back to a time taken before.
    for (int n = 2; dir.exists(name) || dir.exists(name + QStringLiteral(".part")); ++n)
        name = stem + u'-' + QString::number(n) + QStringLiteral(".mdb");
    return name;
}

// The newest backup already is a copy of the file as it stands.
bool BackupStore::unchanged(const QList<BackupEntry> &backups) const
{
    if (backups.isEmpty())
        return false;
    const QFileInfo current(m_databaseFile);
    // Milliseconds are compared, as writeFacts stored them; a newest backup without facts holds -1
    // for its size, which no real file size matches.
    return backups.first().sourceBytes == current.size()
           && backups.first().sourceModified == current.lastModified().toMSecsSinceEpoch();
}

} // namespace gavelry
