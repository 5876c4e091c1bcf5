#include "ReportWindow.h"
#include "ReportPreview.h"
#include "ReportPrinterSink.h"

#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "reports/ReportData.h"
#include "reports/ReportPageJob.h"
#include "reports/ReportPdfFile.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace gavelry {

namespace {

// How long the window reads the rest of a report before it handles events
// again, and how long after its first page it starts (about a frame).
constexpr int ReadSliceMs = 10;
constexpr int FirstReadDelayMs = 16;

} // namespace

ReportWindow::ReportWindow(std::shared_ptr<ReportData> data, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_data(std::move(data))
    , m_layout(*m_data)
    , m_painter(*m_data, m_layout, QDateTime::currentDateTime())
    , m_preview(new ReportPreview(m_painter, m_data->definition(), this))
{
    setObjectName(QStringLiteral("CrystalReport1Window"));
    setWindowTitle(QStringLiteral("Gavelry Report"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *bar = new QWidget(this);
    buildButtons(bar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    fitToScreen();

    m_reading.setInterval(0);
    connect(&m_reading, &QTimer::timeout, this, &ReportWindow::readSlice);
    // The first page first: the rest is read once it is on screen, a frame
    // later, so that the page is shown and what the user did meanwhile is
    // handled before the reading starts.
    connect(m_preview, &ReportPreview::pagePainted, this, [this] {
        if (m_laidOutWhole || m_readingScheduled)
            return;
        m_readingScheduled = true;
        QTimer::singleShot(FirstReadDelayMs, this, [this] {
            if (!m_laidOutWhole && !m_job)
                m_reading.start();
        });
    });
    if (m_data->isComplete())
        dataComplete();
    updatePageButtons();
}

ReportWindow::~ReportWindow()
{
    if (m_job && m_job->running())
        m_job->cancel();
    // A job that is finishing its file is not cancelled: deleting it waits
    // for the file to be in place.
    delete m_job;
}

void ReportWindow::buildButtons(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        // The style's usual width where there is room, down to what the
        // caption needs on a small screen.
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 4 * b->fontMetrics().averageCharWidth());
        row->addWidget(b);
        return b;
    };
    m_first = button("cmdFirstPage", "|<");
    m_previous = button("cmdPreviousPage", "<");
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    row->addWidget(m_pageLabel);
    m_next = button("cmdNextPage", ">");
    m_last = button("cmdLastPage", ">|");
    row->addStretch(1);
    // Tool buttons: narrower than push buttons, so that the bar still fits
    // a small screen.
    const auto toolButton = [&](const char *name, const char *caption, const char *toolTip) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(toolTip));
        row->addWidget(b);
        return b;
    };
    QToolButton *zoomOut = toolButton("cmdZoomOut", "\u2212", "Zoom out (Ctrl+wheel)");
    m_zoomLabel = new QLabel(bar);
    m_zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("400%")) + 8);
    row->addWidget(m_zoomLabel);
    QToolButton *zoomIn = toolButton("cmdZoomIn", "+", "Zoom in (Ctrl+wheel)");
    QToolButton *fitWidth = toolButton("cmdFitWidth", "Fit Width", "The page as wide as the window");
    QToolButton *fitPage = toolButton("cmdFitPage", "Fit Page", "The whole page in the window");
    row->addStretch(1);
    m_print = button("cmdPrint", "Print");
    m_export = button("cmdExportPdf", "Export PDF");
    QPushButton *close = button("cmdClose", "Close");

    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(m_print, &QPushButton::clicked, this, &ReportWindow::print);
    connect(m_export, &QPushButton::clicked, this, &ReportWindow::exportPdf);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(zoomOut, &QToolButton::clicked, m_preview, &ReportPreview::zoomOut);
    connect(zoomIn, &QToolButton::clicked, m_preview, &ReportPreview::zoomIn);
    connect(fitWidth, &QToolButton::clicked, m_preview, [this] { m_preview->setFit(ReportPreview::Fit::Width); });
    connect(fitPage, &QToolButton::clicked, m_preview, [this] { m_preview->setFit(ReportPreview::Fit::Page); });
    const auto showZoom = [this] { m_zoomLabel->setText(QStringLiteral("%1%").arg(std::lround(m_preview->zoom() * 100))); };
    connect(m_preview, &ReportPreview::zoomChanged, m_zoomLabel, showZoom);
    showZoom();
}

