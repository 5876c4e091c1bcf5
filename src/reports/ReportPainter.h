#pragma once

#include "core/values/Value.h"

#include <QDateTime>
#include <QVector>
#include <QRectF>
#include <QString>

class QPainter;

namespace gavelry {

class ReportData;
class ReportLayout;

// Paints one page of a report: the frame (title, date, column headings,
// page number) and the page's lines, every cell as plain text cut to its
// column. Only the rows of that page are read.
class ReportPainter
{
public:
    ReportPainter(const ReportData &data, const ReportLayout &layout, const QDateTime &printedAt);

    // Paints page `page` (0-based). The painter's origin is the paper's top
    // left corner and its device gives the resolution (a PDF writer, a
    // printer, or an image whose dots per metre are set to the zoom).
    void paintPage(QPainter &painter, int page) const;

private:
    struct Geometry;
    void paintFrame(QPainter &p, const Geometry &g, int page) const;
    void paintHeadings(QPainter &p, const Geometry &g) const;
    void paintRow(QPainter &p, const Geometry &g, double top, const QStringList &cells) const;
    void paintSums(QPainter &p, const Geometry &g, double top, const QString &label,
                   const QVector<Value> &sums) const;
    void cellText(QPainter &p, const QRectF &rect, int alignment, const QString &text) const;
    QString groupHeading(int group) const;

    const ReportData &m_data;
    const ReportLayout &m_layout;
    QDateTime m_printedAt;
};

} // namespace gavelry
