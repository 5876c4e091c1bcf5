#pragma once

#include <QVector>

namespace gavelry {

class ReportData;

// Which lines go on which page. Every line of a report is one row high, so
// the page count follows from the row and group counts alone, and any page
// can be laid out without reading the rows before it.
//
// Lines in order: for each group its heading, its rows and (with totals) its
// subtotal line; without groups just the rows; then (with totals) the line of
// report totals.
//
// Before the data is complete, the layout holds the lines of the rows read
// so far (the last group without its subtotal, no totals line yet): the
// first page is laid out as it will stay, the page count is not known.
class ReportLayout
{
public:
    // Rows of a page's frame: title, date and column headings above, page
    // number below.
    static constexpr int HeaderRows = 3;
    static constexpr int FooterRows = 1;

    struct Line
    {
        enum class Kind { GroupHeading, Row, Subtotal, Total };
        Kind kind = Kind::Row;
        int group = 0;
        int row = 0; // for Row: the row's index in report order
    };

    explicit ReportLayout(const ReportData &data);
    // Lays the lines out again after more of the data was read.
    void refresh();

    int linesPerPage() const { return m_linesPerPage; }
    int lineCount() const { return m_lineCount; }
    int pageCount() const;
    bool pageCountKnown() const;
    // The lines of page `page` (0-based); empty past the last page.
    QVector<Line> linesOfPage(int page) const;
    Line line(int index) const;

private:
    const ReportData &m_data;
    int m_linesPerPage = 1;
    int m_lineCount = 0;
    bool m_subtotals = false;
    bool m_totalLine = false;
    QVector<int> m_groupFirstLine;
};

} // namespace gavelry
