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

// Empty when the backup was made (or was not needed).
QString takeBackup(const QString &databaseFile, const QString &password, const QDateTime &now, int keep,
                   const std::atomic_bool &cancel)
{
    BackupStore store(databaseFile);
    try {
        store.take(password, now, keep, cancel);
        return {};
    } catch (const RuntimeError &error) {
        return failureText(store.folder(), error.description);
    }
}

void tell(const QString &text)
{
    showMessage(text, MsgIcon::Exclamation);
}

} // namespace

void start(const QString &databaseFile, const QString &password, const QDateTime &now, int keep)
{
    Running &state = running();
    wait();
    state.cancel = false;
    const int generation = state.generation;
    state.thread.reset(QThread::create([=, &state] {
        const QString failure = takeBackup(databaseFile, password, now, keep, state.cancel);
        if (failure.isEmpty() || state.cancel)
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
    const QString failure = takeBackup(databaseFile, password, now, keep, never);
    if (!failure.isEmpty())
        tell(failure);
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
