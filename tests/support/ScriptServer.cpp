/*
 * Starts a Python test script as a child process and waits for its first line, "PORT <n>", to
 * learn where it listens. On destruction it closes the script's input so the script stops, killing
 * it if it lingers.
 */
#include "ScriptServer.h"

namespace gavelry::test {

ScriptServer::ScriptServer(const QString &name)
    : m_name(name)
{
    // Only standard error is forwarded to the console; standard output stays readable for the port
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ScriptServer::~ScriptServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    // Three seconds to exit on its own, then a kill and another wait.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool ScriptServer::start(const QString &script, const QStringList &arguments)
{
    const QString path = qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/tests/support/") + script;
    m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{path} + arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("/usr/bin/python3 did not start: ") + m_process.errorString();
        return false;
    }
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(20000)) {
            m_error = m_name + QStringLiteral(" did not report its port");
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    // Any other first line, or a number that does not parse, leaves the port at 0 and counts as
    // failure.
    m_port = line.startsWith("PORT ") ? line.mid(5).toUShort() : 0;
    if (m_port == 0)
        m_error = m_name + QStringLiteral(" said '%1' instead of its port").arg(QString::fromUtf8(line));
    return m_port != 0;
}

} // namespace gavelry::test
