#include "PushChannel.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/settings/AppContext.h"
#include "core/settings/SecretColumns.h"
#include "net/HttpClient.h"
#include "net/MailText.h"

#include <QHostAddress>
#include <QUrl>

namespace gavelry {

namespace {

bool isLoopback(const QString &host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// A header value on one line: a line break in an item's name must not
// start a header of its own.
QString oneLine(const QString &text)
{
    QString line = text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

[[noreturn]] void refuse(const QString &why)
{
    raise(ErrorCode::InvalidPropertyValue, why);
}

} // namespace

PushChannel::PushChannel(QObject *parent)
    : AlarmChannel(parent)
{
}

PushChannel::Request PushChannel::request(const AlarmMessage &message, const QString &server, const QString &topic,
                                          const QString &token)
{
    QString root = server.trimmed();
    while (root.endsWith(u'/'))
        root.chop(1);
    if (root.isEmpty() || topic.trimmed().isEmpty())
        refuse(QStringLiteral("No push server and topic are set in the preferences."));
    const QUrl address(root + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(topic.trimmed())),
                       QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        refuse(QStringLiteral("The push server '%1' is not an http:// or https:// address.").arg(server));
    if (!token.isEmpty() && scheme == QLatin1String("http") && !isLoopback(address.host()))
        refuse(QStringLiteral("The push access token is not sent over plain http to %1, where anyone on the way "
                              "could read it. Use the server's https:// address.")
                   .arg(address.host()));

    Request request;
    request.url = QString::fromLatin1(address.toEncoded());
    request.body = message.body().toUtf8();
    // ntfy reads a title beyond ASCII from encoded words, as mail does.
    request.headers = {
        "Content-Type: text/plain; charset=utf-8",
        "Title: " + MailText::encodedWords(oneLine(message.title())).toLatin1(),
        // The third warning is the last: it may break through "do not
        // disturb".
        QByteArray("Priority: ") + (message.warning >= 3 ? "max" : "high"),
        "Tags: alarm_clock",
    };
    const QUrl page(message.url.trimmed());
    if (page.isValid() && !page.scheme().isEmpty())
        request.headers.append("Click: " + page.toEncoded());
    if (!token.isEmpty())
        request.headers.append("Authorization: Bearer " + oneLine(token).toUtf8());
    return request;
}

void PushChannel::send(const AlarmMessage &message)
{
    try {
        const auto rs = AppContext::instance().database()->openRecordSet(
            QStringLiteral("SELECT PushServer, PushTopic FROM userinfo"), RecordSetType::Snapshot);
        post(message, request(message, rs->field(QStringLiteral("PushServer")).displayText(),
                              rs->field(QStringLiteral("PushTopic")).displayText(),
                              loadStoredPassword(QStringLiteral("PushToken"))));
    } catch (const RuntimeError &e) {
        failLater(message, e.description);
    }
}

// A client of its own for each push: warnings of several auctions may be
// on their way at once.
void PushChannel::post(const AlarmMessage &message, const Request &request)
{
    auto *client = new HttpClient(this);
    client->setLimits(Limits);
    // The server's answer is a line of JSON.
    client->setMaxBody(64 << 10);
    connect(client, &HttpClient::documentOutput, this, [this, client, message](int state) {
        if (state != HttpClient::Ended && state != HttpClient::Aborted)
            return;
        client->deleteLater();
        const QString prefix = QStringLiteral("The push server did not take the warning: ");
        // Sent on elsewhere is not taken: the post is not followed.
        if (state == HttpClient::Aborted)
            Q_EMIT failed(message, prefix + client->errorString());
        else if (client->httpStatus() / 100 != 2)
            Q_EMIT failed(message, prefix + QStringLiteral("it answered with status %1").arg(client->httpStatus()));
        else
            Q_EMIT delivered(message);
    });
    client->post(request.url, request.body, request.headers);
}

} // namespace gavelry
