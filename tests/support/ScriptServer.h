#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace gavelry::test {

// A test server written in Python (a script in tests/support), run with
// /usr/bin/python3 for as long as the object lives. The script listens on a
// free loopback port, prints "PORT <n>" and stops when its standard input
// closes.
class ScriptServer
{
public:
    // `name` says which server it is in error texts ("the web server").
    explicit ScriptServer(const QString &name);
    ~ScriptServer();

    // False with errorString() when the script does not start or does not
    // report its port.
    bool start(const QString &script, const QStringList &arguments);
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }

private:
    QString m_name;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace gavelry::test
