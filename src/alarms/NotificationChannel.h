#pragma once

#include "AlarmChannel.h"

#include <QHash>

class QDBusMessage;

namespace gavelry {

// A desktop notification through the freedesktop notification service on
// the session bus (org.freedesktop.Notifications): the warning's title and
// text, marked critical so that it stays until the trader dismisses it,
// with an "Open auction" action when the auction has a page. Choosing that
// action opens the page in the browser.
//
// Every call to the bus is asynchronous: a desktop without the service, or
// one that is slow to answer, costs a failed() later and never a wait.
class NotificationChannel : public AlarmChannel
{
    Q_OBJECT
public:
    explicit NotificationChannel(QObject *parent = nullptr);

    QString key() const override { return QStringLiteral("notification"); }
    QString displayName() const override { return QStringLiteral("Desktop notification"); }
    void send(const AlarmMessage &message) override;

    // The text of the failure when no service takes notifications; the
    // same for every warning, so that it is told once.
    static QString noServiceText();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void listen();
    void answered(const QDBusMessage &reply, const AlarmMessage &message);

    bool m_listening = false;
    // The pages of the notifications still on the desktop, by their ids.
    QHash<uint, QString> m_pages;
};

} // namespace gavelry
