#include "BackupJob.h"
#include "BackupStore.h"
#include "Platform.h"
#include "RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace gavelry::BackupJob {

namespace {

// Longest wait for the background copy to take its lock: its connection's
// key derivation, on a machine that is very busy.
constexpr int LockWaitMs = 5000;

struct Running
{
    std::unique_ptr<QThread> thread;
    // Released once when the copy holds its lock or the backup has ended.
    QSemaphore copying;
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

// Empty when the backup was made (or was not needed).
FailureMessage takeBackup(const QString &databaseFile, const QString &password, const QDateTime &now, int keep,
                   const std::atomic_bool &cancel, const std::function<void()> &copying = {})
{
    BackupStore store(databaseFile);
    try {
        store.take(password, now, keep, cancel, copying);
        return {};
    } catch (const RuntimeError &error) {
        return failureText(databaseFile, store.folder(), error);
    }
}

void tell(const FailureMessage &failure)
{
    showMessage(failure.text, MsgIcon::Exclamation, MsgButtons::Ok, nullptr, QString(), failure.details);
}

} // namespace

void start(const QString &databaseFile, const QString &password, const QDateTime &now, int keep)
{
    Running &state = running();
    wait();
    state.cancel = false;
    state.copying.acquire(state.copying.available());
    const int generation = state.generation;
    state.thread.reset(QThread::create([=, &state] {
        auto released = std::make_shared<std::once_flag>();
        const auto release = [released, &state] { std::call_once(*released, [&state] { state.copying.release(); }); };
        const FailureMessage failure = takeBackup(databaseFile, password, now, keep, state.cancel, release);
        release();
        if (failure.text.isEmpty() || state.cancel)
            return;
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

void runNow(const QString &databaseFile, const QString &password, const QDateTime &now, int keep)
{
    wait();
    const std::atomic_bool never{false};
    const FailureMessage failure = takeBackup(databaseFile, password, now, keep, never);
    if (!failure.text.isEmpty())
        tell(failure);
}

void waitUntilCopying()
{
    Running &state = running();
    if (state.thread && state.copying.tryAcquire(1, LockWaitMs))
        state.copying.release();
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
