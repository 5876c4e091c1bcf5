#pragma once

#include <QImage>
#include <QWidget>

namespace gavelry {

class ReportPainter;
struct ReportDefinition;

// Shows one page of a report, scaled to fit. The page is painted when it is
// first shown at a size (and kept for repaints), never before: only its own
// rows are read.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    ReportPreview(const ReportPainter &painter, const ReportDefinition &definition, QWidget *parent = nullptr);

    int page() const { return m_page; }
    void setPage(int page);
    // Paints the page again from the data (more of it was read).
    void refresh();
    // Times the current page was painted from the data (tests, benchmarks).
    int pagesPainted() const { return m_pagesPainted; }

Q_SIGNALS:
    void pagePainted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect pageRect() const;
    void renderPage(const QSize &size);

    const ReportPainter &m_painter;
    double m_pageWidthMm;
    double m_pageHeightMm;
    int m_page = 0;
    QImage m_image;
    int m_imagePage = -1;
    int m_pagesPainted = 0;
};

} // namespace gavelry
