#pragma once

#include "BackupStore.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/HoldStill.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QThread;

namespace gavelry {

class Database;

// Puts a backup in the place of the open database (File > "Restore
// Backup...").
//
// The long part runs on a thread of its own, with connections of its own:
// the backup is copied beside the database and checked, then the database
// as it stands is kept (BackupStore::keepBeforeRestore). The program's own
// connection is not touched meanwhile. Then, on the thread that started
// the job, the checked copy takes the database's place in one rename and
// the connection is opened on it again (DatabaseBackup::replaceWithStaged):
// the file is the old one or the backup's, never a mixture, also when the
// program is killed half-way. From start() to finished() the program is
// held still (HoldStill), so no timer or grid uses the connection while
// the file under it changes.
class RestoreJob : public QObject
{
    Q_OBJECT
public:
    enum class Step { CopyingBackup, KeepingCurrent, Replacing };

    RestoreJob(std::shared_ptr<Database> live, const QString &backup, const QString &password, const QDateTime &now,
               QObject *parent = nullptr);
    // A job still on its thread is cancelled and waited for.
    ~RestoreJob() override;

    void start();
    // Stops the job before the file is replaced; it then ends unchanged.
    void cancel();
    bool isRunning() const { return m_hold.has_value(); }

    // Once finished: whether the backup is in place; otherwise the step
    // that failed and why (a cancelled job has no error).
    bool restored() const { return m_restored; }
    bool cancelled() const { return !m_restored && !m_error; }
    Step failedStep() const { return m_step; }
    const std::optional<RuntimeError> &error() const { return m_error; }
    // Whether the file was replaced although a later step failed.
    bool replaced() const { return m_replaced; }
    const BackupStore::KeptCopy &kept() const { return m_kept; }

Q_SIGNALS:
    // The long part has begun a step (told on the starting thread).
    void stepChanged(RestoreJob::Step step);
    void finished();

private:
    void work();
    void replace();
    void fail(Step step, const RuntimeError &error);
    void finish();
    void tellStep(Step step);

    std::shared_ptr<Database> m_live;
    QString m_databaseFile;
    QString m_backup;
    QString m_password;
    QDateTime m_now;
    std::atomic_bool m_cancel{false};
    std::unique_ptr<QThread> m_thread;
    std::optional<HoldStill::Scope> m_hold;

    // Written by the worker before it posts replace() or fail(), read after.
    QString m_staged;
    BackupStore::KeptCopy m_kept;
    Step m_step = Step::CopyingBackup;
    std::optional<RuntimeError> m_error;
    bool m_restored = false;
    bool m_replaced = false;
};

} // namespace gavelry
