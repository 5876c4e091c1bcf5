#include "SmtpClient.h"
#include "HostAddress.h"
#include "MailText.h"
#include "SmtpTransfer.h"

#include "core/errors/RuntimeError.h"

#include <QPointer>

namespace gavelry {

namespace {

// The envelope takes each address as it is; one that is not a plain
// address is refused before anything connects.
QStringList envelopeAddresses(const MailHeaderList &headers, const QString &name)
{
    const QStringList addresses = MailText::bareAddresses(headers.value(name));
    for (const QString &address : addresses) {
        if (!MailText::isEnvelopeAddress(address))
            raise(ErrorCode::InvalidPropertyValue,
                  QStringLiteral("'%1' in %2: is not a mail address.").arg(address, name));
    }
    return addresses;
}

} // namespace

SmtpClient::SmtpClient(QObject *parent)
    : QObject(parent)
{
}

SmtpClient::~SmtpClient()
{
    abort();
}

bool SmtpClient::isBusy() const
{
    return m_transfer != nullptr;
}

QString SmtpClient::url() const
{
    const QString host = m_host.trimmed();
    if (!isHostAndPort(host))
        raise(ErrorCode::InvalidPropertyValue,
              QStringLiteral("The SMTP host '%1' is not a host name or host:port.").arg(host));
    const bool implicitTls = m_account.security == SmtpSecurity::SslTls;
    return (implicitTls ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host;
}

void SmtpClient::send(const MailHeaderList &headers, const QString &body, const MailAttachments &attachments)
{
    if (isBusy())
        raise(ErrorCode::InvalidPropertyValue, QStringLiteral("A message is already being sent."));
    SmtpJob job;
    job.url = url();
    job.security = m_account.security;
    job.account = m_account;
    job.caFile = m_caFile;
    job.limits = m_limits;
    job.sender = envelopeAddresses(headers, QStringLiteral("From")).value(0);
    job.recipients = envelopeAddresses(headers, QStringLiteral("To")) + envelopeAddresses(headers, QStringLiteral("Cc"));
    job.message = MailText::wireMessage(headers, body, attachments);

    m_transfer.reset(new SmtpTransfer(job));
    // libcurl has its own copy for this send; the next send is given the
    // account again.
    m_account.password.clear();
    watch(m_transfer.get());
    m_awaitingAcceptance = false;
    // Told before anything the transfer reports.
    m_transfer->post([this] { setState(Resolving); });
    m_transfer->start();
}

// The transfer's events arrive on this thread through its receiver, which
// goes when the transfer is disposed of.
void SmtpClient::watch(SmtpTransfer *transfer)
{
    QObject *receiver = transfer->receiver();
    connect(transfer, &SmtpTransfer::connecting, receiver, [this] { setState(Connecting); });
    connect(transfer, &SmtpTransfer::greeted, receiver, [this] { setState(Connected); });
    connect(transfer, &SmtpTransfer::sendingMessage, receiver, [this] { setState(SendingMessage); });
    connect(transfer, &SmtpTransfer::messageSent, receiver, [this] {
        m_awaitingAcceptance = true;
        Q_EMIT messageSent();
    });
    connect(transfer, &SmtpTransfer::replyReceived, receiver, [this](int code) { Q_EMIT protocolStateChanged(code); });
    connect(transfer, &SmtpTransfer::finished, receiver,
            [this](int code, const QString &text) { finish(code, text); });
}

void SmtpClient::abort()
{
    // Shuts the connection down at once (the server never takes the part
    // it got as a whole message) and drops the events on their way.
    m_transfer.reset();
    if (m_state != Idle)
        m_state = Disconnected;
}

void SmtpClient::finish(int curlCode, const QString &curlText)
{
    const QString reply = m_transfer ? m_transfer->failureReply() : QString();
    m_transfer.reset();

    // The error is in the list and reported before Disconnected, so that
    // whoever waits for Disconnected knows the send failed.
    QPointer<SmtpClient> alive(this);
    if (curlCode != 0) {
        const QString description = reply.isEmpty() ? curlText : reply + QStringLiteral(" (") + curlText + u')';
        m_errors.append(description);
        Q_EMIT error(description);
        if (!alive)
            return;
    }
    setState(Disconnected);
}

void SmtpClient::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

QString SmtpClient::stateText() const
{
    const QString host = m_host.trimmed();
    switch (m_state) {
    case Idle: return QStringLiteral("Not connected");
    case Resolving: return QStringLiteral("Resolving %1").arg(host);
    case Connecting: return QStringLiteral("Connecting to %1").arg(host);
    case Connected: return QStringLiteral("Connected to %1").arg(host);
    case SendingMessage:
        return m_awaitingAcceptance ? QStringLiteral("Waiting for the server to accept the message")
                                    : QStringLiteral("Sending message");
    case Disconnected: return QStringLiteral("Disconnected");
    }
    return QString();
}

} // namespace gavelry
