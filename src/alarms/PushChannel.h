#pragma once

#include "AlarmChannel.h"

#include "net/TransferLimits.h"

#include <QByteArray>
#include <QList>

namespace gavelry {

// A push to the trader's phone through an ntfy server: an HTTP(S) POST of
// the warning's text to <server>/<topic>, with its title, a high priority
// (the highest for an auction's third warning), an alarm clock tag and the
// auction's page to open when the push is tapped. The server, the topic
// and the access token are read from the userinfo row at each send; the
// token (a password) is kept by nothing.
//
// The token goes only over https, or plain http to this computer: over
// plain http to another host anyone on the way could read it, so such a
// send is refused. A server without a token may be plain http.
class PushChannel : public AlarmChannel
{
    Q_OBJECT
public:
    explicit PushChannel(QObject *parent = nullptr);

    QString key() const override { return QStringLiteral("push"); }
    QString displayName() const override { return QStringLiteral("Push to phone"); }
    void send(const AlarmMessage &message) override;

private:
    struct Request
    {
        QString url;
        QByteArray body;
        QList<QByteArray> headers;
    };
    // The POST for this message to this server and topic, with the token
    // when there is one. Throws (380) with the reason the user must mend
    // when the settings do not make a safe address.
    static Request request(const AlarmMessage &message, const QString &server, const QString &topic,
                           const QString &token);

    void post(const AlarmMessage &message, const Request &request);

    // A warning a minute late is of no use: the limits are short.
    static constexpr TransferLimits Limits{.lowSpeedBytes = 1, .lowSpeedSeconds = 20, .totalSeconds = 30,
                                           .replySeconds = 20};
};

} // namespace gavelry
