#include "SmtpServer.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gavelry::test {

namespace {

QString securityArgument(SmtpServer::Security security)
{
    switch (security) {
    case SmtpServer::Plain: return QStringLiteral("none");
    case SmtpServer::StartTls: return QStringLiteral("starttls");
    case SmtpServer::SslTls: return QStringLiteral("ssl");
    }
    return QString();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SmtpServer::SmtpServer()
    : SmtpServer(Options{})
{
}

SmtpServer::SmtpServer(const Options &options)
    : m_options(options)
{
}

SmtpServer::~SmtpServer() = default;

QString SmtpServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.port());
}

QString SmtpServer::certificateFile() const
{
    return m_options.security == Plain ? QString() : m_dir.filePath(QStringLiteral("cert.pem"));
}

bool SmtpServer::makeCertificate()
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificateFile()});
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make the certificate: %1 %2")
                      .arg(openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

bool SmtpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the mail server");
        return false;
    }
    QDir(m_dir.path()).mkdir(QStringLiteral("mail"));
    QStringList arguments{QStringLiteral("--folder"), m_dir.filePath(QStringLiteral("mail")),
                          QStringLiteral("--security"), securityArgument(m_options.security)};
    if (m_options.security != Plain) {
        if (!makeCertificate())
            return false;
        arguments << QStringLiteral("--cert") << certificateFile() << QStringLiteral("--key")
                  << m_dir.filePath(QStringLiteral("key.pem"));
    }
    if (!m_options.user.isEmpty())
        arguments << QStringLiteral("--user") << m_options.user << QStringLiteral("--password") << m_options.password;
    if (!m_options.rejectRecipient.isEmpty())
        arguments << QStringLiteral("--reject") << m_options.rejectRecipient;
    if (m_options.stall)
        arguments << QStringLiteral("--stall");

    return m_server.start(QStringLiteral("smtp_server.py"), arguments);
}

quint16 SmtpServer::closedPort()
{
    // Bound and closed again without listening: free, and refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

QList<QByteArray> SmtpServer::messages() const
{
    QList<QByteArray> found;
    const QDir mail(m_dir.filePath(QStringLiteral("mail")));
    for (const QString &name : mail.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
        found.append(readFile(mail.filePath(name)));
    return found;
}

QList<SmtpServer::Envelope> SmtpServer::envelopes() const
{
    QList<Envelope> found;
    const QDir mail(m_dir.filePath(QStringLiteral("mail")));
    for (const QString &name : mail.entryList({QStringLiteral("*.env")}, QDir::Files, QDir::Name)) {
        QStringList lines = QString::fromUtf8(readFile(mail.filePath(name))).split(u'\n');
        const QString sender = lines.takeFirst();
        found.append({sender, lines});
    }
    return found;
}

} // namespace gavelry::test
