/*
 * Starts ftp_server.py through ScriptServer with arguments built from Options, inside a private
 * temporary folder that holds the user's home folder, the event log and, for TLS, a freshly made
 * certificate and key. After start(), the test inspects the server's state directly in that
 * folder: stored files come from the home folder, session events from the log file. host() reads
 * the port from m_server, so its answer is meaningful only once start() has succeeded.
 */
#include "FtpServer.h"
#include "Loopback.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace gavelry::test {

FtpServer::FtpServer()
    : FtpServer(Options{})
{
}

FtpServer::FtpServer(const Options &options)
    : m_options(options)
{
}

QString FtpServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.port());
}

QString FtpServer::certificateFile() const
{
    return m_options.tls ? m_dir.filePath(QStringLiteral("cert.pem")) : QString();
}

QString FtpServer::root() const
{
    return m_dir.filePath(QStringLiteral("home"));
}

void FtpServer::makeFolder(const QString &name) const
{
    QDir(root()).mkpath(name);
}

bool FtpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the FTP server");
        return false;
    }
    // The home folder must exist before the script is given it with --root; the result of mkdir is
    // not checked.
    QDir(m_dir.path()).mkdir(QStringLiteral("home"));
    QStringList arguments{QStringLiteral("--root"), root(), QStringLiteral("--log"),
                          m_dir.filePath(QStringLiteral("events.log")), QStringLiteral("--user"), m_options.user,
                          QStringLiteral("--password"), m_options.password};
    if (m_options.tls) {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        // The certificate is written to the path certificateFile() reports, so that a client can
        // be given it to trust; m_error is passed in for the failure message.
        if (!makeLoopbackCertificate(certificateFile(), key, &m_error))
            return false;
        arguments << QStringLiteral("--tls") << QStringLiteral("--cert") << certificateFile() << QStringLiteral("--key")
                  << key;
    }
    if (!m_options.dropOn.isEmpty())
        arguments << QStringLiteral("--drop-on") << m_options.dropOn;
    if (!m_options.stallOn.isEmpty())
        arguments << QStringLiteral("--stall-on") << m_options.stallOn;
    // The delay is passed in seconds: a replyDelayMs of 1500 becomes "1.5", and zero or less adds
    // no flag.
    if (m_options.replyDelayMs > 0)
        arguments << QStringLiteral("--reply-delay") << QString::number(m_options.replyDelayMs / 1000.0);
    return m_server.start(QStringLiteral("ftp_server.py"), arguments);
}

QByteArray FtpServer::file(const QString &name) const
{
    QFile f(QDir(root()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FtpServer::files() const
{
    QStringList found;
    // Subfolders are walked too, so a file stored as photos/a.jpg is listed under that relative
    // path; sorting makes the order independent of the file system.
    QDirIterator it(root(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root()).relativeFilePath(it.next()));
    found.sort();
    return found;
}

QStringList FtpServer::events() const
{
    QFile log(m_dir.filePath(QStringLiteral("events.log")));
    // An empty list when the log cannot be opened; blank lines in it are skipped.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace gavelry::test
