#pragma once

#include <QObject>

#include "AlarmMessage.h"

namespace gavelry {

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

    // To every channel switched on in the preferences.
    void dispatch(const AlarmMessage &message);
    // One channel's "Send test": sent whether or not the channel is on.
    void sendTest(const QString &channelKey);

    // Whether any channel besides the window is on.
    bool anyChannelOn() const;

Q_SIGNALS:
    void channelDelivered(const QString &channelKey, const gavelry::AlarmMessage &message);
    void channelFailed(const QString &channelKey, const QString &why);
    // Every failure, told or not, for the record of deliveries.
    void channelFailedFor(const QString &channelKey, const gavelry::AlarmMessage &message, const QString &why);
};

} // namespace gavelry
