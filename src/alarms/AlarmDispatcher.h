#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

#include "AlarmMessage.h"

namespace gavelry {

class AlarmChannel;

// Sends each warning to the channels the user has switched on (besides the
// warning window, which the monitor shows itself), all at once: a channel
// that is slow or fails never holds up another. Each outcome is written to
// the channel's row in alarmChannels; a failure is told once through
// channelFailed, for the status bar and the alarm health window.
class AlarmDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit AlarmDispatcher(QObject *parent = nullptr);

    // To every channel switched on in the preferences (read from the
    // userinfo row each time, so that a saved change counts at once).
    // Throws what the engine throws when the row cannot be read.
    void dispatch(const AlarmMessage &message);
    // One channel's "Send test": sent whether or not the channel is on. Its
    // outcome comes as testFinished, not as channelFailed.
    void sendTest(const QString &channelKey);

    // Whether any channel besides the window is on.
    bool anyChannelOn() const;

    // "notification", "push" and "mail", in that order.
    QList<AlarmChannel *> channels() const { return m_channels; }
    AlarmChannel *channel(const QString &channelKey) const;

Q_SIGNALS:
    void channelDelivered(const QString &channelKey, const gavelry::AlarmMessage &message);
    // Once for each channel and text, until the channel delivers again: a
    // desktop without a notification service is told once, not at every
    // warning.
    void channelFailed(const QString &channelKey, const QString &why);
    // Every failure, told or not, for the record of deliveries.
    void channelFailedFor(const QString &channelKey, const gavelry::AlarmMessage &message, const QString &why);
    // A test's outcome: `result` is the failure's text, empty when the test
    // was delivered.
    void testFinished(const QString &channelKey, bool delivered, const QString &result);

private:
    QStringList channelsOn() const;
    void watch(AlarmChannel *channel);
    void onDelivered(AlarmChannel *channel, const AlarmMessage &message);
    void onFailed(AlarmChannel *channel, const AlarmMessage &message, const QString &why);
    enum class Outcome { Delivery, Error, Test };
    void record(const QString &channelKey, Outcome outcome, const QString &text);
    void writePending();

    QList<AlarmChannel *> m_channels;
    // The failure last told for each channel.
    QHash<QString, QString> m_told;
    // Outcomes that came while long work held the connection.
    QList<std::function<void()>> m_pending;
};

} // namespace gavelry
