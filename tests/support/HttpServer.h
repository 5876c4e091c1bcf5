#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include "ScriptServer.h"

namespace gavelry::test {

// A real web server (Python's http.server under /usr/bin/python3) on a free
// loopback port, for as long as the object lives. Every GET gets the same
// page, sent in the given pieces with a pause between them, so the client
// sees them as separate pieces of data. HEAD gets the headers alone.
//
//   HttpServer server({.pieces = {"<html>", "</html>"}});
//   QVERIFY2(server.start(), qPrintable(server.errorString()));
class HttpServer
{
public:
    enum Mode { Serve, NotFound, CloseEarly, Redirect, RedirectLoop, Flood, FloodAnnounced, Stall, Trickle };

    struct Options
    {
        QList<QByteArray> pieces;
        // NotFound answers 404; CloseEarly announces the whole length, sends
        // the first piece and closes the connection. Redirect sends the
        // page's address on once (to `location` when it is given);
        // RedirectLoop never stops redirecting. Flood sends 64 MB after the
        // pieces (FloodAnnounced with their length); Stall sends the pieces
        // and then nothing; Trickle one byte every 0.3 s without end.
        Mode mode = Serve;
        QByteArray location = {};
        QByteArray contentType = "text/html; charset=utf-8";
        // HTTPS with a self-signed certificate (certificateFile()).
        bool tls = false;
        // Serves the files of this folder instead of the pieces, as a web
        // host serves pictures.
        QString folder = {};
        // The Date every response carries is the computer's clock moved by
        // this much: a server whose clock is ahead (positive) or behind.
        double dateOffsetSeconds = 0;
        // Sent as the Date instead (garbage, say); an empty one sends none.
        std::optional<QByteArray> dateHeader = {};
        // Header lines every response carries as well ("Age: 30").
        QList<QByteArray> headers = {};
    };

    explicit HttpServer(const Options &options);
    ~HttpServer();

    bool start();
    QString errorString() const { return m_error.isEmpty() ? m_server.errorString() : m_error; }

    // "http://127.0.0.1:<port>/sell", or https
    QString url() const;
    // "http://127.0.0.1:<port>", or https
    QString rootUrl() const;
    // The certificate to trust for HTTPS; empty without.
    QString certificateFile() const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    ScriptServer m_server{QStringLiteral("the web server")};
    QString m_error;
};

} // namespace gavelry::test
