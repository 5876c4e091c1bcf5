#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace gavelry {

// One record of a CSV file and the line of the file it starts on (1 for
// the first), so that a refused row can be found in the file again.
struct CsvLine
{
    int line = 0;
    QStringList fields;
};

// Reads the records of a CSV text one after the other, RFC 4180: fields
// between double quotes may hold the delimiter, line breaks and doubled
// quotes; records end at CR LF, LF or CR. Lines with nothing on them are
// passed over. Lenient where spreadsheets are: text after a closing quote
// is kept, and an unclosed quote runs to the end of the file.
class CsvReader
{
public:
    // The delimiters a file may use: comma, semicolon, tab, pipe.
    static const QString &delimiters();
    // The delimiter of the candidates above that splits the first records
    // into the same number of fields (most of them, when several do);
    // a comma when none does.
    static QChar detectDelimiter(QStringView text);

    CsvReader(QStringView text, QChar delimiter);

    // The next record; false at the end of the text.
    bool next(CsvLine &record);
    // How far the reader has come, in characters of the text.
    qsizetype position() const { return m_pos; }

private:
    QString readQuoted();
    QStringView m_text;
    QChar m_delimiter;
    qsizetype m_pos = 0;
    int m_line = 1;
};

} // namespace gavelry
