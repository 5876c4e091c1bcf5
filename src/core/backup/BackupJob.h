#pragma once

#include <QDateTime>
#include <QString>

#include "core/errors/RuntimeError.h"

namespace gavelry {

// The backup every start takes (see BackupStore). Copying a large file and
// checking it takes a while, so it runs on a thread of its own with its own
// connection while the window comes up and the user works: the copy holds
// the file only a moment at a time, so a save goes through at once (and the
// copy starts again after it). A failure is told in one message once the
// event loop runs, and the program carries on.
namespace BackupJob {

// Starts the backup of `databaseFile` in the background.
void start(const QString &databaseFile, const QString &password, const QDateTime &now, int keep);
// Takes it here and now: before a schema upgrade writes to the file. When
// the copy cannot be made the user chooses: try again (after making room),
// or go on without a copy once warned. False when he stops there: then
// nothing may write to the file.
bool runBeforeUpgrade(const QString &databaseFile, const QString &password, const QDateTime &now, int keep);
// Whether a background backup is still running.
bool isRunning();
// Waits for a running backup to end.
void wait();
// Stops a running backup (its partial copy is removed) and waits for it;
// a failure it had not yet told is not told any more.
void cancelAndWait();

// The one message a failed backup shows: a few lines, with what the engine
// said (an integrity check's output can run to pages) behind "Show
// Details...".
struct FailureMessage
{
    QString text;
    QString details;
};
FailureMessage failureText(const QString &databaseFile, const QString &folder, const RuntimeError &error);

} // namespace BackupJob
} // namespace gavelry
