/*
 * Drives a zero-interval timer, so a slice runs whenever the event loop is idle. Each slice first
 * runs preparation steps, then paints pages into the sink's painter until its time is up, and
 * reports progress. After the last page the sink is finished either at once or on a worker thread,
 * and end() stops the timer, abandons the sink unless the outcome is Done and emits finished.
 */
#include "ReportPageJob.h"
#include "ReportPageSink.h"
#include "ReportPainter.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

namespace gavelry {

ReportPageJob::ReportPageJob(const ReportPainter &painter, int pageCount, ReportPageSink &sink, QObject *parent)
    : QObject(parent)
    , m_painter(painter)
    , m_pageCount(pageCount)
    , m_sink(sink)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ReportPageJob::slice);
}

// m_sink is bound to the sink before ownership moves into m_ownedSink; the object itself stays
// where it is, so the reference remains valid.
ReportPageJob::ReportPageJob(const ReportPainter &painter, int pageCount, std::unique_ptr<ReportPageSink> sink,
                             QObject *parent)
    : ReportPageJob(painter, pageCount, *sink, parent)
{
    m_ownedSink = std::move(sink);
}

ReportPageJob::~ReportPageJob()
{
    // The worker's lambda uses this, so the job waits for it before its members are destroyed.
    if (m_finishing)
        m_finishing->wait();
}

void ReportPageJob::start()
{
    m_target = &m_sink.begin();
    m_running = true;
    m_done = 0;
    m_timer.start();
}

void ReportPageJob::cancel()
{
    if (m_running && !m_finishing)
        end(Outcome::Cancelled);
}

void ReportPageJob::slice()
{
    QElapsedTimer watch;
    watch.start();
    try {
        if (!prepare(watch))
            return;
        // The do-while paints at least one page per slice, however short the slice time.
        do {
            if (m_done > 0)
                m_sink.nextPage();
            m_painter.paintPage(*m_target, m_done);
            ++m_done;
        } while (m_done < m_pageCount && watch.elapsed() < m_sliceMs);
    } catch (const RuntimeError &e) {
        fail(e);
        return;
    }
    // The progress dialog's handler may run the event loop: a Cancel click
    // or a closed window may have ended the job or deleted it meanwhile.
    const QPointer<ReportPageJob> alive(this);
    Q_EMIT progress(m_done, m_pageCount);
    if (alive && m_running && m_done == m_pageCount)
        finishSink();
}

void ReportPageJob::finishSink()
{
    try {
        m_sink.finish();
    } catch (const RuntimeError &e) {
        fail(e);
        return;
    }
    if (auto work = m_sink.finishOffThread())
        finishOffThread(std::move(work));
    else
        end(Outcome::Done);
}

// The job ends when the work does; its failure is the job's.
void ReportPageJob::finishOffThread(std::function<void()> work)
{
    m_timer.stop();
    // The worker only stores a failure in m_error; the job reads it in the finished handler, after
    // the thread has ended.
    m_finishing.reset(QThread::create([this, work = std::move(work)] {
        try {
            work();
        } catch (const RuntimeError &e) {
            m_error = e;
        }
    }));
    connect(m_finishing.get(), &QThread::finished, this, [this] {
        // The handler runs on the job's thread; waiting makes sure the thread has fully returned
        // before it is deleted.
        m_finishing->wait();
        m_finishing.reset();
        end(m_error ? Outcome::Failed : Outcome::Done);
    });
    m_finishing->start();
}

// Runs preparation steps for the slice's time; true once it is done and the
// page count is known.
bool ReportPageJob::prepare(const QElapsedTimer &watch)
{
    while (m_prepare) {
        // A step returning 0 keeps the loop going until the slice time is spent; the first
        // positive count ends preparation and replaces the count given to the constructor.
        if (const int pages = m_prepare(); pages > 0) {
            m_pageCount = pages;
            m_prepare = nullptr;
        } else if (watch.elapsed() >= m_sliceMs) {
            return false;
        }
    }
    return true;
}

void ReportPageJob::fail(const RuntimeError &error)
{
    m_error = error;
    end(Outcome::Failed);
}

void ReportPageJob::end(Outcome outcome)
{
    m_timer.stop();
    m_running = false;
    if (outcome != Outcome::Done)
        m_sink.abandon();
    Q_EMIT finished(outcome);
}

} // namespace gavelry
