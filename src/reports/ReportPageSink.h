#pragma once

#include <functional>

class QPainter;

namespace gavelry {

// Where a report's pages go one after the other: a PDF file, a printer.
// Each step fails with a RuntimeError; abandon() is the way out of a
// cancelled or failed run and must leave nothing that looks finished.
class ReportPageSink
{
public:
    virtual ~ReportPageSink() = default;
    // Opens the document; the painter paints the first page.
    virtual QPainter &begin() = 0;
    virtual void nextPage() = 0;
    virtual void finish() = 0;
    // What is left of finishing after finish() that only waits for the
    // disk or the device, to run on a worker thread while the windows go
    // on; it throws a RuntimeError when it fails. None by default.
    virtual std::function<void()> finishOffThread() { return {}; }
    virtual void abandon() = 0;
};

} // namespace gavelry
