/*
 * Mails each warning through an SmtpClient of its own. send turns any RuntimeError from the
 * preference checks into a later failure, start composes the letter and hands it to the client,
 * and the client's disconnect decides between delivered and failed. Each client is a QObject child
 * of the channel until the disconnect handler schedules its deletion.
 */
#include "MailChannel.h"

#include "core/errors/RuntimeError.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"
#include "core/settings/SmtpAccount.h"
#include "core/settings/UserPreferences.h"
#include "net/PlainTextLetter.h"
#include "net/SmtpClient.h"

namespace gavelry {

MailChannel::MailChannel(QObject *parent)
    : AlarmChannel(parent)
{
}

QString MailChannel::text(const AlarmMessage &message)
{
    // The body ends with a newline; when there is a page address, a blank line and the trimmed
    // address follow.
    QString text = message.body() + u'\n';
    if (!message.url.trimmed().isEmpty())
        text += u'\n' + message.url.trimmed() + u'\n';
    return text;
}

void MailChannel::send(const AlarmMessage &message)
{
    try {
        start(message);
    } catch (const RuntimeError &e) {
        failLater(message, e.description);
    }
}

// A client of its own for each letter: warnings of several auctions may be
// on their way at once.
void MailChannel::start(const AlarmMessage &message)
{
    const auto preferences = AppContext::instance().preferences;
    const QString address = preferences->Email.displayText().trimmed();
    const QString host = preferences->SMTPHost.displayText().trimmed();
    // raise ends start here, before any client is made, and send turns the error into a failure.
    if (address.isEmpty())
        raise(ErrorCode::InvalidPropertyValue, QStringLiteral("No e-mail address of yours is set in the preferences."));
    if (host.isEmpty())
        raise(ErrorCode::InvalidPropertyValue, QStringLiteral("No SMTP host is set in the preferences."));

    auto client = std::make_unique<SmtpClient>(this);
    client->setHost(host);
    client->setAccount(readSmtpAccount());
    client->setCaFile(DeploymentSettings::smtpCaFile(AppContext::appFolder()));
    client->setLimits(Limits);
    // The same address is both the sender and the recipient.
    const QString body = PlainTextLetter::compose(client->headerList(), address, address, message.title(), text(message));
    SmtpClient *sender = client.get();
    connect(sender, &SmtpClient::stateChanged, this, [this, sender, message](int state) {
        // Only the disconnect settles the outcome; the last recorded error becomes the failure
        // text.
        if (state != SmtpClient::Disconnected)
            return;
        sender->deleteLater();
        if (sender->errorCount() == 0)
            Q_EMIT delivered(message);
        else
            Q_EMIT failed(message, QStringLiteral("The warning could not be mailed: ") + sender->errors().constLast());
    });
    sender->send(sender->headerList(), body);
    // The unique_ptr lets go only once sending has started; had anything before this thrown, it
    // would have deleted the client.
    client.release();
}

} // namespace gavelry
