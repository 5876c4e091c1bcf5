#include "CsvRecord.h"

namespace gavelry::CsvRecord {

QByteArray line(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields) {
        const bool needsQuotes = f.contains(u'"') || f.contains(u',') || f.contains(u'\n') || f.contains(u'\r');
        quoted << (needsQuotes ? u'"' + QString(f).replace(u'"', QStringLiteral("\"\"")) + u'"' : f);
    }
    return quoted.join(u',').toUtf8() + "\r\n";
}

namespace {

// True when a spreadsheet would run the text as a formula, or when it is
// such a text behind apostrophes: an apostrophe is then added in front,
// and untext() takes exactly one off again.
bool needsApostrophe(QStringView text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i < text.size() && formulaStarts.contains(text[i]);
}

} // namespace

QString text(const QString &text)
{
    if (needsApostrophe(text))
        return u'\'' + text;
    return text;
}

QString untext(const QString &field)
{
    if (field.startsWith(u'\'') && needsApostrophe(field))
        return field.mid(1);
    return field;
}

} // namespace gavelry::CsvRecord
