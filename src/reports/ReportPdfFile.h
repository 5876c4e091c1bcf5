#pragma once

#include "ReportDefinition.h"
#include "ReportPageSink.h"
#include "core/platform/FileWriter.h"

#include <QPainter>
#include <QString>

#include <memory>

class QPdfWriter;

namespace gavelry {

// A report written as PDF, page by page, into a temporary file beside the
// target that replaces it only when the last page is done (ReplacingFile): a
// cancelled or failed export leaves the target as it was.
class ReportPdfFile : public ReportPageSink
{
public:
    ReportPdfFile(const QString &path, const ReportDefinition &definition);
    ~ReportPdfFile() override;

    QPainter &begin() override;
    void nextPage() override;
    void finish() override;
    std::function<void()> finishOffThread() override;
    void abandon() override;

private:
    void startWriteback();

    QString m_path;
    QString m_title;
    ReportPageSetup m_page;
    ReplacingFile m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pagesSinceWriteback = 0;
};

} // namespace gavelry
