/*
 * Puts a report's pages on a QPrinter through the page sink calls: begin starts the owned painter
 * on the printer, nextPage moves to a new sheet, finish ends the painter, and abandon aborts the
 * printer job. Each failure raises PathFileAccess with a message.
 */
#include "ReportPrinterSink.h"

#include "core/errors/RuntimeError.h"

#include <QPrinter>

namespace gavelry {

ReportPrinterSink::ReportPrinterSink(std::unique_ptr<QPrinter> printer)
    : m_printer(std::move(printer))
{
}

ReportPrinterSink::~ReportPrinterSink()
{
    // A sink destroyed while its painter is still active abandons the job instead of ending it as
    // finished.
    if (m_painter.isActive())
        abandon();
}

QPainter &ReportPrinterSink::begin()
{
    if (!m_painter.begin(m_printer.get()))
        raise(ErrorCode::PathFileAccess,
              QStringLiteral("The printer '%1' could not be started.").arg(m_printer->printerName()));
    return m_painter;
}

void ReportPrinterSink::nextPage()
{
    if (!m_printer->newPage())
        raise(ErrorCode::PathFileAccess, QStringLiteral("The printer refused a new page."));
}

void ReportPrinterSink::finish()
{
    if (!m_painter.end())
        raise(ErrorCode::PathFileAccess, QStringLiteral("The printer could not finish the report."));
}

void ReportPrinterSink::abandon()
{
    m_printer->abort();
    // The painter is ended only when active, so abandon after a failed begin or after finish does
    // not end it twice.
    if (m_painter.isActive())
        m_painter.end();
}

} // namespace gavelry
