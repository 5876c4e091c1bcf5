#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "ScriptServer.h"

namespace gavelry::test {

// A real mail server (aiosmtpd under /usr/bin/python3) on a free loopback
// port, for as long as the object lives. It keeps every message exactly as
// the DATA arrived, so a test sees the bytes on the wire, not what a mail
// parser makes of them.
//
//   SmtpServer server({.security = SmtpServer::StartTls, .user = "ann", .password = "pw"});
//   QVERIFY2(server.start(), qPrintable(server.errorString()));
class SmtpServer
{
public:
    enum Security { Plain, StartTls, SslTls };

    struct Options
    {
        Security security = Plain;
        // When set, AUTH is required and only this sign-in is accepted.
        QString user;
        QString password;
        // RCPT for this address gets "550 5.1.1 <address>: Recipient
        // address rejected".
        QString rejectRecipient;
        // RCPT is never answered, so a send stays under way.
        bool stall = false;
        // The replies to EHLO, MAIL and RCPT come this late.
        int replyDelayMs = 0;
        // The reply to the end of the message comes this late (after the
        // message is stored).
        int acceptDelayMs = 0;
    };

    struct Envelope
    {
        QString sender;
        QStringList recipients;
    };

    SmtpServer();
    explicit SmtpServer(const Options &options);
    ~SmtpServer();

    // Starts the server (and makes its certificate for TLS); false with
    // errorString() when it cannot.
    bool start();
    QString errorString() const { return m_error.isEmpty() ? m_server.errorString() : m_error; }

    // "127.0.0.1:<port>"
    QString host() const;
    quint16 port() const { return m_server.port(); }
    // The server's self-signed certificate for IP 127.0.0.1 (PEM), to be
    // trusted as a CA file; empty without TLS.
    QString certificateFile() const;

    // The messages received so far, in order of arrival.
    QList<QByteArray> messages() const;
    QList<Envelope> envelopes() const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    ScriptServer m_server{QStringLiteral("the mail server (aiosmtpd)")};
    QString m_error;
};

} // namespace gavelry::test
