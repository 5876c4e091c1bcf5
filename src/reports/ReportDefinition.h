#pragma once

// The layout of one report, read from a report definition file (.rpt) in
// the application folder. The file is text of our own, UTF-8, one setting a
// line; the layout lives in the file, not in the program, so a trader can
// change what a report prints without a new build.
//
// Format "gavelry-report 1":
//
//   # a comment line; blank lines are ignored
//   gavelry-report: 1                 first setting; the format's version
//   title: Items Bought               printed at the top of every page
//   table: buying                     the one table the report reads
//   group: Status                     optional: a heading, the rows and a
//                                     subtotal line for each value, in
//                                     ascending order
//   sort: Close Date, ID desc         order of the rows (within a group);
//                                     the row's storage order breaks ties
//   totals: bid, Shipping Cost        optional: columns summed for each
//                                     group and for the whole report
//                                     (money or integer columns)
//   page: letter portrait             a4, letter or legal; portrait or
//                                     landscape
//   margins: 12                       millimetres, on every side
//   font-size: 8                      points
//   row-height: 5                     millimetres; every line of the report
//                                     is one row high, so the page count
//                                     follows from row and group counts
//   row-count: no                     optional: leaves out the line that
//                                     counts the rows (yes by default)
//   column: Close Date | Closed | 22 | left | date
//                                     one per printed column, left to right:
//                                     column name | heading | width in
//                                     millimetres | left, right or center |
//                                     text, money, date or integer
//
// Table and column names are matched without regard to case and are
// checked against the database before anything is read; the program builds
// its statements from those checked names alone and never runs statement
// text from a file. Any other setting, a second "table" or an unknown value
// is refused with the file's name and the line.

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

namespace gavelry {

enum class ReportFormat { Text, Money, Date, Integer };

struct ReportColumn
{
    QString name;
    QString heading;
    double widthMm = 20;
    Qt::Alignment alignment = Qt::AlignLeft;
    ReportFormat format = ReportFormat::Text;
};

struct ReportSortKey
{
    QString column;
    bool descending = false;
};

struct ReportPageSetup
{
    enum class Size { A4, Letter, Legal };
    Size size = Size::Letter;
    bool landscape = false;
    double marginMm = 12;
    double fontPoints = 8;
    double rowHeightMm = 5;

    // Paper size in millimetres, turned for landscape.
    double widthMm() const;
    double heightMm() const;
    // The paper as a device takes it: the named size, its orientation and no
    // margins (the report keeps its own). A named size, not a custom one of
    // the turned dimensions, so that a print dialog shows and keeps it.
    QPageLayout pageLayout() const;
};

struct ReportDefinition
{
    static constexpr int FormatVersion = 1;

    QString fileName; // as given, for messages
    QString title;
    QString table;
    QString groupBy; // empty: no groups
    QVector<ReportSortKey> sort;
    QStringList totals;
    QVector<ReportColumn> columns;
    ReportPageSetup page;
    bool showRowCount = true;

    // Reads a definition file: 53 when it is missing, 75 when it cannot be
    // read, 380 naming the file and the line when its text is not a
    // definition of this format.
    static ReportDefinition load(const QString &path);
    static ReportDefinition parse(const QString &text, const QString &fileName);

    int columnIndex(const QString &name) const; // case-insensitive; -1 when absent
    double contentWidthMm() const;              // the columns side by side
};

} // namespace gavelry
