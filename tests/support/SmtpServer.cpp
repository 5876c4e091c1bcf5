/*
 * Starts smtp_server.py with arguments built from Options, giving it a mail subfolder of its
 * temporary folder where it stores each message and envelope as files, and reads those files back
 * in name order. With TLS, it first makes a self-signed certificate and key beside the mail
 * folder.
 */
#include "SmtpServer.h"
#include "Loopback.h"

#include <QDir>
#include <QFile>

namespace gavelry::test {

namespace {

QString securityArgument(SmtpServer::Security security)
{
    // Maps each Security value to the script's --security word; the trailing empty string is
    // reached only by a value outside the enum.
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
    // An unreadable file counts as empty rather than failing the whole listing.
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
    // The same path start() writes to, so the file exists only after a successful start with TLS.
    return m_options.security == Plain ? QString() : m_dir.filePath(QStringLiteral("cert.pem"));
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
        if (!makeLoopbackCertificate(certificateFile(), m_dir.filePath(QStringLiteral("key.pem")), &m_error))
            return false;
        arguments << QStringLiteral("--cert") << certificateFile() << QStringLiteral("--key")
                  << m_dir.filePath(QStringLiteral("key.pem"));
    }
    // Authentication is asked for only when a user is set; the password is passed along even if it
    // is empty.
    if (!m_options.user.isEmpty())
        arguments << QStringLiteral("--user") << m_options.user << QStringLiteral("--password") << m_options.password;
    if (!m_options.rejectRecipient.isEmpty())
        arguments << QStringLiteral("--reject") << m_options.rejectRecipient;
    if (m_options.stall)
        arguments << QStringLiteral("--stall");
    // The script takes seconds, so 250 ms becomes "0.25"; zero or a negative delay adds no flag,
    // here and for the accept delay.
    if (m_options.replyDelayMs > 0)
        arguments << QStringLiteral("--reply-delay") << QString::number(m_options.replyDelayMs / 1000.0);
    if (m_options.acceptDelayMs > 0)
        arguments << QStringLiteral("--accept-delay") << QString::number(m_options.acceptDelayMs / 1000.0);

    return m_server.start(QStringLiteral("smtp_server.py"), arguments);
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
        // The first line is taken as the sender, and every remaining line, empty ones included, as
        // a recipient.
        QStringList lines = QString::fromUtf8(readFile(mail.filePath(name))).split(u'\n');
        const QString sender = lines.takeFirst();
        found.append({sender, lines});
    }
    return found;
}

} // namespace gavelry::test
