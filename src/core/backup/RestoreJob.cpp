/*
 * Runs a restore in three steps. The worker thread stages the backup and keeps the current file,
 * then posts replace() or fail() back to the job's own thread, where the rename happens and
 * finish() ends the job. m_hold is set in start() and reset only in finish(), so isRunning(), and
 * with it every stepChanged signal, covers exactly that span.
 */
#include "RestoreJob.h"
#include "core/db/Database.h"
#include "core/db/DatabaseBackup.h"

#include <QFile>
#include <QThread>

namespace gavelry {

RestoreJob::RestoreJob(std::shared_ptr<Database> live, const QString &backup, const QString &password,
                       const QDateTime &now, QObject *parent)
    : QObject(parent)
    , m_live(std::move(live))
    , m_databaseFile(m_live->path())
    , m_backup(backup)
    , m_password(password)
    , m_now(now)
{
}

RestoreJob::~RestoreJob()
{
    // Set before waiting, so a copy or check still running stops early instead of running to its
    // end.
    m_cancel = true;
    if (m_thread)
        m_thread->wait();
    if (!m_staged.isEmpty())
        QFile::remove(m_staged);
}

void RestoreJob::start()
{
    if (isRunning())
        return;
    m_hold.emplace();
    m_thread.reset(QThread::create([this] { work(); }));
    m_thread->setObjectName(QStringLiteral("restore"));
    m_thread->start();
}

void RestoreJob::cancel()
{
    m_cancel = true;
}

// On the worker thread: the results go back through queued calls, which
// run once this thread has left them alone.
void RestoreJob::work()
{
    // Queued on this object, so each call runs on the thread the job lives in, in the order it was
    // posted.
    const auto post = [this](auto call) { QMetaObject::invokeMethod(this, call, Qt::QueuedConnection); };
    Step step = Step::CopyingBackup;
    try {
        post([this] { tellStep(Step::CopyingBackup); });
        m_staged = DatabaseBackup::stageRestore(m_databaseFile, m_backup, m_password, m_cancel);
        step = Step::KeepingCurrent;
        post([this] { tellStep(Step::KeepingCurrent); });
        m_kept = BackupStore(m_databaseFile).keepBeforeRestore(m_password, m_now, m_cancel);
    } catch (const RuntimeError &error) {
        post([this, step, error] { fail(step, error); });
        return;
    }
    post([this] { replace(); });
}

void RestoreJob::tellStep(Step step)
{
    if (isRunning())
        Q_EMIT stepChanged(step);
}

void RestoreJob::replace()
{
    // The worker has posted its last call, so this only joins a thread that is ending; after it,
    // m_staged and m_kept are settled.
    m_thread->wait();
    // A cancel after the copy still leaves the file untouched; cancelled() then reads true, since
    // neither m_restored nor m_error is set.
    if (m_cancel) {
        finish();
        return;
    }
    m_step = Step::Replacing;
    try {
        DatabaseBackup::replaceWithStaged(*m_live, m_staged, m_password);
        m_restored = true;
    } catch (const RuntimeError &error) {
        m_error = error;
    }
    // Checked apart from success: once the staged file has been renamed away, the database was
    // replaced even when reopening it raised.
    m_replaced = !QFile::exists(m_staged);
    finish();
}

void RestoreJob::fail(Step step, const RuntimeError &error)
{
    m_thread->wait();
    m_step = step;
    // A cancelled copy or check raises too; that is no failure to tell.
    if (!m_cancel)
        m_error = error;
    finish();
}

void RestoreJob::finish()
{
    // A staged copy that never took the database's place is deleted; once renamed in, its path
    // names the database itself.
    if (!m_staged.isEmpty() && !m_replaced)
        QFile::remove(m_staged);
    m_staged.clear();
    m_hold.reset();
    Q_EMIT finished();
}

} // namespace gavelry
