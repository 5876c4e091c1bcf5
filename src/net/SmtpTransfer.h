#pragma once

#include "CurlTransfer.h"

#include "core/settings/SmtpAccount.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gavelry {

// What one SMTP send needs: where, who, how protected, and the message.
struct SmtpJob
{
    QString url;          // smtp://host[:port] or smtps://host[:port]
    SmtpSecurity security = SmtpSecurity::None;
    SmtpAccount account;
    QString caFile;       // empty: the system's certificate store
    QString sender;       // bare address
    QStringList recipients;
    QByteArray message;   // headers, blank line, body: CR LF throughout
    // A server may take ten minutes to answer the end of a message (RFC
    // 5321, 4.5.3.2), and libcurl's low-speed check runs during that wait
    // too; the whole send gets three times that.
    TransferLimits limits{.lowSpeedBytes = 1, .lowSpeedSeconds = 600, .totalSeconds = 1800, .replySeconds = 600};
};

// One message sent over libcurl. The callbacks record what the server
// said and emit the progress as signals; nothing else happens inside
// libcurl. A send given up before the whole message went out never ends
// it: the reading stops and the connection is shut down, so the server
// drops the part it got.
class SmtpTransfer : public CurlTransfer
{
    Q_OBJECT
public:
    explicit SmtpTransfer(const SmtpJob &job);
    ~SmtpTransfer() override;

    // The server's reason for a failure: its latest refusal ("550 5.1.1
    // Unknown user"), unless a later command went through; empty when it
    // refused nothing. Read after `finished`.
    QString failureReply() const { return QString::fromUtf8(m_failureReply); }

Q_SIGNALS:
    void connecting();
    void greeted();
    void replyReceived(int code);
    void sendingMessage();
    // The whole message has gone out; the server's acceptance is next.
    void messageSent();

private:
    static size_t onReply(char *data, size_t size, size_t count, void *self);
    static size_t onRead(char *buffer, size_t size, size_t count, void *self);
    static int onSocket(void *self, curl_socket_t socket, curlsocktype purpose);

    QByteArray m_message;
    qsizetype m_sent = 0;
    QByteArray m_failureReply;
    bool m_greeted = false;
    curl_slist *m_recipients = nullptr;
};

} // namespace gavelry
