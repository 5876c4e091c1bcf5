/*
 * Shows one report page in a scroll area whose only child, Sheet, is sized to the zoomed page plus
 * margins and passes its paint events to paintSheet. paintSheet reuses a cached image of the page
 * and calls renderPage only when the page, the zoomed size or a refresh invalidates it; renderPage
 * draws through the ReportPainter and emits pagePainted. Every zoom change goes through applyZoom,
 * which clamps, resizes the sheet and emits zoomChanged; while a fit mode is set, each resize
 * computes the zoom again.
 */
#include "ReportPreview.h"

#include "reports/ReportDefinition.h"
#include "reports/ReportPainter.h"

#include "core/errors/ErrorTrap.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace gavelry {

namespace {

// One step up from 1 gives 1.25, then 1.5625; one step down undoes one step up, clamping aside.
constexpr double ZoomStep = 1.25;

} // namespace

// The scrolled widget: the page on a dark ground, painted by the preview.
class ReportPreview::Sheet : public QWidget
{
public:
    explicit Sheet(ReportPreview *preview)
        : QWidget(preview)
        , m_preview(preview)
    {
        setObjectName(QStringLiteral("picPageSheet"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_preview->paintSheet(p);
    }

private:
    ReportPreview *m_preview;
};

ReportPreview::ReportPreview(const ReportPainter &painter, const ReportDefinition &definition, QWidget *parent)
    : QScrollArea(parent)
    , m_painter(painter)
    , m_sheet(new Sheet(this))
    , m_pageWidthMm(definition.page.widthMm())
    , m_pageHeightMm(definition.page.heightMm())
{
    setObjectName(QStringLiteral("picPage"));
    setMinimumSize(300, 380);
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Always there, so that fitting the width never makes the bar come and
    // go, which would change the width to fit.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidget(m_sheet);
    // Sizes the sheet for the starting zoom; the zoom does not change, so no zoomChanged is
    // emitted.
    applyZoom(m_zoom);
}

void ReportPreview::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    // A new page starts scrolled to its top.
    verticalScrollBar()->setValue(0);
    m_sheet->update();
}

void ReportPreview::refresh()
{
    // No page is -1, so the next paint renders from the data again.
    m_imagePage = -1;
    m_sheet->update();
}

QSize ReportPreview::actualPageSize() const
{
    // Logical dots per inch over 25.4 give dots per millimetre: a 210 mm wide page at 96 dpi is
    // about 794 pixels.
    const double dotsPerMm = logicalDpiX() / 25.4;
    return QSize(int(std::lround(m_pageWidthMm * dotsPerMm)), int(std::lround(m_pageHeightMm * dotsPerMm)));
}

QSize ReportPreview::pageSize() const
{
    const QSize actual = actualPageSize();
    // Each side is kept at one pixel or more, whatever the zoom.
    return QSize(qMax(1, int(actual.width() * m_zoom)), qMax(1, int(actual.height() * m_zoom)));
}

double ReportPreview::fittingZoom(Fit fit) const
{
    const QSize actual = actualPageSize();
    // With 800 by 600 of room and a 794 by 1123 page, the width ratio is about 1.008 and the
    // height ratio about 0.534, so Fit::Page takes 0.534.
    const QSize room = viewport()->size() - QSize(2 * PageMargin, 2 * PageMargin);
    const double width = double(room.width()) / actual.width();
    const double height = double(room.height()) / actual.height();
    return fit == Fit::Page ? std::min(width, height) : width;
}

void ReportPreview::setZoom(double zoom)
{
    // An explicit zoom ends the fit mode, so later resizes leave it as it is.
    m_fit = Fit::None;
    applyZoom(zoom);
}

void ReportPreview::setFit(Fit fit)
{
    m_fit = fit;
    applyZoom(fit == Fit::None ? m_zoom : fittingZoom(fit));
}

void ReportPreview::zoomIn()
{
    setZoom(m_zoom * ZoomStep);
}

void ReportPreview::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

void ReportPreview::applyZoom(double zoom)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Compared after clamping: a zoom-in already at MaxZoom changes nothing and emits no signal.
    const bool changed = zoom != m_zoom;
    m_zoom = zoom;
    m_sheet->resize(pageSize() + QSize(2 * PageMargin, 2 * PageMargin));
    m_sheet->update();
    if (changed)
        Q_EMIT zoomChanged(m_zoom);
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_fit != Fit::None)
        applyZoom(fittingZoom(m_fit));
}

// Ctrl+wheel zooms, as in other viewers; the wheel alone scrolls.
void ReportPreview::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // Only vertical wheel movement zooms; a zero delta still accepts the event without zooming.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        zoomIn();
    else if (delta < 0)
        zoomOut();
    event->accept();
}

// The page at its zoomed size: an image whose resolution makes the page
// exactly that size, so that fonts given in points come out right.
void ReportPreview::renderPage(const QSize &size)
{
    const qreal ratio = devicePixelRatioF();
    // The image is in device pixels (twice the size at ratio 2); dots per millimetre come from its
    // width, so a 794-pixel image of a 210 mm page gets about 3781 dots per metre.
    QImage image(size * ratio, QImage::Format_RGB32);
    const double dotsPerMm = image.width() / m_pageWidthMm;
    image.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A failed paint still caches the image as far as it got, so the page is not painted again
    // until the page, the size or a refresh changes.
    try {
        m_painter.paintPage(p, m_page);
    } catch (const RuntimeError &e) {
        // Reported once the paint is over: no message box inside a paint.
        QTimer::singleShot(0, this, [e] { reportError(e); });
    }
    p.end();
    image.setDevicePixelRatio(ratio);
    m_image = image;
    m_imagePage = m_page;
    ++m_pagesPainted;
    Q_EMIT pagePainted();
}

void ReportPreview::paintSheet(QPainter &p)
{
    p.fillRect(m_sheet->rect(), palette().color(QPalette::Dark));
    const QSize size = pageSize();
    // The cached image is compared in device-independent pixels, the unit that pageSize() returns.
    if (m_imagePage != m_page || m_image.deviceIndependentSize().toSize() != size)
        renderPage(size);
    p.drawImage(QPoint(PageMargin, PageMargin), m_image);
}

} // namespace gavelry
