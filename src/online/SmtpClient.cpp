/*
 * Sends one message at a time through an SmtpTransfer. send() checks the host and every envelope
 * address first, so a bad value raises before anything connects, then packs account, limits and
 * the wire text into an SmtpJob and starts the transfer. The transfer's signals move the state
 * from Resolving through Connecting, Connected and SendingMessage; finish() records any failure
 * and ends in Disconnected. m_transfer is set only between send() and finish() or abort(), and
 * isBusy() reads it.
 */
#include "SmtpClient.h"
#include "HostAddress.h"
#include "MailText.h"
#include "SmtpTransfer.h"

#include "core/RuntimeError.h"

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

void SmtpClient::send(const MailHeaderList &headers, const QString &body)
{
    if (isBusy())
        raise(ErrorCode::InvalidPropertyValue, QStringLiteral("A message is already being sent."));
    SmtpJob job;
    job.url = url();
    job.security = m_account.security;
    job.account = m_account;
    job.caFile = m_caFile;
    job.limits = m_limits;
    // The envelope sender is the first From address; with none, value(0) gives an empty string.
    job.sender = envelopeAddresses(headers, QStringLiteral("From")).value(0);
    job.recipients = envelopeAddresses(headers, QStringLiteral("To")) + envelopeAddresses(headers, QStringLiteral("Cc"));
    job.message = MailText::wireMessage(headers, body);

    auto *transfer = new SmtpTransfer(job, this);
    watch(transfer);
    m_transfer = transfer;
    // Posted before start(), so Resolving is queued ahead of anything the transfer posts once it
    // runs.
    transfer->post([this] { setState(Resolving); });
    transfer->start();
}

void SmtpClient::watch(SmtpTransfer *transfer)
{
    connect(transfer, &SmtpTransfer::connecting, this, [this] { setState(Connecting); });
    connect(transfer, &SmtpTransfer::greeted, this, [this] { setState(Connected); });
    connect(transfer, &SmtpTransfer::sendingMessage, this, [this] { setState(SendingMessage); });
    connect(transfer, &SmtpTransfer::replyReceived, this, &SmtpClient::protocolStateChanged);
    connect(transfer, &SmtpTransfer::finished, this, &SmtpClient::finish);
}

void SmtpClient::abort()
{
    // Deleting the transfer closes its connection and drops the events it
    // has posted but not yet delivered.
    delete m_transfer.data();
    // The state is set without emitting stateChanged; Idle stays Idle.
    if (m_state != Idle)
        m_state = Disconnected;
}

void SmtpClient::finish(int curlCode, const QString &curlText)
{
    SmtpTransfer *transfer = m_transfer;
    // Cleared before any signal, so a slot on error may call send() again without hitting the busy
    // check.
    m_transfer = nullptr;
    // The server's reply is read before the transfer is released; reply R with libcurl text T
    // gives "R (T)", or just T when there is no reply.
    const QString reply = transfer ? transfer->failureReply() : QString();
    if (transfer)
        transfer->deleteLater();

    // The error is in the list and reported before Disconnected, so that
    // whoever waits for Disconnected knows the send failed.
    QPointer<SmtpClient> alive(this);
    if (curlCode != 0) {
        const QString description = reply.isEmpty() ? curlText : reply + QStringLiteral(" (") + curlText + u')';
        m_errors.append(description);
        Q_EMIT error(description);
        // A slot on error may have deleted the client; then nothing further is touched.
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
    case SendingMessage: return QStringLiteral("Sending message");
    case Disconnected: return QStringLiteral("Disconnected");
    }
    return QString();
}

} // namespace gavelry
