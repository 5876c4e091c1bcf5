#include "CsvReader.h"

#include <QHash>

namespace gavelry {

const QString &CsvReader::delimiters()
{
    static const QString all = QStringLiteral(",;\t|");
    return all;
}

QChar CsvReader::detectDelimiter(QStringView text)
{
    // Enough records to see a pattern, few enough to stay instant on a
    // large file.
    constexpr int Sample = 20;
    QChar best = u',';
    double bestScore = 0;
    for (const QChar candidate : delimiters()) {
        CsvReader reader(text, candidate);
        CsvLine record;
        QHash<qsizetype, int> recordsByWidth;
        int records = 0;
        while (records < Sample && reader.next(record)) {
            ++recordsByWidth[record.fields.size()];
            ++records;
        }
        // The share of the records that have the width most of them have;
        // of two delimiters that split as evenly, the one that splits into
        // more fields. A delimiter that splits nothing scores nothing.
        for (auto it = recordsByWidth.cbegin(); it != recordsByWidth.cend(); ++it) {
            if (it.key() < 2)
                continue;
            const double score = double(it.value()) / records * 1000 + double(it.key()) / 1000;
            if (score > bestScore) {
                bestScore = score;
                best = candidate;
            }
        }
    }
    return best;
}

CsvReader::CsvReader(QStringView text, QChar delimiter)
    : m_text(text)
    , m_delimiter(delimiter)
{
}

QString CsvReader::readQuoted()
{
    QString field;
    ++m_pos; // the opening quote
    const qsizetype size = m_text.size();
    for (;;) {
        const qsizetype quote = m_text.indexOf(u'"', m_pos);
        const qsizetype stop = quote < 0 ? size : quote;
        const QStringView part = m_text.sliced(m_pos, stop - m_pos);
        m_line += int(part.count(u'\n')) + int(part.count(u'\r')) - int(part.count(u"\r\n"));
        field += part;
        if (quote < 0) {
            m_pos = size;
            return field;
        }
        if (quote + 1 < size && m_text[quote + 1] == u'"') {
            field += u'"';
            m_pos = quote + 2;
            continue;
        }
        m_pos = quote + 1;
        return field;
    }
}

bool CsvReader::next(CsvLine &record)
{
    const qsizetype size = m_text.size();
    // Empty lines between records are not records.
    while (m_pos < size && (m_text[m_pos] == u'\n' || m_text[m_pos] == u'\r')) {
        if (m_text[m_pos] == u'\r' && m_pos + 1 < size && m_text[m_pos + 1] == u'\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }
    if (m_pos >= size)
        return false;
    record.line = m_line;
    record.fields.clear();
    const QChar delimiter = m_delimiter;
    for (;;) {
        QString field;
        const bool quoted = m_pos < size && m_text[m_pos] == u'"';
        if (quoted)
            field = readQuoted();
        // The rest of the field, up to the delimiter or the end of the line.
        qsizetype end = m_pos;
        while (end < size) {
            const QChar c = m_text[end];
            if (c == delimiter || c == u'\n' || c == u'\r')
                break;
            ++end;
        }
        if (!quoted)
            field = m_text.sliced(m_pos, end - m_pos).toString();
        else if (end > m_pos)
            field += m_text.sliced(m_pos, end - m_pos);
        record.fields.append(field);
        m_pos = end;
        if (m_pos < size && m_text[m_pos] == delimiter) {
            ++m_pos;
            continue;
        }
        // The end of the record: its line break is passed over.
        if (m_pos < size) {
            if (m_text[m_pos] == u'\r' && m_pos + 1 < size && m_text[m_pos + 1] == u'\n')
                ++m_pos;
            ++m_pos;
            ++m_line;
        }
        return true;
    }
}

} // namespace gavelry
