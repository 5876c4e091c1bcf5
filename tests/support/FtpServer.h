#pragma once

#include "ScriptServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace gavelry::test {

// A real FTP server (pyftpdlib under /usr/bin/python3) on a free loopback
// port, for as long as the object lives, with one user whose home folder
// the test can look into.
//
//   FtpServer server({.tls = true});
//   QVERIFY2(server.start(), qPrintable(server.errorString()));
class FtpServer
{
public:
    struct Options
    {
        QString user = QStringLiteral("seller");
        QString password = QStringLiteral("s3cret");
        // Explicit TLS required on control and data connections, with a
        // self-signed certificate (certificateFile()).
        bool tls = false;
        // The control connection is closed when a file of this name is
        // stored.
        QString dropOn;
        // A STOR of a file of this name is never answered.
        QString stallOn;
        // The "226" after a file and the "221" to QUIT come this late.
        int replyDelayMs = 0;
    };

    FtpServer();
    explicit FtpServer(const Options &options);

    bool start();
    QString errorString() const { return m_error.isEmpty() ? m_server.errorString() : m_error; }

    // "127.0.0.1:<port>"
    QString host() const;
    QString certificateFile() const;
    // The user's home folder.
    QString root() const;
    // Makes a folder under the home folder.
    void makeFolder(const QString &name) const;
    // A stored file's bytes, by its path under the home folder; empty when
    // it is not there.
    QByteArray file(const QString &name) const;
    // The files under the home folder, relative paths, sorted.
    QStringList files() const;
    // The session events so far ("connect", "login seller", "received
    // a.jpg", ...).
    QStringList events() const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    ScriptServer m_server{QStringLiteral("the FTP server (pyftpdlib)")};
    QString m_error;
};

} // namespace gavelry::test
