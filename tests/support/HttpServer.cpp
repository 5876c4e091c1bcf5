#include "HttpServer.h"

#include <QFile>

namespace gavelry::test {

namespace {

QString serverScript()
{
    return qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/tests/support/http_server.py");
}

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
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

HttpServer::~HttpServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString HttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/sell").arg(m_port);
}

bool HttpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the web server");
        return false;
    }
    QStringList arguments{serverScript(), QStringLiteral("--mode"), modeArgument(m_options.mode),
                          QStringLiteral("--content-type"), QString::fromLatin1(m_options.contentType)};
    for (qsizetype i = 0; i < m_options.pieces.size(); ++i) {
        QFile piece(m_dir.filePath(QStringLiteral("piece%1").arg(i)));
        if (!piece.open(QIODevice::WriteOnly) || piece.write(m_options.pieces[i]) != m_options.pieces[i].size()) {
            m_error = QStringLiteral("cannot write a piece for the web server");
            return false;
        }
        arguments << QStringLiteral("--piece") << piece.fileName();
    }
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("/usr/bin/python3 did not start: ") + m_process.errorString();
        return false;
    }
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(20000)) {
            m_error = QStringLiteral("the web server did not report its port");
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    m_port = line.startsWith("PORT ") ? line.mid(5).toUShort() : 0;
    if (m_port == 0)
        m_error = QStringLiteral("the web server said '%1' instead of its port").arg(QString::fromUtf8(line));
    return m_port != 0;
}

} // namespace gavelry::test
