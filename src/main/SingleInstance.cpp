#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace gavelry {

namespace {

const QByteArray Activate = QByteArrayLiteral("activate\n");

// The same database reached through another path (a link, "..") gets the
// same name; a database not made yet is named by its folder's real path.
QString instanceName(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir(info.absolutePath()).canonicalPath() + u'/' + info.fileName();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    return QStringLiteral("gavelry-") + QString::fromLatin1(hash);
}

} // namespace

SingleInstance::SingleInstance(const QString &databaseFile, QObject *parent)
    : QObject(parent)
    , m_name(instanceName(databaseFile))
    , m_lock(std::make_unique<QLockFile>(QDir::temp().filePath(m_name + QStringLiteral(".lock"))))
{
    setObjectName(QStringLiteral("singleInstance"));
    // Only a lock whose process is gone is stale, however old it is: a copy
    // may run for weeks.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Claim SingleInstance::claim(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (m_lock->tryLock(0)) {
            // Should the socket fail, this copy still runs; a later start
            // then finds no answer and says so.
            listen();
            return Claim::First;
        }
        // Held by a running copy, which listens once it holds the lock.
        if (askRunningCopy())
            return Claim::OtherCopyAsked;
        if (deadline.hasExpired())
            return Claim::OtherCopySilent;
        QThread::msleep(100);
    }
}

// The socket's file of a copy that was killed is still there; this copy
// holds the lock, so it is no one else's.
void SingleInstance::listen()
{
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == Activate)
                    Q_EMIT activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
    m_server->listen(m_name);
}

bool SingleInstance::askRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(Activate);
    if (!socket.waitForBytesWritten(1000))
        return false;
    // The running copy hangs up once it has read the request.
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

} // namespace gavelry