// The window takes the screen's height and the page's width at its own
// size, as far as the screen has room (the taskbar and the title bar
// left free), so that the page opens readable and nothing is off screen.
// The page fills the width; on a screen too narrow for that it opens at
// its own size instead and scrolls across.
void ReportWindow::fitToScreen()
{
    const QRect available = screen()->availableGeometry();
    const int frameSide = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    // The window manager's title bar is not known before the window shows;
    // most are no higher than this.
    const int titleBar = qMax(style()->pixelMetric(QStyle::PM_TitleBarHeight), 32) + frameSide;
    const QMargins frame(frameSide, titleBar, frameSide, frameSide);
    const QRect room = available.marginsRemoved(frame);

    const QMargins margins = layout()->contentsMargins();
    const int chrome = margins.left() + margins.right() + 2 * m_preview->frameWidth()
                       + m_preview->verticalScrollBar()->sizeHint().width() + 2 * ReportPreview::PageMargin;
    const int pageWidth = m_preview->actualPageSize().width();
    const int width = qMax(qMin(pageWidth + chrome, room.width()), qMin(minimumSizeHint().width(), room.width()));
    const QSize size(width, room.height());
    resize(size);
    // A window's position is its frame's.
    move(available.left() + (room.width() - width) / 2, available.top());
    if (width >= pageWidth + chrome)
        m_preview->setFit(ReportPreview::Fit::Width);
    else
        m_preview->setZoom(1);
}

// Reads for a few milliseconds and hands the event loop back.
void ReportWindow::readSlice()
{
    QElapsedTimer watch;
    watch.start();
    bool stop = false;
    trapped([&] {
        while (!(stop = readStep()) && watch.elapsed() < ReadSliceMs) {
        }
    });
    if (stop || m_laidOutWhole)
        m_reading.stop();
}

// One step of the reading; true once the data is complete. A failure stops
// the window's reading (a print or export tries the step again).
bool ReportWindow::readStep()
{
    bool complete = false;
    try {
        complete = m_data->readMore();
    } catch (...) {
        m_reading.stop();
        throw;
    }
    if (complete)
        dataComplete();
    return complete;
}

// Lays the whole report out and paints the page again with its counts and
// sums.
void ReportWindow::dataComplete()
{
    if (m_laidOutWhole)
        return;
    m_laidOutWhole = true;
    m_layout.refresh();
    m_preview->refresh();
    updatePageButtons();
}

int ReportWindow::currentPage() const
{
    return m_preview->page();
}

void ReportWindow::showPage(int page)
{
    m_preview->setPage(qBound(0, page, pageCount() - 1));
    updatePageButtons();
}

void ReportWindow::updatePageButtons()
{
    const int page = currentPage();
    const bool known = m_layout.pageCountKnown();
    m_pageLabel->setText(QStringLiteral("Page %1 of %2")
                             .arg(page + 1)
                             .arg(known ? QString::number(pageCount()) : QStringLiteral("\u2026")));
    m_first->setEnabled(page > 0);
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page < pageCount() - 1);
    m_last->setEnabled(known && page < pageCount() - 1);
    const bool idle = !m_job;
    m_print->setEnabled(idle);
    m_export->setEnabled(idle);
}

// The save and print dialogs run an event loop of their own, with this
// window as their parent. A close arriving meanwhile (the close box still
// reaches a window a modal dialog blocks) would delete the window, and the
// dialog with it, under that loop: it is refused until the choice is made.
template<typename Ask>
auto ReportWindow::whileChoosing(Ask ask)
{
    m_choosing = true;
    const auto done = qScopeGuard([this] { m_choosing = false; });
    return ask();
}

