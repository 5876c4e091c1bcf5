#include "ReportPdfFile.h"

#include "core/errors/RuntimeError.h"

#include <QPdfWriter>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace gavelry {

namespace {

constexpr int Resolution = 600;
// Pages between two hand-overs of the written data to the disk.
constexpr int WritebackPages = 100;

} // namespace

ReportPdfFile::ReportPdfFile(const QString &path, const ReportDefinition &definition)
    : m_path(path)
    , m_title(definition.title)
    , m_page(definition.page)
    , m_file(path)
{
}

ReportPdfFile::~ReportPdfFile()
{
    abandon();
}

QPainter &ReportPdfFile::begin()
{
    if (!m_file.open(QIODevice::WriteOnly))
        raiseFileAccess(m_path, m_file.errorString());
    m_writer = std::make_unique<QPdfWriter>(&m_file);
    m_writer->setResolution(Resolution);
    m_writer->setTitle(m_title);
    m_writer->setCreator(QStringLiteral("Gavelry"));
    m_writer->setPageLayout(m_page.pageLayout());
    if (!m_painter.begin(m_writer.get())) {
        abandon();
        raiseFileAccess(m_path, QStringLiteral("the PDF could not be started"));
    }
    return m_painter;
}

void ReportPdfFile::nextPage()
{
    if (!m_writer->newPage())
        raiseFileAccess(m_path, m_file.errorString());
    if (++m_pagesSinceWriteback >= WritebackPages)
        startWriteback();
}

// The file is synced to the disk when it replaces the target. A report of
// thousands of pages would then wait for all of its data at once, or the
// kernel would stop the writes half-way to flush what piled up; handing
// the data over as the pages come keeps both waits short.
void ReportPdfFile::startWriteback()
{
    m_pagesSinceWriteback = 0;
    if (!m_file.flush())
        raiseFileAccess(m_path, m_file.errorString());
#ifdef Q_OS_LINUX
    // Starts the writing without waiting for it.
    ::sync_file_range(m_file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void ReportPdfFile::finish()
{
    m_painter.end();
    m_writer.reset();
}

// Syncing the file and putting it in place of the target waits for the
// disk, a tenth of a second or more for a large report.
std::function<void()> ReportPdfFile::finishOffThread()
{
    return [this] {
        if (!m_file.commit())
            raiseFileAccess(m_path, m_file.errorString());
    };
}

void ReportPdfFile::abandon()
{
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    if (m_file.isOpen()) {
        m_file.cancelWriting();
    }
}

} // namespace gavelry
