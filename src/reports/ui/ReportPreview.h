#pragma once

#include <QImage>
#include <QScrollArea>

namespace gavelry {

class ReportPainter;
struct ReportDefinition;

// Shows one page of a report at a zoom, scrolled where it is larger than
// the window. The page is painted when it is first shown at a size (and
// kept for repaints), never before: only its own rows are read.
//
// Zoom 1 is the paper's own size at the screen's resolution. "Fit width"
// and "fit page" follow the window as it is resized; any other zoom (the
// steps, Ctrl+wheel) stays as it is.
class ReportPreview : public QScrollArea
{
    Q_OBJECT
public:
    enum class Fit { None, Width, Page };

    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 4;

    ReportPreview(const ReportPainter &painter, const ReportDefinition &definition, QWidget *parent = nullptr);

    int page() const { return m_page; }
    void setPage(int page);
    // Paints the page again from the data (more of it was read).
    void refresh();
    // Times the current page was painted from the data (tests, benchmarks).
    int pagesPainted() const { return m_pagesPainted; }

    double zoom() const { return m_zoom; }
    Fit fit() const { return m_fit; }
    void setZoom(double zoom);
    void setFit(Fit fit);
    // One step larger or smaller, from whatever the zoom is now.
    void zoomIn();
    void zoomOut();
    // The page's size in pixels at zoom 1, and the room the viewport has
    // around a page (its margins).
    QSize actualPageSize() const;
    static constexpr int PageMargin = 8;

Q_SIGNALS:
    void pagePainted();
    void zoomChanged(double zoom);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    class Sheet;
    void paintSheet(QPainter &p);
    QSize pageSize() const;
    double fittingZoom(Fit fit) const;
    void applyZoom(double zoom);
    void renderPage(const QSize &size);

    const ReportPainter &m_painter;
    Sheet *m_sheet;
    double m_pageWidthMm;
    double m_pageHeightMm;
    int m_page = 0;
    double m_zoom = 1;
    Fit m_fit = Fit::Width;
    QImage m_image;
    int m_imagePage = -1;
    int m_pagesPainted = 0;
};

} // namespace gavelry
