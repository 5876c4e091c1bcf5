#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace gavelry::test {

// What a mail program makes of a message as it arrived: read_mail.py parses
// it with Python's email package and gives the decoded headers, the text,
// the attachments (name, type, bytes in base64) and the parser's defects.
// An empty object, with `error` saying why, when the reader fails.
QJsonObject readMail(const QByteArray &raw, QString *error);

} // namespace gavelry::test
