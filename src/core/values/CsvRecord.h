#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gavelry::CsvRecord {

// One record of a CSV file for a spreadsheet, RFC 4180: fields quoted when
// they hold a quote, a comma or a line break (quotes doubled), joined by
// commas, CR LF after it, in UTF-8.
QByteArray line(const QStringList &fields);

// A text field as written. Spreadsheets take a cell that starts with one of
// = + - @ (or a tab or CR, which they trim first) as a formula, and item,
// seller and buyer texts are often typed by other people: such a text is
// written behind an apostrophe, which spreadsheets read as "text follows".
// Numbers, amounts and dates are not passed through here, so a negative
// amount stays a number. A text that itself starts with apostrophes before
// such a character gets one more, so that every written field reads back
// as one text only.
QString text(const QString &text);

// The text a field written by text() stands for: one leading apostrophe
// taken off where text() put it, anything else as it is.
QString untext(const QString &field);

// What a CSV file starts with so that spreadsheets read it as UTF-8.
inline constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace gavelry::CsvRecord
