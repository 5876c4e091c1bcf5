#pragma once

#include "CurlTransfer.h"

#include "core/settings/ImageHostSecurity.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;
class QTimer;

namespace gavelry {

// The libcurl handle of one FTP session: every call of the FTP client runs
// on it in turn, so libcurl keeps the logged-in control connection between
// them. The callbacks only record what the server said and emit progress;
// nothing else happens inside libcurl. What it recorded is read after
// `finished`, and the next call prepared then (CurlTransfer).
class FtpTransfer : public CurlTransfer
{
    Q_OBJECT
public:
    // Per call: a picture of some megabytes over a poor line gets an hour.
    static constexpr TransferLimits DefaultLimits{.lowSpeedBytes = 1, .lowSpeedSeconds = 60, .totalSeconds = 3600};

    FtpTransfer();
    ~FtpTransfer() override;

    // Once per session, before the login.
    void setSecurity(ImageHostSecurity security, const QString &caFile);
    void setLogin(const QString &user, const QString &password);
    void setTextMode(bool text);

    // What the next start() does. `url` is ftp://host[:port]/path with the
    // path's parts percent-encoded.
    //
    // Opens a connection, reads the server's greeting and closes it again,
    // before any user name is sent.
    void prepareProbe(const QByteArray &url);
    // Logs in (on the first call) and changes to the folder of `url`;
    // `close` ends the session afterwards (QUIT).
    void prepareCommand(const QByteArray &url, bool close);
    // Stores `source` (open for reading) under the name `url` ends with;
    // the transfer reads it on the network thread and closes it.
    void prepareStore(const QByteArray &url, std::unique_ptr<QFile> source);

    // From the login on, a lost control connection must not be made again
    // behind the user's back: libcurl would log in anew and go on.
    void setSessionOpen(bool open) { m_sessionOpen = open; }

    // The server's latest complete reply line ("530 Login incorrect.").
    QString lastReply() const { return QString::fromUtf8(m_lastReply); }
    // Whether the last probe saw a "220" greeting.
    bool greeted() const { return m_greeted; }
    // Whether libcurl still holds the control connection after the last
    // call (read when it finished).
    bool connectionKept() const { return m_connectionKept; }
    // Whether the last call failed because the control connection had gone
    // and was not made again.
    bool refusedReconnect() const { return m_refusedReconnect; }

Q_SIGNALS:
    void sent(qint64 bytes, qint64 total);

protected:
    void finishing() override;
    bool allowConnection(curlsocktype purpose) override;

private:
    void resetCall();
    static size_t onReply(char *data, size_t size, size_t count, void *self);
    static size_t onRead(char *buffer, size_t size, size_t count, void *self);

    bool m_probe = false;
    bool m_greeted = false;
    bool m_sessionOpen = false;
    bool m_expectDataSocket = false;
    bool m_refusedReconnect = false;
    bool m_connectionKept = false;
    QTimer *m_kicker;
    QByteArray m_lastReply;
    std::unique_ptr<QFile> m_source;
    qint64 m_total = 0;
    qint64 m_sent = 0;
};

} // namespace gavelry
