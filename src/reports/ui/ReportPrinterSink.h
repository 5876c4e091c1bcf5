#pragma once

#include "reports/ReportPageSink.h"

#include <QPainter>

#include <memory>

class QPrinter;

namespace gavelry {

// A report's pages on a printer set up by the print dialog.
class ReportPrinterSink : public ReportPageSink
{
public:
    explicit ReportPrinterSink(std::unique_ptr<QPrinter> printer);
    ~ReportPrinterSink() override;

    QPainter &begin() override;
    void nextPage() override;
    void finish() override;
    void abandon() override;

private:
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
};

} // namespace gavelry
