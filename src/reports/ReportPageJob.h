#pragma once

#include "core/errors/RuntimeError.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QElapsedTimer;
class QPainter;
class QThread;

namespace gavelry {

class ReportPageSink;
class ReportPainter;


// Sends every page of a report to a sink in slices from the event loop: each
// slice paints pages for a few milliseconds and hands the loop back, so the
// windows keep painting and a Cancel click is seen between two slices.
//
// A slice tells its progress once its pages are painted, and finishes the
// sink only after that: a handler of the progress that runs the event loop
// may let a Cancel click or a closing window end the job, or delete it, and
// the slice then leaves the sink alone.
class ReportPageJob : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Done, Cancelled, Failed };

    ReportPageJob(const ReportPainter &painter, int pageCount, ReportPageSink &sink, QObject *parent = nullptr);
    // The job owns the sink: it goes when the job does, never while a slice
    // that uses it runs.
    ReportPageJob(const ReportPainter &painter, int pageCount, std::unique_ptr<ReportPageSink> sink,
                  QObject *parent = nullptr);
    ~ReportPageJob() override;

    // How long one slice may paint before it yields (at least one page).
    void setSliceMs(int ms) { m_sliceMs = ms; }
    // Work the pages need done first (reading the rest of the report's
    // data), run in the same slices before the first page: each call does
    // one short step and returns 0 while more is left, then the page count.
    void setPreparation(std::function<int()> step) { m_prepare = std::move(step); }
    // Opens the sink (a failure is thrown at once) and starts the slices.
    void start();
    // Stops before the next page; the sink is abandoned, also after the
    // last page as long as the sink is not finished. Once the finishing has
    // begun it runs to its end.
    void cancel();

    int pagesDone() const { return m_done; }
    int pageCount() const { return m_pageCount; }
    bool running() const { return m_running; }
    const std::optional<RuntimeError> &error() const { return m_error; }

Q_SIGNALS:
    void progress(int pagesDone, int pageCount);
    void finished(gavelry::ReportPageJob::Outcome outcome);

private:
    void slice();
    bool prepare(const QElapsedTimer &watch);
    void finishSink();
    void finishOffThread(std::function<void()> work);
    void fail(const RuntimeError &error);
    void end(Outcome outcome);

    const ReportPainter &m_painter;
    int m_pageCount;
    std::function<int()> m_prepare;
    std::unique_ptr<ReportPageSink> m_ownedSink;
    ReportPageSink &m_sink;
    QPainter *m_target = nullptr;
    QTimer m_timer;
    int m_sliceMs = 15;
    int m_done = 0;
    bool m_running = false;
    std::optional<RuntimeError> m_error;
    std::unique_ptr<QThread> m_finishing;
};

} // namespace gavelry
