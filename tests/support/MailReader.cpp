/*
 * Runs read_mail.py from the folder named by GAVELRY_SOURCE_DIR, feeds it the raw message on
 * standard input, and parses the JSON it prints into an object.
 */
#include "MailReader.h"

#include <QJsonDocument>
#include <QProcess>

namespace gavelry::test {

QJsonObject readMail(const QByteArray &raw, QString *error)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/tests/support/read_mail.py")});
    if (!reader.waitForStarted(10000)) {
        *error = QStringLiteral("the reader did not start: ") + reader.errorString();
        return {};
    }
    reader.write(raw);
    // Closing the write channel sends end of input, so the script can tell that the whole message
    // has arrived.
    reader.closeWriteChannel();
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        *error = QStringLiteral("the reader failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return {};
    }
    // Cleared on success, so a caller's earlier error text does not survive.
    error->clear();
    return document.object();
}

} // namespace gavelry::test
