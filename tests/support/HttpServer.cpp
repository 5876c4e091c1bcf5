#include "HttpServer.h"

#include <QFile>

namespace gavelry::test {

namespace {

QString modeArgument(HttpServer::Mode mode)
{
    switch (mode) {
    case HttpServer::Serve: return QStringLiteral("ok");
    case HttpServer::NotFound: return QStringLiteral("404");
    case HttpServer::CloseEarly: return QStringLiteral("close");
    case HttpServer::Redirect: return QStringLiteral("redirect");
    case HttpServer::RedirectLoop: return QStringLiteral("loop");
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
    return QStringLiteral("http://127.0.0.1:%1/sell").arg(m_server.port());
}

bool HttpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the web server");
        return false;
    }
    QStringList arguments{QStringLiteral("--mode"), modeArgument(m_options.mode),
                          QStringLiteral("--content-type"), QString::fromLatin1(m_options.contentType)};
    for (qsizetype i = 0; i < m_options.pieces.size(); ++i) {
        QFile piece(m_dir.filePath(QStringLiteral("piece%1").arg(i)));
        if (!piece.open(QIODevice::WriteOnly) || piece.write(m_options.pieces[i]) != m_options.pieces[i].size()) {
            m_error = QStringLiteral("cannot write a piece for the web server");
            return false;
        }
        arguments << QStringLiteral("--piece") << piece.fileName();
    }
    return m_server.start(QStringLiteral("http_server.py"), arguments);
}

} // namespace gavelry::test
