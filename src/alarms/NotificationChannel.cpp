/*
 * Shows warnings as freedesktop notifications over the session bus. send makes sure the channel
 * listens for ActionInvoked and NotificationClosed, then calls Notify asynchronously. answered
 * turns the reply into delivered or failed and, for a message with a page, records the returned
 * notification id in m_pages. When the trader chooses the open action, onActionInvoked looks the
 * id up and opens the page; onClosed forgets it, so m_pages holds only pages whose notifications
 * have not been reported closed.
 */
#include "NotificationChannel.h"

#include "core/platform/Platform.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace gavelry {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString OpenAction = QStringLiteral("open");
// The service may be started on demand by the bus; one that takes longer
// than this is as good as none for a warning.
constexpr int ReplyTimeoutMs = 10000;

// The errors that mean nobody on the bus takes notifications.
bool meansNoService(const QDBusError &error)
{
    // A service that is absent, unreachable or silent counts as no service at all.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        // Bus errors named with a Spawn prefix mean the bus could not start a service, which also
        // means none; any other error is the service refusing, reported with its own message.
        return error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn"));
    }
}

} // namespace

NotificationChannel::NotificationChannel(QObject *parent)
    : AlarmChannel(parent)
{
}

QString NotificationChannel::noServiceText()
{
    return QStringLiteral("No desktop notification service is running (nothing on the session bus answers "
                          "for org.freedesktop.Notifications), so no desktop notification can be shown.");
}

// Listens for every sender's signals: naming the service would make Qt ask
// the bus for its owner and wait for the answer. Ids not ours are ignored.
void NotificationChannel::listen()
{
    // Once both connections are made, later sends skip this step.
    if (m_listening)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_listening = bus.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                              SLOT(onActionInvoked(uint, QString)))
                  && bus.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                                 SLOT(onClosed(uint, uint)));
}

void NotificationChannel::send(const AlarmMessage &message)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failLater(message, noServiceText());
        return;
    }
    listen();
    // Notify takes the app name, the id to replace (0 for a new notification), the icon, summary,
    // body, actions as id and label pairs, hints and the expiry timeout (-1 for the server's
    // default).
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // Without a page there is no action, so the notification offers nothing to choose.
    const QStringList actions = message.url.isEmpty() ? QStringList()
                                                      : QStringList{OpenAction, QStringLiteral("Open auction")};
    // Critical: the notification stays until the trader dismisses it.
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                            {QStringLiteral("desktop-entry"), QStringLiteral("gavelry")}};
    call << QStringLiteral("Gavelry") << uint(0) << QStringLiteral("gavelry") << message.title() << message.body()
         << actions << hints << int(-1);
    // The timeout caps how long a slow service, or one the bus is still starting, can hold back
    // the outcome.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, message] {
        // deleteLater, because the watcher is still emitting finished.
        watcher->deleteLater();
        answered(watcher->reply(), message);
    });
}

void NotificationChannel::answered(const QDBusMessage &reply, const AlarmMessage &message)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        Q_EMIT failed(message, meansNoService(error)
                                   ? noServiceText()
                                   : QStringLiteral("The desktop notification service refused the notification: ")
                                         + error.message());
        return;
    }
    // Notify answers with the new notification's id, which ActionInvoked and NotificationClosed
    // later carry back.
    const uint id = reply.arguments().value(0).toUInt();
    if (!message.url.isEmpty())
        m_pages.insert(id, message.url);
    Q_EMIT delivered(message);
}

void NotificationChannel::onActionInvoked(uint id, const QString &action)
{
    const auto page = m_pages.constFind(id);
    // Ids of other programs' notifications, and any action other than open, find nothing to do.
    if (action == OpenAction && page != m_pages.cend())
        Platform::instance().shellOpen(*page, nullptr);
}

void NotificationChannel::onClosed(uint id, uint)
{
    // The close reason is not used: every close drops the page, however it came about.
    m_pages.remove(id);
}

} // namespace gavelry
