/*
 * Paints one page at a time from the layout and the data. paintPage() turns the definition's
 * millimetres into device pixels using the device's vertical resolution, paints the frame rows,
 * then walks the page's lines one row height apart and paints each by its kind. Only the rows on
 * that page are read, in a single call, so pages can be painted in any order. Every piece of text
 * goes through cellText(), which pads it, cuts it with an ellipsis and centres it vertically.
 * Counts and sums not yet read print as an ellipsis, so a page painted before the data is complete
 * keeps its shape.
 */
#include "ReportPainter.h"
#include "ReportData.h"
#include "ReportLayout.h"
#include "ReportText.h"

#include "core/values/DateText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace gavelry {

namespace {

// Millimetres kept clear inside each cell on the left and on the right.
constexpr double CellPaddingMm = 1;
// Stands for a count or a sum not read yet.
const QString NotYetKnown = QStringLiteral("\u2026");

} // namespace

// Millimetres of the definition in device pixels.
struct ReportPainter::Geometry
{
    double scale = 1;     // pixels per millimetre
    double left = 0;      // the columns' left edge
    double top = 0;       // the first row's top
    double rowHeight = 0;
    double width = 0;     // between the margins
    double pageHeight = 0;
    double margin = 0;
    // Filled in column order, so index c matches the definition's column c.
    QVector<double> columnLeft;
    QVector<double> columnWidth;

    QRectF row(double rowTop) const { return QRectF(left, rowTop, width, rowHeight); }
};

ReportPainter::ReportPainter(const ReportData &data, const ReportLayout &layout, const QDateTime &printedAt)
    : m_data(data)
    , m_layout(layout)
    , m_printedAt(printedAt)
{
}

void ReportPainter::paintPage(QPainter &p, int page) const
{
    const ReportDefinition &d = m_data.definition();
    Geometry g;
    // At 600 dots per inch a millimetre is 600 / 25.4, about 23.6 pixels; the same scale serves
    // both axes.
    g.scale = p.device()->logicalDpiY() / 25.4;
    g.margin = d.page.marginMm * g.scale;
    g.left = g.margin;
    g.top = g.margin;
    g.rowHeight = d.page.rowHeightMm * g.scale;
    g.width = (d.page.widthMm() - 2 * d.page.marginMm) * g.scale;
    g.pageHeight = d.page.heightMm() * g.scale;
    double x = g.left;
    for (const ReportColumn &c : d.columns) {
        g.columnLeft.append(x);
        g.columnWidth.append(c.widthMm * g.scale);
        x += c.widthMm * g.scale;
    }

    // save() and restore() hand the caller's font and pen back unchanged after the page.
    p.save();
    QFont font = p.font();
    font.setPointSizeF(d.page.fontPoints);
    font.setBold(false);
    font.setItalic(false);
    // Cells are plain text: no ligatures, so that what is copied out of a
    // PDF is the text that was stored ("ff", not one ligature glyph).
    font.setStyleStrategy(QFont::PreferNoShaping);
    p.setFont(font);
    p.setPen(Qt::black);
    paintFrame(p, g, page);

    const QVector<ReportLayout::Line> lines = m_layout.linesOfPage(page);
    // The span from the first row line to the last is read in a single call, and nothing is read
    // when the page has no rows.
    int firstRow = -1, lastRow = -1;
    for (const ReportLayout::Line &l : lines) {
        if (l.kind == ReportLayout::Line::Kind::Row) {
            if (firstRow < 0)
                firstRow = l.row;
            lastRow = l.row;
        }
    }
    const QVector<QStringList> texts =
        firstRow < 0 ? QVector<QStringList>() : m_data.rowTexts(firstRow, lastRow - firstRow + 1);

    // Lines start below the frame rows for the title, the date and the column headings.
    double top = g.top + ReportLayout::HeaderRows * g.rowHeight;
    for (const ReportLayout::Line &l : lines) {
        switch (l.kind) {
        case ReportLayout::Line::Kind::GroupHeading: {
            QFont bold = font;
            bold.setBold(true);
            p.setFont(bold);
            cellText(p, g.row(top), Qt::AlignLeft, groupHeading(l.group));
            p.setFont(font);
            break;
        }
        case ReportLayout::Line::Kind::Row:
            // value() gives an empty list for an index outside the texts, and paintRow() then
            // paints no cell.
            paintRow(p, g, top, texts.value(l.row - firstRow));
            break;
        case ReportLayout::Line::Kind::Subtotal:
            paintSums(p, g, top, QStringLiteral("Subtotal %1").arg(m_data.groupLabel(l.group)),
                      m_data.groups().at(l.group).sums);
            break;
        case ReportLayout::Line::Kind::Total:
            paintSums(p, g, top, QStringLiteral("Total"), m_data.totals());
            break;
        }
        // Every kind of line takes exactly one row height, as the layout's page cuts assume.
        top += g.rowHeight;
    }
    p.restore();
}

