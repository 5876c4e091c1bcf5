#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace gavelry::test {

// A private session bus (dbus-daemon) for as long as the object lives:
// start() points DBUS_SESSION_BUS_ADDRESS at it, so it must run before the
// test first touches QDBusConnection::sessionBus(), which Qt connects once
// per process. Make one per test executable (initTestCase).
//
//   DBusSession bus;
//   QVERIFY2(bus.start(), qPrintable(bus.errorString()));
class DBusSession
{
public:
    DBusSession();
    ~DBusSession();

    bool start();
    QString errorString() const { return m_error; }
    QString address() const { return m_address; }

private:
    QProcess m_process;
    QString m_address;
    QString m_error;
};

// The test desktop notification service (notification_service.py) on the
// session bus, for as long as the object lives. Every Notify it answered
// is read back as JSON; invoke() emits ActionInvoked as a click would.
class NotificationService
{
public:
    NotificationService();
    ~NotificationService();

    bool start();
    QString errorString() const { return m_error; }

    // The Notify calls answered so far: {"id", "app", "icon", "summary",
    // "body", "actions", "hints", "timeout"}. Reads what the service has
    // printed by now; poll it with QTRY_*.
    QList<QJsonObject> notifications();
    // The user clicks `action` on notification `id`.
    void invoke(uint id, const QString &action);

private:
    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_notifications;
    QString m_error;
};

} // namespace gavelry::test
