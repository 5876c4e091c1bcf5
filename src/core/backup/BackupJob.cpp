/*
 * Runs database backups through BackupStore in two ways. start uses one low-priority background
 * thread whose failure is shown later on the main thread. runBeforeUpgrade runs on the caller's
 * thread and asks the user whether to retry or to go on without a backup. All runs share one
 * process-wide Running, which holds the thread, the cancel flag handed to BackupStore::take and a
 * generation counter. Both entry points first wait for the previous background run, and
 * cancelAndWait sets the flag and raises the generation before that wait.
 */
#include "BackupJob.h"
#include "BackupStore.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

namespace gavelry::BackupJob {

namespace {

// Holds the one background backup thread, and the flag take polls to stop early.
struct Running
{
    std::unique_ptr<QThread> thread;
    std::atomic_bool cancel{false};
    // Raised by cancelAndWait, so a message posted by an earlier run is
    // dropped.
    std::atomic_int generation{0};

    // A process that ends while a backup runs stops it first.
    ~Running()
    {
        // The flag is set before the join so that take can stop early instead of finishing the
        // copy.
        cancel = true;
        if (thread)
            thread->wait();
    }
};

// A function-local static, made on first use; its destructor runs at process exit.
Running &running()
{
    static Running state;
    return state;
}

// What went wrong; nothing when the backup was made (or was not needed).
std::optional<RuntimeError> takeBackup(const QString &databaseFile, const QString &password, const QDateTime &now,
                                       int keep, const std::atomic_bool &cancel)
{
    // Only RuntimeError becomes a return value; any other exception passes on to the caller.
    try {
        BackupStore(databaseFile).take(password, now, keep, cancel);
        return {};
    } catch (const RuntimeError &error) {
        return error;
    }
}

void tell(const FailureMessage &failure)
{
    showMessage(failure.text, MsgIcon::Exclamation, MsgButtons::Ok, nullptr, QString(), failure.details);
}

// True only when the user answers Yes.
bool askYes(const QString &text, const QString &details = {})
{
    return showMessage(text, MsgIcon::Exclamation, MsgButtons::YesNo, nullptr, QString(), details) ==
           MsgAnswer::Yes;
}

// The question keeps to the reason's first line: an integrity check's
// output can run to pages, and goes behind "Show Details...".
bool askRetryBeforeUpgrade(const RuntimeError &error)
{
    // The text before the first newline; the whole description goes to the details only when it
    // has more lines.
    const QString reason = error.description.section(u'\n', 0, 0);
    return askYes(QStringLiteral("Gavelry has to update your database, but could not back it up first: %1\n"
                                 "Make room on the disk or make the folder writable and choose Yes to try again, "
                                 "or No to go on without a backup.")
                      .arg(reason),
                  reason == error.description ? QString() : error.description);
}

QString upgradeWithoutBackupText()
{
    return QStringLiteral("Update your database without a backup? If the update fails, the database as it was "
                          "before cannot be restored.\n"
                          "Choose No to close Gavelry; your database has not been changed.");
}

} // namespace

void start(const QString &databaseFile, const QString &password, const QDateTime &now, int keep)
{
    Running &state = running();
    // Joins any earlier thread before the flag is reset and the thread replaced, so a reset never
    // reaches a run still in progress.
    wait();
    state.cancel = false;
    // Copied now and compared later on the main thread, after any cancelAndWait in between.
    const int generation = state.generation;
    state.thread.reset(QThread::create([=, &state] {
        const std::optional<RuntimeError> error = takeBackup(databaseFile, password, now, keep, state.cancel);
        // A cancelled run stays silent even when it failed.
        if (!error || state.cancel)
            return;
        const FailureMessage failure = failureText(databaseFile, BackupStore(databaseFile).folder(), *error);
        // Queued to the application object, so the message box opens on the main thread's event
        // loop, not on the backup thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [failure, generation, &state] {
                // For example, a run started at generation 0 whose failure is queued after
                // cancelAndWait made it 1 is dropped, since 0 differs from 1.
                if (generation == state.generation)
                    tell(failure);
            },
            Qt::QueuedConnection);
    }));
    state.thread->setObjectName(QStringLiteral("backup"));
    state.thread->start(QThread::LowPriority);
}

// Loops while the user chooses to retry. It is true after a backup or when he agrees to update
// without one, and false when he declines that too.
bool runBeforeUpgrade(const QString &databaseFile, const QString &password, const QDateTime &now, int keep)
{
    wait();
    // Never set, so this backup always runs to its end.
    const std::atomic_bool never{false};
    for (;;) {
        const std::optional<RuntimeError> error = takeBackup(databaseFile, password, now, keep, never);
        if (!error)
            return true;
        if (!askRetryBeforeUpgrade(*error))
            return askYes(upgradeWithoutBackupText());
    }
}

// True from start until the thread finishes; false once wait has released it.
bool isRunning()
{
    const Running &state = running();
    return state.thread && !state.thread->isFinished();
}

void wait()
{
    Running &state = running();
    if (state.thread) {
        // The QThread is deleted only after its run has returned.
        state.thread->wait();
        state.thread.reset();
    }
}

void cancelAndWait()
{
    Running &state = running();
    state.cancel = true;
    // Raised before the join, so a message the ending run has already queued finds a newer
    // generation and is dropped.
    ++state.generation;
    wait();
}

// A damaged or unreadable copy names the database file and puts the error behind the details. Any
// other failure names the backup folder and shows the reason in the text itself.
FailureMessage failureText(const QString &databaseFile, const QString &folder, const RuntimeError &error)
{
    // A copy that does not check out (or open) is a copy of a damaged file:
    // that is the user's news, and Restore Backup is his way out.
    if (error.code == ErrorCode::DatabaseDamaged || error.code == ErrorCode::NotADatabase)
        return {QStringLiteral("Your database '%1' is damaged, so Gavelry could not make its backup of it.\n"
                               "To go back to one of your backups, choose File > Restore Backup...")
                    .arg(QDir::toNativeSeparators(databaseFile)),
                error.description};
    return {QStringLiteral("Gavelry could not make its backup of your auctions in '%1'.\n\n%2\n\n"
                           "Your database has not been changed. Make room on the disk or make the folder "
                           "writable; the next start tries again.")
                .arg(QDir::toNativeSeparators(folder), error.description),
            {}};
}

} // namespace gavelry::BackupJob
