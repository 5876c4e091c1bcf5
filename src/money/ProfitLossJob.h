#pragma once

#include "ProfitLoss.h"

#include "core/errors/RuntimeError.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace gavelry {

// Works out profit and loss on a thread of its own, with a connection of
// its own to the database file (opened once, on the first request, with the
// folder's password), so that a window asking for figures never waits for
// them and never shares the program's connection with a read under way.
//
// A newer request supersedes an older one: the older one's reading stops
// at its next check and its figures are never delivered. Results and
// failures come back as signals on the thread that owns the job, and only
// for the latest request. Destroying the job stops the work and waits for
// the thread, so a window may close in the middle of a computation.
class ProfitLossJob : public QObject
{
    Q_OBJECT
public:
    ProfitLossJob(QString databasePath, QString password, QObject *parent = nullptr);
    ~ProfitLossJob() override;

    // Computes the period [from, to); returns the request's number.
    int request(const QDate &from, const QDate &to);
    // The latest request is not answered yet.
    bool busy() const { return m_answered < m_requested; }

    // For tests: runs on every job's worker before each computation (to
    // hold it while a window is looked at); none to stop.
    static void setBeforeComputeForTests(std::function<void()> hook);

Q_SIGNALS:
    void computed(int request, const gavelry::ProfitLoss &figures);
    void failed(int request, const gavelry::RuntimeError &error);

private:
    struct Request
    {
        int number = 0;
        QDate from;
        QDate to;
    };

    void run();
    bool current(int number);
    void deliver(int number, std::function<void()> emitIt);

    const QString m_path;
    const QString m_password;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_pending; // guarded by m_mutex
    int m_latest = 0;                 // guarded by m_mutex
    bool m_stopping = false;          // guarded by m_mutex
    int m_requested = 0; // owner thread only
    int m_answered = 0;  // owner thread only
    std::thread m_thread;
};

} // namespace gavelry
