/*
 * Runs push_server.py in the chosen mode with a log file in its own temporary folder, and reads
 * that log back as one JSON object per line to report the posts received.
 */
#include "PushServer.h"

#include <QFile>
#include <QJsonDocument>

namespace gavelry::test {

PushServer::PushServer(Mode mode)
    : m_mode(mode)
{
}

QString PushServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
}

bool PushServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the push server");
        return false;
    }
    // Indexed by Mode, so this order must match the enum: Ok, Fail, Redirect, Stall.
    const char *modes[] = {"ok", "fail", "redirect", "stall"};
    return m_server.start(QStringLiteral("push_server.py"),
                          {QStringLiteral("--mode"), QString::fromLatin1(modes[m_mode]), QStringLiteral("--log"),
                           m_dir.filePath(QStringLiteral("posts.jsonl"))});
}

QList<QJsonObject> PushServer::posts() const
{
    QFile log(m_dir.filePath(QStringLiteral("posts.jsonl")));
    QList<QJsonObject> posts;
    if (!log.open(QIODevice::ReadOnly))
        return posts;
    // A line being written has no line end yet.
    for (const QByteArray &line : log.readAll().split('\n')) {
        // The empty piece after the last newline parses to no object and is dropped, like any line
        // that is not a JSON object.
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            posts.append(document.object());
    }
    return posts;
}

} // namespace gavelry::test
