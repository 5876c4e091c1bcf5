#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace gavelry {

// A file sent with a letter: the name the recipient sees, its MIME type
// (for example "application/pdf") and its bytes, read when it was attached
// so that what is sent is what was made.
struct MailAttachment
{
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

using MailAttachments = QList<MailAttachment>;

} // namespace gavelry
