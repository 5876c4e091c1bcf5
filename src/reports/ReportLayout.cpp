/*
 * Numbers a report's lines and cuts them into pages of a fixed length, so any page's lines follow
 * from its page number alone. refresh() records where each group starts, and line() finds the
 * group holding a line from those starts by binary search; refresh() has to run again whenever the
 * data has read more rows.
 */
#include "ReportLayout.h"
#include "ReportData.h"

#include <algorithm>
#include <cmath>

namespace gavelry {

ReportLayout::ReportLayout(const ReportData &data)
    : m_data(data)
{
    const ReportPageSetup &page = data.definition().page;
    // The tiny addition keeps an exact quotient from flooring one short: a 279.4 mm page with 12
    // mm margins and 5 mm rows gives 51 rows, 47 of them left for lines.
    const int rows = int(std::floor((page.heightMm() - 2 * page.marginMm) / page.rowHeightMm + 1e-9));
    m_linesPerPage = std::max(1, rows - HeaderRows - FooterRows);
    m_subtotals = data.hasTotals();
    refresh();
}

void ReportLayout::refresh()
{
    m_groupFirstLine.clear();
    if (m_data.grouped()) {
        int line = 0;
        for (const ReportData::Group &g : m_data.groups()) {
            m_groupFirstLine.append(line);
            // A group gets its subtotal line only when totals are wanted and the group is closed.
            line += 1 + g.rowCount + (m_subtotals && g.closed ? 1 : 0);
        }
        m_lineCount = line;
    } else {
        m_lineCount = m_data.rowCount();
    }
    m_totalLine = m_data.hasTotals() && m_data.isComplete();
    if (m_totalLine)
        ++m_lineCount;
}

bool ReportLayout::pageCountKnown() const
{
    return m_data.isComplete();
}

int ReportLayout::pageCount() const
{
    // Rounds up, and a report without lines still has one page.
    return std::max(1, (m_lineCount + m_linesPerPage - 1) / m_linesPerPage);
}

ReportLayout::Line ReportLayout::line(int index) const
{
    Line l;
    const bool lastIsTotal = m_totalLine && index == m_lineCount - 1;
    if (lastIsTotal) {
        l.kind = Line::Kind::Total;
        return l;
    }
    if (!m_data.grouped()) {
        l.row = index;
        return l;
    }
    const auto it = std::upper_bound(m_groupFirstLine.cbegin(), m_groupFirstLine.cend(), index);
    l.group = int(it - m_groupFirstLine.cbegin()) - 1;
    const ReportData::Group &g = m_data.groups().at(l.group);
    const int offset = index - m_groupFirstLine.at(l.group);
    if (offset == 0) {
        l.kind = Line::Kind::GroupHeading;
    } else if (offset <= g.rowCount) {
        l.row = g.firstRow + offset - 1;
    } else {
        l.kind = Line::Kind::Subtotal;
    }
    return l;
}

QVector<ReportLayout::Line> ReportLayout::linesOfPage(int page) const
{
    QVector<Line> lines;
    const int first = page * m_linesPerPage;
    const int end = std::min(m_lineCount, first + m_linesPerPage);
    for (int i = std::max(0, first); i < end; ++i)
        lines.append(line(i));
    return lines;
}

} // namespace gavelry
