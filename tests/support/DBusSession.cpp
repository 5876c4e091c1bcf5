/*
 * Runs two helper processes for the tests: a private dbus-daemon, whose first printed line is
 * taken as the bus address and put into DBUS_SESSION_BUS_ADDRESS, and the Python notification
 * service, which must print READY before it is used. Both send their standard error straight to
 * the test's, so standard output carries only what is parsed here. notifications() keeps a buffer
 * of partial output between calls and turns each complete line into JSON, and invoke() writes one
 * command line to the service's standard input.
 */
#include "DBusSession.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

#include <sys/prctl.h>

namespace gavelry::test {

namespace {

// Closing standard input first lets a process that reads its input see end of file and end on its
// own; only if it has not finished within three seconds is it killed, followed by a second wait.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// The first line the process prints, within `ms`; empty when none comes.
QByteArray firstLine(QProcess &process, int ms)
{
    // Loops because a read can deliver part of a line; each wait gets the full `ms` again, so the
    // total can exceed `ms` when output trickles in.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(ms))
            return QByteArray();
    }
    // trimmed() drops the newline and any surrounding spaces.
    return process.readLine().trimmed();
}

} // namespace

DBusSession::DBusSession()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes takes its bus with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

DBusSession::~DBusSession()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool DBusSession::start()
{
    // session.conf gives the usual policy; without it, the daemon's own
    // session defaults.
    const QString config = QStringLiteral("/usr/share/dbus-1/session.conf");
    // --nofork keeps the daemon as this child so that m_process can kill it; --print-address=1
    // writes the address to file descriptor 1, standard output, where firstLine() reads it.
    const QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                QFile::exists(config) ? QStringLiteral("--config-file=") + config
                                                      : QStringLiteral("--session")};
    m_process.start(QStringLiteral("dbus-daemon"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_process.errorString();
        return false;
    }
    // An empty address means no line came within ten seconds; because the error channel is
    // forwarded, any complaint from the daemon shows in the test log.
    m_address = QString::fromUtf8(firstLine(m_process, 10000));
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon did not print its address");
        return false;
    }
    // Set in this process's environment, so it reaches session-bus connections made later in this
    // process and children started after this point.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return true;
}

NotificationService::NotificationService()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

NotificationService::~NotificationService()
{
    stop(m_process);
}

bool NotificationService::start()
{
    // The script is looked up under the folder named by GAVELRY_SOURCE_DIR; when that variable is
    // unset, the path starts at the file system root.
    const QString path =
        qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/tests/support/notification_service.py");
    m_process.start(QStringLiteral("/usr/bin/python3"), {path});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("/usr/bin/python3 did not start: ") + m_process.errorString();
        return false;
    }
    // Up to twenty seconds for the first line; anything other than READY, including an empty line
    // when nothing came, fails the start.
    const QByteArray line = firstLine(m_process, 20000);
    if (line != "READY")
        m_error = QStringLiteral("the notification service said '%1' instead of READY").arg(QString::fromUtf8(line));
    return line == "READY";
}

QList<QJsonObject> NotificationService::notifications()
{
    // Output accumulates in m_pending across calls, so a JSON line split between two reads is
    // parsed only once its newline has arrived.
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // A line that is not a JSON object gives an empty object, which the summary check below
        // drops, as it drops any object without a summary.
        const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
        m_pending.remove(0, end + 1);
        if (line.contains(QLatin1String("summary")))
            m_notifications.append(line);
    }
    // The whole list since start is returned on every call, not just the entries new since the
    // last one.
    return m_notifications;
}

void NotificationService::invoke(uint id, const QString &action)
{
    // One command per line on the service's standard input; the wait makes sure the bytes have
    // left this process before the test polls for their effect.
    m_process.write(QStringLiteral("invoke %1 %2\n").arg(id).arg(action).toUtf8());
    m_process.waitForBytesWritten(3000);
}

} // namespace gavelry::test
