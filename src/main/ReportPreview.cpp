/*
 * Paints one report page into a widget, scaled to the largest size that fits inside an 8-pixel
 * margin and centred horizontally. The page is rendered lazily in paintEvent into a cached QImage.
 * It is rendered again only when the page number or the target size changes, or after refresh()
 * drops the cache. Each render bumps pagesPainted and emits pagePainted.
 */
#include "ReportPreview.h"

#include "report/ReportDefinition.h"
#include "report/ReportPainter.h"

#include "core/ErrorTrap.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace gavelry {

ReportPreview::ReportPreview(const ReportPainter &painter, const ReportDefinition &definition, QWidget *parent)
    : QWidget(parent)
    , m_painter(painter)
    , m_pageWidthMm(definition.page.widthMm())
    , m_pageHeightMm(definition.page.heightMm())
{
    setObjectName(QStringLiteral("picPage"));
    setMinimumSize(300, 380);
}

void ReportPreview::setPage(int page)
{
    // The same page needs no repaint, and the cached image stays valid.
    if (page == m_page)
        return;
    m_page = page;
    update();
}

void ReportPreview::refresh()
{
    // -1 matches no page, so the next paint renders again even when the page and size are
    // unchanged.
    m_imagePage = -1;
    update();
}

QRect ReportPreview::pageRect() const
{
    const QRect area = rect().adjusted(8, 8, -8, -8);
    // For example, a 400×500 widget leaves a 384×484 area. A 210×297 mm page gives scales of 1.83
    // and 1.63; the smaller one wins, so the page is drawn at about 342×484.
    const double scale = std::min(area.width() / m_pageWidthMm, area.height() / m_pageHeightMm);
    const QSize size(qMax(1, int(m_pageWidthMm * scale)), qMax(1, int(m_pageHeightMm * scale)));
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y(), size.width(), size.height());
}

// The page at the preview's size: an image whose resolution makes the page
// exactly that size, so that fonts given in points come out right.
void ReportPreview::renderPage(const QSize &size)
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_RGB32);
    // Dots per mm are taken from the image's device pixels, so text in points scales with the page
    // whatever the screen ratio; QImage stores resolution per metre.
    const double dotsPerMm = image.width() / m_pageWidthMm;
    image.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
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

void ReportPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect target = pageRect();
    // A render happens only for a new page, a changed size or after refresh(); plain repaints
    // reuse m_image.
    if (m_imagePage != m_page || m_image.deviceIndependentSize().toSize() != target.size())
        renderPage(target.size());
    p.drawImage(target.topLeft(), m_image);
}

} // namespace gavelry
