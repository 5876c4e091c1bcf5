#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "ScriptServer.h"

namespace gavelry::test {

// A push server as ntfy takes posts (push_server.py under /usr/bin/python3)
// on a free loopback port, for as long as the object lives. It records
// every POST whole before it answers: Ok with 200, Fail with 500,
// Redirect with 302 to /elsewhere, Stall never.
//
//   PushServer server(PushServer::Ok);
//   QVERIFY2(server.start(), qPrintable(server.errorString()));
class PushServer
{
public:
    enum Mode { Ok, Fail, Redirect, Stall };

    explicit PushServer(Mode mode = Ok);

    bool start();
    QString errorString() const { return m_error.isEmpty() ? m_server.errorString() : m_error; }

    // "http://127.0.0.1:<port>"
    QString url() const;
    // The posts received so far: {"path", "headers" (lower-case names),
    // "body"}.
    QList<QJsonObject> posts() const;

private:
    Mode m_mode;
    QTemporaryDir m_dir;
    ScriptServer m_server{QStringLiteral("the push server")};
    QString m_error;
};

} // namespace gavelry::test
