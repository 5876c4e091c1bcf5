#include "BackupJob.h"
#include "BackupStore.h"
#include "Platform.h"
#include "RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <atomic>
#include <memory>

namespace gavelry::BackupJob {

namespace {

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
        cancel = true;
        if (thread)
            thread->wait();
    }
};

Running &running()
{
    static Running state;
    return state;
}

// What went wrong; empty when the backup was made (or was not needed).
QString takeBackup(const QString &databaseFile, const QString &password, const QDateTime &now, int keep,
                   const std::atomic_bool &cancel)
{
    try {
        BackupStore(databaseFile).take(password, now, keep, cancel);
        return {};
    } catch (const RuntimeError &error) {
        return error.description;
    }
}

void tell(const QString &text)
{
    showMessage(text, MsgIcon::Exclamation);
}

bool askYes(const QString &text)
{
    return showMessage(text, MsgIcon::Exclamation, MsgButtons::YesNo) == MsgAnswer::Yes;
}

QString retryBeforeUpgradeText(const QString &reason)
{
    return QStringLiteral("Gavelry has to update your database, but could not back it up first: %1\n"
                          "Make room on the disk or make the folder writable and choose Yes to try again, "
                          "or No to go on without a backup.")
        .arg(reason);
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
    wait();
    state.cancel = false;
    const int generation = state.generation;
    state.thread.reset(QThread::create([=, &state] {
        const QString reason = takeBackup(databaseFile, password, now, keep, state.cancel);
        if (reason.isEmpty() || state.cancel)
            return;
        const QString failure = failureText(BackupStore(databaseFile).folder(), reason);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [failure, generation, &state] {
                if (generation == state.generation)
                    tell(failure);
            },
            Qt::QueuedConnection);
    }));
    state.thread->setObjectName(QStringLiteral("backup"));
    state.thread->start(QThread::LowPriority);
}

bool runBeforeUpgrade(const QString &databaseFile, const QString &password, const QDateTime &now, int keep)
{
    wait();
    const std::atomic_bool never{false};
    for (;;) {
        const QString reason = takeBackup(databaseFile, password, now, keep, never);
        if (reason.isEmpty())
            return true;
        if (!askYes(retryBeforeUpgradeText(reason)))
            return askYes(upgradeWithoutBackupText());
    }
}

bool isRunning()
{
    const Running &state = running();
    return state.thread && !state.thread->isFinished();
}

void wait()
{
    Running &state = running();
    if (state.thread) {
        state.thread->wait();
        state.thread.reset();
    }
}

void cancelAndWait()
{
    Running &state = running();
    state.cancel = true;
    ++state.generation;
    wait();
}

QString failureText(const QString &folder, const QString &reason)
{
    return QStringLiteral("Gavelry could not make its backup of your auctions in '%1'.\n\n%2\n\n"
                          "Your database has not been changed. Make room on the disk or make the folder "
                          "writable; the next start tries again.")
        .arg(QDir::toNativeSeparators(folder), reason);
}

} // namespace gavelry::BackupJob
