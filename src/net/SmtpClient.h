#pragma once

#include "MailAttachment.h"
#include "MailHeaderList.h"
#include "SmtpTransfer.h"

#include "core/settings/SmtpAccount.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace gavelry {

// The outgoing mail component: a remote host, a header list, an error list
// and an asynchronous send whose outcome arrives as events on the
// user-interface thread. No widgets.
//
// A send reports, in this order: the state changes as the connection
// progresses, a protocol state change for every reply of the server, and at
// the end either Disconnected alone (sent) or error() followed by
// Disconnected, with the error already in the error list. Beside them,
// messageSent() tells when the whole message has gone out and the server's
// acceptance is awaited, which stateText() then says.
class SmtpClient : public QObject
{
    Q_OBJECT
public:
    enum State {
        Idle = 0,
        Resolving = 1,
        Connecting = 2,
        Connected = 3,
        SendingMessage = 4,
        Disconnected = 6,
    };
    Q_ENUM(State)

    explicit SmtpClient(QObject *parent = nullptr);
    ~SmtpClient() override;

    // "host" or "host:port" (an IPv6 address in brackets). The port defaults
    // to 25, or 465 for SSL/TLS.
    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }

    // Sign-in and protection; the plain account sends unauthenticated,
    // unencrypted SMTP.
    // For the next send only: the password is forgotten once it is handed
    // to the transfer.
    void setAccount(const SmtpAccount &account) { m_account = account; }
    const SmtpAccount &account() const { return m_account; }
    // A file of trusted certificates (PEM), for a server whose certificate
    // the system does not know; empty for the system's store.
    void setCaFile(const QString &path) { m_caFile = path; }
    // How long a send may take (SmtpJob has the defaults); for tests.
    void setLimits(const TransferLimits &limits) { m_limits = limits; }

    void clearErrors() { m_errors.clear(); }
    int errorCount() const { return int(m_errors.size()); }
    QStringList errors() const { return m_errors; }

    // The outgoing document's header list.
    MailHeaderList &headerList() { return m_headers; }

    // Starts sending the headers and the body and returns. The envelope's
    // sender is the bare address of the From header, the recipients those of
    // To and Cc. Fails with a run-time error (380) while a send is under way,
    // and, before connecting, when one of those is not a plain address
    // (MailText::isEnvelopeAddress); the message names it. With
    // attachments the message is multipart/mixed (MailText::wireMessage).
    void send(const MailHeaderList &headers, const QString &body, const MailAttachments &attachments = {});
    bool isBusy() const;
    // Drops a send under way: the connection is closed and no more events
    // come from it.
    void abort();

    int state() const { return m_state; }
    QString stateText() const;

Q_SIGNALS:
    void stateChanged(int state);
    // The code of the server's latest reply.
    void protocolStateChanged(int replyCode);
    // The whole message is out; the server may take minutes to accept it.
    void messageSent();
    void error(const QString &description);

private:
    QString url() const;
    void setState(State state);
    void finish(int curlCode, const QString &curlText);
    void watch(SmtpTransfer *transfer);

    QString m_host;
    SmtpAccount m_account;
    QString m_caFile;
    TransferLimits m_limits = SmtpJob().limits;
    MailHeaderList m_headers;
    QStringList m_errors;
    State m_state = Idle;
    bool m_awaitingAcceptance = false;
    TransferPtr<SmtpTransfer> m_transfer;
};

} // namespace gavelry
