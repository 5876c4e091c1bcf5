/*
 * Runs one piece of import work at a time on a worker thread and brings its outcome back through
 * queued calls. Each start bumps a generation counter, and the work keeps the number it was
 * started under. The worker, through wanted(), and the owner thread, in deliver(), compare that
 * number with the current one, so results of replaced or cancelled work are dropped. m_busy is set
 * by start() and cleared by a delivered result or by cancel().
 */
#include "ImportJob.h"
#include "Importer.h"

#include "core/db/Database.h"

#include <QMetaObject>

namespace gavelry {

ImportJob::ImportJob(QString databasePath, QString password, QObject *parent)
    : QObject(parent)
    , m_path(std::move(databasePath))
    , m_password(std::move(password))
{
}

ImportJob::~ImportJob()
{
    stop();
}

void ImportJob::stop()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
    // Lowered after the join so the next piece of work starts with the flag down; while it is
    // raised, wanted() is false for every generation.
    m_cancel = false;
}

void ImportJob::cancel()
{
    if (!m_busy)
        return;
    stop();
    m_busy = false;
    // Bumping the generation drops any result the worker queued before the join that has not yet
    // been delivered.
    ++m_generation;
    Q_EMIT cancelled();
}

void ImportJob::deliver(int generation, std::function<void()> emitIt)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, emitIt = std::move(emitIt)] {
            // Compared on the owner thread at delivery time, so a signal queued before a cancel or
            // a new start finds a newer generation and is discarded.
            if (generation != m_generation.load())
                return;
            emitIt();
        },
        Qt::QueuedConnection);
}

void ImportJob::start(std::function<void()> work)
{
    stop();
    ++m_generation;
    m_busy = true;
    m_thread = std::thread(std::move(work));
}

// Passes the work's progress on in whole percents, and tells it to stop
// once it is no longer wanted.
Importer::Progress ImportJob::progressOf(int generation)
{
    return [this, generation, shown = -1](qint64 done, qint64 total) mutable {
        // Emits only when the whole percent changes: 250 of 1000 gives 25, and a total of 0 counts
        // as 100. shown starts at -1, so the first call always emits.
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            deliver(generation, [this, percent] { Q_EMIT progressed(percent); });
        }
        return wanted(generation);
    };
}

void ImportJob::preview(QByteArray bytes, ImportPlan plan, QVector<Column> columns)
{
    // generation is read before start() runs and so equals the number start() then sets: with
    // m_generation at 3, the lambda holds 4 and start() makes it 4.
    start([this, generation = m_generation + 1, bytes = std::move(bytes), plan = std::move(plan),
           columns = std::move(columns)] {
        const Importer::Progress progress = progressOf(generation);
        ImportPreview preview = Importer::preview(bytes, plan, columns, progress);
        if (wanted(generation))
            deliver(generation, [this, preview = std::move(preview)] {
                m_busy = false;
                Q_EMIT previewed(preview);
            });
    });
}

void ImportJob::check(QByteArray bytes, ImportPlan plan)
{
    run(std::move(bytes), std::move(plan), false);
}

void ImportJob::import(QByteArray bytes, ImportPlan plan)
{
    run(std::move(bytes), std::move(plan), true);
}

void ImportJob::run(QByteArray bytes, ImportPlan plan, bool write)
{
    start([this, generation = m_generation + 1, bytes = std::move(bytes), plan = std::move(plan), write] {
        const Importer::Progress progress = progressOf(generation);
        try {
            auto database = Importer::openConnection(m_path, m_password, write);
            ImportResult result = Importer::run(database, bytes, plan, write, progress);
            // The connection is closed on the thread that used it.
            database.reset();
            // A run the importer reports as cancelled delivers nothing here.
            if (!result.cancelled && wanted(generation))
                deliver(generation, [this, write, result = std::move(result)] {
                    m_busy = false;
                    if (write)
                        Q_EMIT imported(result);
                    else
                        Q_EMIT checked(result);
                });
        } catch (const RuntimeError &e) {
            if (wanted(generation))
                deliver(generation, [this, e] {
                    m_busy = false;
                    Q_EMIT failed(e);
                });
        }
    });
}

} // namespace gavelry
