#include "ProfitLossJob.h"

#include "core/db/Database.h"

#include <QMetaObject>

namespace gavelry {

ProfitLossJob::ProfitLossJob(QString databasePath, QString password, QObject *parent)
    : QObject(parent)
    , m_path(std::move(databasePath))
    , m_password(std::move(password))
{
    m_thread = std::thread([this] { run(); });
}

ProfitLossJob::~ProfitLossJob()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

int ProfitLossJob::request(const QDate &from, const QDate &to)
{
    const int number = ++m_requested;
    {
        const std::lock_guard lock(m_mutex);
        m_pending = Request{number, from, to};
        m_latest = number;
    }
    m_wake.notify_all();
    return number;
}

namespace {

std::mutex testHookMutex;
std::function<void()> &testHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> beforeComputeHook()
{
    const std::lock_guard lock(testHookMutex);
    return testHook();
}

} // namespace

void ProfitLossJob::setBeforeComputeForTests(std::function<void()> hook)
{
    const std::lock_guard lock(testHookMutex);
    testHook() = std::move(hook);
}

// True while `number` is still the request to answer.
bool ProfitLossJob::current(int number)
{
    const std::lock_guard lock(m_mutex);
    return !m_stopping && m_latest == number;
}

// Hands a result to the owner's thread; it is dropped there when a newer
// request came in meanwhile, and with the job when the job goes first.
void ProfitLossJob::deliver(int number, std::function<void()> emitIt)
{
    QMetaObject::invokeMethod(
        this,
        [this, number, emitIt = std::move(emitIt)] {
            if (number != m_requested)
                return;
            m_answered = number;
            emitIt();
        },
        Qt::QueuedConnection);
}

void ProfitLossJob::run()
{
    std::shared_ptr<Database> database;
    for (;;) {
        Request next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_pending; });
            if (m_stopping)
                break;
            next = *m_pending;
            m_pending.reset();
        }
        if (const auto hook = beforeComputeHook())
            hook();
        if (!current(next.number))
            continue;
        try {
            if (!database) {
                Database::OpenOptions options;
                options.readOnly = true;
                options.password = m_password;
                database = Database::open(m_path, options);
                // A year's rows lie all over the file in close-date order: with
                // the default cache each page would be read and decrypted
                // again for nearly every row. The connection is this job's own.
                database->execute(QStringLiteral("PRAGMA cache_size = -65536"));
            }
            ProfitLoss figures = ProfitLoss::compute(*database, next.from, next.to,
                                                     [&] { return current(next.number); });
            if (current(next.number))
                deliver(next.number, [this, number = next.number, figures = std::move(figures)] {
                    Q_EMIT computed(number, figures);
                });
        } catch (const RuntimeError &e) {
            if (current(next.number))
                deliver(next.number, [this, number = next.number, e] { Q_EMIT failed(number, e); });
        }
    }
    // The connection is closed on the thread that used it.
    database.reset();
}

} // namespace gavelry
