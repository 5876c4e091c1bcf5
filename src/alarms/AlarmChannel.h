#pragma once

#include <QObject>
#include <QString>

#include "AlarmMessage.h"

namespace gavelry {

// A way a warning reaches the trader besides the warning window: a desktop
// notification, a push to the phone, an e-mail. send() returns at once; the
// outcome comes later as delivered() or failed(), on the user-interface
// thread. A channel never shows a window of its own.
class AlarmChannel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // "notification", "push", "mail": the key of its row in alarmChannels.
    virtual QString key() const = 0;
    // What the user calls it: "Desktop notification", ...
    virtual QString displayName() const = 0;
    virtual void send(const AlarmMessage &message) = 0;

Q_SIGNALS:
    void delivered(const gavelry::AlarmMessage &message);
    void failed(const gavelry::AlarmMessage &message, const QString &why);

protected:
    // A failure found before anything went out, told later as every
    // outcome is.
    void failLater(const AlarmMessage &message, const QString &why)
    {
        QMetaObject::invokeMethod(
            this, [this, message, why] { Q_EMIT failed(message, why); }, Qt::QueuedConnection);
    }
};

} // namespace gavelry
