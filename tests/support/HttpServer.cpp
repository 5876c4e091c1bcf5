/*
 * Starts http_server.py through ScriptServer with arguments built from Options: the response mode,
 * the content type, each body piece first written to its own file in a private temporary folder,
 * and optionally a folder, a redirect location, a date offset or date header, extra headers and a
 * self-signed certificate for HTTPS. The URLs read the port from m_server, so they are meaningful
 * only after start() has succeeded.
 */
#include "HttpServer.h"
#include "Loopback.h"

#include <QFile>

namespace gavelry::test {

namespace {

// Maps each Mode to the word given to the script's --mode; the empty string after the switch is
// reached only for a value outside the enum.
QString modeArgument(HttpServer::Mode mode)
{
    switch (mode) {
    case HttpServer::Serve: return QStringLiteral("ok");
    case HttpServer::NotFound: return QStringLiteral("404");
    case HttpServer::CloseEarly: return QStringLiteral("close");
    case HttpServer::Redirect: return QStringLiteral("redirect");
    case HttpServer::RedirectLoop: return QStringLiteral("loop");
    case HttpServer::Flood: return QStringLiteral("flood");
    case HttpServer::FloodAnnounced: return QStringLiteral("flood-announced");
    case HttpServer::Stall: return QStringLiteral("stall");
    case HttpServer::Trickle: return QStringLiteral("trickle");
    }
    return QString();
}

} // namespace

HttpServer::HttpServer(const Options &options)
    : m_options(options)
{
}

HttpServer::~HttpServer() = default;

QString HttpServer::url() const
{
    return rootUrl() + QStringLiteral("/sell");
}

QString HttpServer::rootUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_options.tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_server.port());
}

QString HttpServer::certificateFile() const
{
    return m_options.tls ? m_dir.filePath(QStringLiteral("cert.pem")) : QString();
}

bool HttpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the web server");
        return false;
    }
    QStringList arguments{QStringLiteral("--mode"), modeArgument(m_options.mode),
                          QStringLiteral("--content-type"), QString::fromLatin1(m_options.contentType)};
    // Pieces are passed as files named piece0, piece1 and so on, in order, so their bytes reach
    // the script unchanged; a failed or short write stops start() before the server is launched.
    for (qsizetype i = 0; i < m_options.pieces.size(); ++i) {
        QFile piece(m_dir.filePath(QStringLiteral("piece%1").arg(i)));
        if (!piece.open(QIODevice::WriteOnly) || piece.write(m_options.pieces[i]) != m_options.pieces[i].size()) {
            m_error = QStringLiteral("cannot write a piece for the web server");
            return false;
        }
        arguments << QStringLiteral("--piece") << piece.fileName();
    }
    if (!m_options.folder.isEmpty())
        arguments << QStringLiteral("--folder") << m_options.folder;
    if (!m_options.location.isEmpty())
        arguments << QStringLiteral("--location") << QString::fromLatin1(m_options.location);
    // Zero means no offset, so the flag is left out; dateHeader is passed whenever it holds a
    // value, even an empty one.
    if (m_options.dateOffsetSeconds != 0)
        arguments << QStringLiteral("--date-offset") << QString::number(m_options.dateOffsetSeconds);
    if (m_options.dateHeader)
        arguments << QStringLiteral("--date-header") << QString::fromLatin1(*m_options.dateHeader);
    // One --header pair per entry, in the order given.
    for (const QByteArray &header : m_options.headers)
        arguments << QStringLiteral("--header") << QString::fromLatin1(header);
    if (m_options.tls) {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        // The certificate is made after the other arguments but before the script starts, at the
        // path certificateFile() reports for a client to trust.
        if (!makeLoopbackCertificate(certificateFile(), key, &m_error))
            return false;
        arguments << QStringLiteral("--cert") << certificateFile() << QStringLiteral("--key") << key;
    }
    return m_server.start(QStringLiteral("http_server.py"), arguments);
}

} // namespace gavelry::test
