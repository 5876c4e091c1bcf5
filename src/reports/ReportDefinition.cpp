/*
 * Reads a report definition, a text of "name: value" lines, into a ReportDefinition. Any bad line
 * raises InvalidPropertyValue naming the file and the line. parse() requires the format version as
 * the first setting and hands each later key to a small helper that checks and converts its value.
 * checkComplete() then checks the whole: a table, at least one column, totals that are money or
 * integer columns, and columns that fit between the margins. ReportPageSetup turns the page size
 * and orientation into millimetres and a QPageLayout.
 */
#include "ReportDefinition.h"

#include "core/errors/RuntimeError.h"

#include <QFile>
#include <QFileInfo>


namespace gavelry {

namespace {

// One line being read: where it is, for the message when it is wrong.
struct LineRef
{
    // Held by reference, so the file name must outlive the LineRef.
    const QString &fileName;
    int number;

    // Never returns, so helpers that end in fail() need no return after it.
    [[noreturn]] void fail(const QString &what) const
    {
        raise(ErrorCode::InvalidPropertyValue,
              QStringLiteral("The report definition '%1' is not valid (line %2): %3").arg(fileName).arg(number).arg(what));
    }
};

double positiveNumber(const QString &text, const LineRef &line, const QString &setting)
{
    bool ok = false;
    // Surrounding spaces are trimmed first. For example " 12.5 " gives 12.5, while "0", "-3" or
    // "abc" fail.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value <= 0)
        line.fail(QStringLiteral("%1 must be a positive number, not '%2'.").arg(setting, text.trimmed()));
    return value;
}

// A name as the definition gives it: no brackets, which the statements use
// to quote names.
QString columnName(const QString &text, const LineRef &line)
{
    // Also used for the table name. An empty name fails, as one from a trailing comma in a list
    // would.
    const QString name = text.trimmed();
    if (name.isEmpty())
        line.fail(QStringLiteral("a column name is missing."));
    if (name.contains(u'[') || name.contains(u']'))
        line.fail(QStringLiteral("the name '%1' contains a bracket.").arg(name));
    return name;
}

Qt::Alignment alignmentFrom(const QString &text, const LineRef &line)
{
    // Matched case-insensitively, so "Right" and "RIGHT" both give Qt::AlignRight.
    const QString word = text.trimmed().toLower();
    if (word == u"left")
        return Qt::AlignLeft;
    if (word == u"right")
        return Qt::AlignRight;
    if (word == u"center")
        return Qt::AlignHCenter;
    line.fail(QStringLiteral("the alignment '%1' is none of left, right, center.").arg(text.trimmed()));
}

ReportFormat formatFrom(const QString &text, const LineRef &line)
{
    const QString word = text.trimmed().toLower();
    if (word == u"text")
        return ReportFormat::Text;
    if (word == u"money")
        return ReportFormat::Money;
    if (word == u"date")
        return ReportFormat::Date;
    if (word == u"integer")
        return ReportFormat::Integer;
    line.fail(QStringLiteral("the format '%1' is none of text, money, date, integer.").arg(text.trimmed()));
}

bool yesOrNo(const QString &value, const LineRef &line, const QString &what)
{
    const QString word = value.trimmed().toLower();
    if (word == u"yes")
        return true;
    if (word == u"no")
        return false;
    line.fail(QStringLiteral("%1 is yes or no.").arg(what));
}

ReportColumn columnFrom(const QString &value, const LineRef &line)
{
    // Exactly five '|'-separated fields, for example "price | Price | 25 | right | money". Each
    // field is trimmed by its own check.
    const QStringList fields = value.split(u'|');
    if (fields.size() != 5)
        line.fail(QStringLiteral("a column has five fields: name | heading | width | alignment | format."));
    ReportColumn column;
    column.name = columnName(fields[0], line);
    column.heading = fields[1].trimmed();
    column.widthMm = positiveNumber(fields[2], line, QStringLiteral("the width"));
    column.alignment = alignmentFrom(fields[3], line);
    column.format = formatFrom(fields[4], line);
    return column;
}

QVector<ReportSortKey> sortFrom(const QString &value, const LineRef &line)
{
    QVector<ReportSortKey> keys;
    // Comma-separated names, each with an optional " desc" or " asc" suffix in any case. Chopping
    // 5 or 4 removes the suffix with its space, so "price DESC" sorts by price descending. Only
    // the " desc" suffix sets descending.
    for (const QString &part : value.split(u',')) {
        QString name = part.trimmed();
        ReportSortKey key;
        if (name.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
            key.descending = true;
            name.chop(5);
        } else if (name.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
            name.chop(4);
        }
        key.column = columnName(name, line);
        keys.append(key);
    }
    return keys;
}

void pageFrom(const QString &value, const LineRef &line, ReportPageSetup &page)
{
    // simplified() collapses runs of spaces, so "Letter   Landscape" gives the two words "letter"
    // and "landscape".
    const QStringList words = value.simplified().toLower().split(u' ');
    if (words.size() != 2)
        line.fail(QStringLiteral("the page is given as a size and an orientation."));
    if (words[0] == u"a4")
        page.size = ReportPageSetup::Size::A4;
    else if (words[0] == u"letter")
        page.size = ReportPageSetup::Size::Letter;
    else if (words[0] == u"legal")
        page.size = ReportPageSetup::Size::Legal;
    else
        line.fail(QStringLiteral("the page size '%1' is none of a4, letter, legal.").arg(words[0]));
    if (words[1] != u"portrait" && words[1] != u"landscape")
        line.fail(QStringLiteral("the orientation '%1' is neither portrait nor landscape.").arg(words[1]));
    page.landscape = words[1] == u"landscape";
}

void checkComplete(const ReportDefinition &d, const LineRef &end)
{
    if (d.table.isEmpty())
        end.fail(QStringLiteral("the table is missing."));
    if (d.columns.isEmpty())
        end.fail(QStringLiteral("there is no column."));
    // Totals are found case-insensitively among the columns. A total that names no column or a
    // text or date column fails.
    for (const QString &total : d.totals) {
        const int index = d.columnIndex(total);
        if (index < 0)
            end.fail(QStringLiteral("the total '%1' is not one of the report's columns.").arg(total));
        const ReportFormat f = d.columns[index].format;
        if (f != ReportFormat::Money && f != ReportFormat::Integer)
            end.fail(QStringLiteral("the total '%1' is neither a money nor an integer column.").arg(total));
    }
    // The 0.01 mm slack keeps rounding in summed widths from failing a fit. For example, an A4
    // portrait page with 10 mm margins has 190 mm of room, so columns summing to 190.005 mm still
    // pass.
    const double room = d.page.widthMm() - 2 * d.page.marginMm;
    if (d.contentWidthMm() > room + 0.01)
        end.fail(QStringLiteral("the columns are %1 mm wide, the page has room for %2 mm.")
                     .arg(d.contentWidthMm())
                     .arg(room));
}

} // namespace

double ReportPageSetup::widthMm() const
{
    // Letter and Legal share the 215.9 mm width and differ only in height. Landscape swaps width
    // and height.
    const double w = size == Size::A4 ? 210 : 215.9;
    const double h = size == Size::A4 ? 297 : size == Size::Letter ? 279.4 : 355.6;
    return landscape ? h : w;
}

double ReportPageSetup::heightMm() const
{
    const double w = size == Size::A4 ? 210 : 215.9;
    const double h = size == Size::A4 ? 297 : size == Size::Letter ? 279.4 : 355.6;
    return landscape ? w : h;
}

QPageLayout ReportPageSetup::pageLayout() const
{
    const QPageSize::PageSizeId id = size == Size::A4       ? QPageSize::A4
                                     : size == Size::Letter ? QPageSize::Letter
                                                            : QPageSize::Legal;
    // The layout carries zero margins. marginMm is not applied here.
    return QPageLayout(QPageSize(id), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// A missing file raises FileNotFound. Open or read errors go to raiseFileAccess. Only the file
// name, not the full path, appears in the parse messages.
ReportDefinition ReportDefinition::load(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        raise(ErrorCode::FileNotFound, QStringLiteral("File not found: the report definition '%1'").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileAccess(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseFileAccess(path, file.errorString());
    return parse(QString::fromUtf8(bytes), info.fileName());
}

ReportDefinition ReportDefinition::parse(const QString &text, const QString &fileName)
{
    ReportDefinition d;
    d.fileName = fileName;
    bool versionSeen = false;
    // Line numbers count from 1, including blank lines and comments. A '\r' left by CRLF endings
    // is removed by trimmed().
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const LineRef line{fileName, i + 1};
        const QString content = lines[i].trimmed();
        if (content.isEmpty() || content.startsWith(u'#'))
            continue;
        // Only the first colon splits the key from the value, so a value may contain colons. A
        // line with no colon, or one that starts with a colon, fails.
        const int colon = content.indexOf(u':');
        if (colon <= 0)
            line.fail(QStringLiteral("a setting is written as 'name: value'."));
        const QString key = content.left(colon).trimmed().toLower();
        const QString value = content.mid(colon + 1).trimmed();
        // The first setting that is not blank or a comment must be the version line. Every other
        // key is rejected until it has been seen.
        if (!versionSeen) {
            if (key != u"gavelry-report")
                line.fail(QStringLiteral("the file does not start with 'gavelry-report: %1'.").arg(FormatVersion));
            if (value != QString::number(FormatVersion))
                line.fail(QStringLiteral("format version %1 is not known to this program (it reads version %2).")
                              .arg(value)
                              .arg(FormatVersion));
            versionSeen = true;
        } else if (key == u"title") {
            d.title = value;
        } else if (key == u"table") {
            // Only "table" is refused a second time. A repeated title, group, sort or page
            // replaces the earlier value, while repeated totals and column lines add to the list.
            if (!d.table.isEmpty())
                line.fail(QStringLiteral("a report reads one table."));
            d.table = columnName(value, line);
        } else if (key == u"group") {
            d.groupBy = columnName(value, line);
        } else if (key == u"sort") {
            d.sort = sortFrom(value, line);
        } else if (key == u"totals") {
            for (const QString &name : value.split(u','))
                d.totals.append(columnName(name, line));
        } else if (key == u"page") {
            pageFrom(value, line, d.page);
        } else if (key == u"margins") {
            d.page.marginMm = positiveNumber(value, line, QStringLiteral("margins"));
        } else if (key == u"font-size") {
            d.page.fontPoints = positiveNumber(value, line, QStringLiteral("font-size"));
        } else if (key == u"row-height") {
            d.page.rowHeightMm = positiveNumber(value, line, QStringLiteral("row-height"));
        } else if (key == u"row-count") {
            d.showRowCount = yesOrNo(value, line, QStringLiteral("row-count"));
        } else if (key == u"column") {
            d.columns.append(columnFrom(value, line));
        } else {
            line.fail(QStringLiteral("'%1' is no setting of a report definition.").arg(key));
        }
    }
    // Problems with the whole file are reported at the last line, which is the empty one after a
    // final newline.
    const LineRef end{fileName, int(lines.size())};
    if (!versionSeen)
        end.fail(QStringLiteral("the file is empty."));
    checkComplete(d, end);
    return d;
}

// Compared case-insensitively. Returns the first match, or -1 when no column has that name.
int ReportDefinition::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

double ReportDefinition::contentWidthMm() const
{
    double width = 0;
    for (const ReportColumn &c : columns)
        width += c.widthMm;
    return width;
}

} // namespace gavelry
