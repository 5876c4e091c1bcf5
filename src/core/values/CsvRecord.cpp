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

QString text(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return u'\'' + text;
    return text;
}

} // namespace gavelry::CsvRecord
