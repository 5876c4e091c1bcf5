#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace gavelry {

class Database;

// Copies of a whole database file, taken and put back through the engine.
// Every function opens connections of its own, so a snapshot may run on a
// worker thread while the program keeps its own connection.
namespace DatabaseBackup {

// What a snapshot copied: the source file's size and modification time as
// they were while it was read.
struct SourceState
{
    qint64 bytes = 0;
    QDateTime modified;
};

// Writes the file's bytes, still encrypted, to `target`: one consistent
// state of the file, never a half-written one, while the program and others
// go on writing to it. The bytes are read in slices of a megabyte, each
// under a short read transaction of a connection of its own, and written
// out after it has ended: a writer waits for one slice at most. A commit by
// another connection between two slices starts the copy again from the
// first byte, so the copy is the state after the last commit before it
// ended. A set `cancel` stops between slices; the target is then removed
// and 75 raised. `progress` is told the bytes copied of the state being
// copied after every slice, while no lock is held.
SourceState snapshot(const QString &databaseFile, const QString &password, const QString &target,
                     const std::atomic_bool &cancel,
                     const std::function<void(qint64 done, qint64 total)> &progress = {});

// Opens a copy with the password and runs the engine's integrity check
// (every page read and authenticated, every b-tree's structure checked).
// Returns the number of rows of each of `tables`. Raises 3343 when the
// password does not open it (or its first page is damaged) and 3049 when
// the check finds damage or is cancelled.
QHash<QString, qint64> verify(const QString &file, const QString &password, const QStringList &tables,
                              const std::atomic_bool *cancel = nullptr);

// A restore in two steps: the long one, which may run on a worker thread
// (it opens connections of its own and never touches the live one), and
// the short one on the live connection's thread. The file is replaced in
// one rename, so that it is the old file or the backup's, never a mixture,
// whenever the program stops; nothing of the old file is read, so a
// damaged one is replaced as well as a sound one.

// Copies `backup` beside the database (restoreStagingFile) and checks the
// copy as verify() does: what takes the database's place is whole and
// opens with the password. A backup that opens only with the former
// template password (taken before the folder was moved off it) is rekeyed
// to the password in its copy. Raises as verify() and snapshot() do;
// nothing is left behind then. Returns the copy's path.
QString stageRestore(const QString &databaseFile, const QString &backup, const QString &password,
                     const std::atomic_bool &cancel);
QString restoreStagingFile(const QString &databaseFile);

// Puts the staged copy in the live database's place and opens the live
// connection on it again. First waits (the busy timeout) for other
// programs' transactions on the file to end; raises 3260 when they do not,
// or when the live connection is itself in the middle of something. Once
// the staged copy is gone from its place, the file has been replaced, even
// if a later step raised.
void replaceWithStaged(Database &live, const QString &staged, const QString &password);

} // namespace DatabaseBackup
} // namespace gavelry
