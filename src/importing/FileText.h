#pragma once

#include <QByteArrayView>
#include <QString>

namespace gavelry {

// The encodings a file to import may be in: UTF-8 (with or without a byte
// order mark), or the 8-bit code page of a Western Windows system, which
// is what older spreadsheets and tools write and a superset of Latin-1.
enum class TextEncoding { Utf8, Windows1252 };

// Turns a file's bytes into text.
class FileText
{
public:
    // UTF-8 when the file starts with its byte order mark or all of its
    // bytes are valid UTF-8; Windows-1252 otherwise.
    static TextEncoding detect(QByteArrayView bytes);
    // The text, without a byte order mark.
    static QString decode(QByteArrayView bytes, TextEncoding encoding);
    static QString name(TextEncoding encoding);
};

} // namespace gavelry
