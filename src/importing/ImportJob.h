#pragma once

#include "ImportPlan.h"
#include "Importer.h"

#include "core/errors/RuntimeError.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

namespace gavelry {

// Runs the reading, checking and writing of an import on a thread of its
// own, so that a large file never stops the window; the writing goes
// through a connection of the job's own to the database file, opened with
// the folder's password. One piece of work at a time: a new one cancels
// the one under way first. Results, progress and failures come back as
// signals on the thread that owns the job; a cancelled piece of work
// reports nothing but cancelled(). Destroying the job cancels and waits,
// so nothing is written after its window has gone.
class ImportJob : public QObject
{
    Q_OBJECT
public:
    ImportJob(QString databasePath, QString password, QObject *parent = nullptr);
    ~ImportJob() override;

    // Reads the file for the window: what was detected, the guessed
    // mapping and formats, the first rows. `columns` are the table's.
    void preview(QByteArray bytes, ImportPlan plan, QVector<Column> columns);
    // Checks every row without writing.
    void check(QByteArray bytes, ImportPlan plan);
    // Checks every row and writes the accepted ones, all or nothing.
    void import(QByteArray bytes, ImportPlan plan);
    // Stops the work under way; what it had written is rolled back.
    void cancel();
    bool busy() const { return m_busy; }

Q_SIGNALS:
    void progressed(int percent);
    void previewed(const gavelry::ImportPreview &preview);
    void checked(const gavelry::ImportResult &result);
    void imported(const gavelry::ImportResult &result);
    void failed(const gavelry::RuntimeError &error);
    void cancelled();

private:
    void start(std::function<void()> work);
    void run(QByteArray bytes, ImportPlan plan, bool write);
    Importer::Progress progressOf(int generation);
    void stop();
    // Hands a signal to the owner's thread, unless the work was cancelled
    // meanwhile.
    void deliver(int generation, std::function<void()> emitIt);
    bool wanted(int generation) const { return m_generation.load() == generation && !m_cancel.load(); }

    const QString m_path;
    const QString m_password;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_generation{0};
    bool m_busy = false; // owner thread only
};

} // namespace gavelry