void ReportPainter::paintFrame(QPainter &p, const Geometry &g, int page) const
{
    const QFont font = p.font();
    QFont title = font;
    title.setBold(true);
    title.setPointSizeF(font.pointSizeF() * 1.4);
    p.setFont(title);
    cellText(p, g.row(g.top), Qt::AlignLeft, m_data.definition().title);
    p.setFont(font);

    const int rows = m_data.rowCount();
    // Until the data is complete the count is shown as an ellipsis; zero rows prints a sentence
    // instead of a count.
    const QString count = !m_data.isComplete() ? NotYetKnown + QStringLiteral(" rows")
                          : rows == 0          ? QStringLiteral("No rows to report.")
                          : rows == 1 ? QStringLiteral("1 row")
                                      : QStringLiteral("%1 rows").arg(rows);
    if (m_data.definition().showRowCount)
        cellText(p, g.row(g.top + g.rowHeight), Qt::AlignLeft, count);
    // The printed date stands right-aligned on the same row as the count, whether or not the count
    // is shown.
    cellText(p, g.row(g.top + g.rowHeight), Qt::AlignRight,
             QStringLiteral("Printed %1").arg(DateText::shortDate(m_printedAt.date())));
    paintHeadings(p, g);

    // The page number sits on the last row above the bottom margin, whatever number of lines the
    // page holds.
    const double footer = g.pageHeight - g.margin - g.rowHeight;
    cellText(p, g.row(footer), Qt::AlignHCenter,
             QStringLiteral("Page %1 of %2")
                 .arg(page + 1)
                 .arg(m_layout.pageCountKnown() ? QString::number(m_layout.pageCount()) : NotYetKnown));
}

void ReportPainter::paintHeadings(QPainter &p, const Geometry &g) const
{
    const QFont font = p.font();
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    const double top = g.top + 2 * g.rowHeight;
    const QVector<ReportColumn> &columns = m_data.definition().columns;
    for (int c = 0; c < columns.size(); ++c) {
        cellText(p, QRectF(g.columnLeft[c], top, g.columnWidth[c], g.rowHeight), int(columns[c].alignment),
                 columns[c].heading);
    }
    p.setFont(font);
    // The rule lies 0.3 mm above the bottom edge of the headings row.
    const double rule = top + g.rowHeight - g.scale * 0.3;
    p.drawLine(QPointF(g.left, rule), QPointF(g.left + g.width, rule));
}

void ReportPainter::paintRow(QPainter &p, const Geometry &g, double top, const QStringList &cells) const
{
    const QVector<ReportColumn> &columns = m_data.definition().columns;
    // A row with fewer texts than columns leaves the remaining cells blank, and texts beyond the
    // last column are not printed.
    for (int c = 0; c < columns.size() && c < cells.size(); ++c) {
        cellText(p, QRectF(g.columnLeft[c], top, g.columnWidth[c], g.rowHeight), int(columns[c].alignment),
                 cells[c]);
    }
}

// A subtotal or total line: the label runs from the left up to the first
// summed column, the sums stand in their columns.
void ReportPainter::paintSums(QPainter &p, const Geometry &g, double top, const QString &label,
                              const QVector<Value> &sums) const
{
    const QFont font = p.font();
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    const QVector<ReportColumn> &columns = m_data.definition().columns;
    double labelRight = g.left + g.width;
    for (int c = 0; c < columns.size(); ++c) {
        // A column counts as summed only where its sum is not empty; the label stops at the
        // leftmost such column, so with sums in columns 3 and 5 it spans columns 0 to 2.
        if (c < sums.size() && !sums[c].isEmpty()) {
            labelRight = qMin(labelRight, g.columnLeft[c]);
            cellText(p, QRectF(g.columnLeft[c], top, g.columnWidth[c], g.rowHeight), int(columns[c].alignment),
                     m_data.isComplete() ? ReportText::cell(sums[c], columns[c].format) : NotYetKnown);
        }
    }
    // When the first column itself is summed, the label has no room and is left out.
    if (labelRight > g.left)
        cellText(p, QRectF(g.left, top, labelRight - g.left, g.rowHeight), Qt::AlignLeft, label);
    // A rule across the top of the line sets the sums apart from the rows above.
    p.drawLine(QPointF(g.left, top), QPointF(g.left + g.width, top));
    p.setFont(font);
}

void ReportPainter::cellText(QPainter &p, const QRectF &rect, int alignment, const QString &text) const
{
    // Padding follows the device's resolution, so it is the same millimetre on every device.
    const double pad = CellPaddingMm * p.device()->logicalDpiY() / 25.4;
    const QRectF inner = rect.adjusted(pad, 0, -pad, 0);
    // Text wider than the padded cell is cut at the right with an ellipsis; the single-line flag
    // keeps it to one row.
    const QString shown = QFontMetricsF(p.font(), p.device()).elidedText(text, Qt::ElideRight, inner.width());
    p.drawText(inner, alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

QString ReportPainter::groupHeading(int group) const
{
    const ReportDefinition &d = m_data.definition();
    // The heading names the group column by its printed heading when that column is shown and has
    // one, otherwise by the definition's name, as in "Status: Open (12)", with an ellipsis for the
    // count while the group is not closed.
    const int printed = d.columnIndex(d.groupBy);
    const QString name = printed >= 0 && !d.columns[printed].heading.isEmpty() ? d.columns[printed].heading : d.groupBy;
    const ReportData::Group &g = m_data.groups().at(group);
    const QString rows = g.closed ? QString::number(g.rowCount) : NotYetKnown;
    return QStringLiteral("%1: %2 (%3)").arg(name, m_data.groupLabel(group), rows);
}

} // namespace gavelry