void ReportWindow::exportPdf()
{
    if (m_job)
        return;
    const QString name = QFileInfo(m_data->definition().fileName).completeBaseName() + QStringLiteral(".pdf");
    const QString path =
        whileChoosing([&] { return Platform::instance().chooseSaveFile(QDir::home().filePath(name), this); });
    if (path.isEmpty() || m_job)
        return;
    trapped([&] { startOutput(std::make_unique<ReportPdfFile>(path, m_data->definition()), QStringLiteral("Exporting")); });
}

void ReportWindow::print()
{
    if (m_job)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QPageLayout paper = m_data->definition().page.pageLayout();
    printer->setFullPage(true);
    printer->setPageLayout(paper);
    printer->setDocName(m_data->definition().title);
    if (!whileChoosing([&] { return Platform::instance().setUpPrinter(*printer, this); }) || m_job)
        return;
    // The pages are laid out for the report's paper: the dialog's page
    // set-up (a printer's default paper, or "Print to File" starting from
    // letter portrait) would cut off every column beyond its width.
    printer->setPageLayout(paper);
    trapped([&] { startOutput(std::make_unique<ReportPrinterSink>(std::move(printer)), QStringLiteral("Printing")); });
}

void ReportWindow::startOutput(std::unique_ptr<ReportPageSink> sink, const QString &verb)
{
    if (!m_laidOutWhole) {
        // What is left of a short report is read at once, the rest in the
        // job's slices before its first page.
        m_reading.stop();
        QElapsedTimer watch;
        watch.start();
        while (!readStep() && watch.elapsed() < ReadSliceMs) {
        }
    }
    auto *job = new ReportPageJob(m_painter, pageCount(), std::move(sink), this);
    if (!m_laidOutWhole) {
        job->setPreparation([this] {
            const bool complete = m_data->readMore();
            if (complete)
                dataComplete();
            return complete ? pageCount() : 0;
        });
    }
    try {
        job->start();
    } catch (const RuntimeError &) {
        delete job;
        throw;
    }
    m_job = job;

    const QString total = m_laidOutWhole ? QString::number(pageCount()) : QStringLiteral("\u2026");
    auto *progress = new QProgressDialog(QStringLiteral("%1 page 1 of %2 ...").arg(verb, total),
                                         QStringLiteral("Cancel"), 0, m_laidOutWhole ? pageCount() : 0, this);
    progress->setObjectName(QStringLiteral("dlgReportProgress"));
    progress->setWindowTitle(QStringLiteral("Gavelry Report"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    // The dialog's own setValue() runs the event loop when it is modal, in
    // the middle of the job's slice; the job already gives the loop back
    // between slices, so the bar is set directly.
    auto *bar = new QProgressBar(progress);
    bar->setObjectName(QStringLiteral("barReportProgress"));
    bar->setRange(0, progress->maximum());
    progress->setBar(bar);
    m_progress = progress;
    connect(progress, &QProgressDialog::canceled, job, &ReportPageJob::cancel);
    connect(job, &ReportPageJob::progress, progress, [progress, bar, verb](int done, int total) {
        bar->setMaximum(total);
        bar->setValue(done);
        progress->setLabelText(QStringLiteral("%1 page %2 of %3 ...").arg(verb).arg(qMin(done + 1, total)).arg(total));
    });
    connect(job, &ReportPageJob::finished, this, &ReportWindow::outputFinished);
    progress->show();
    updatePageButtons();
}

// The job goes later, and the sink with it: this may run inside one of its
// slices.
void ReportWindow::outputFinished()
{
    ReportPageJob *job = m_job;
    const std::optional<RuntimeError> error = job ? job->error() : std::nullopt;
    m_job = nullptr;
    if (job)
        job->deleteLater();
    if (m_progress)
        m_progress->deleteLater();
    updatePageButtons();
    if (error)
        reportError(*error);
}

void ReportWindow::closeEvent(QCloseEvent *event)
{
    if (m_choosing) {
        event->ignore();
        return;
    }
    if (m_job)
        m_job->cancel();
    event->accept();
}

} // namespace gavelry
