#include "CurlMulti.h"
#include "CurlTransfer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <mutex>

#include <sys/socket.h>
#include <unistd.h>

namespace gavelry {

namespace {

QPointer<CurlMulti> &driver()
{
    static QPointer<CurlMulti> multi;
    return multi;
}

std::atomic<bool> &ending()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// Which transfer each open socket belongs to. Shared between the network
// thread (libcurl opens and closes sockets there) and the user-interface
// thread (dispose shuts a transfer's sockets down at once); a socket is
// only ever shut down while it is still open, under the lock, so its number
// cannot have been given to another socket meanwhile. Never destroyed:
// libcurl may close a socket as late as the process ends.
struct SocketRegistry
{
    std::mutex mutex;
    QHash<curl_socket_t, const CurlTransfer *> owners;
};

SocketRegistry &sockets()
{
    static auto *registry = new SocketRegistry;
    return *registry;
}

} // namespace

// The notifiers of one socket libcurl waits on; made when libcurl first
// names the socket, dropped when it says it is done with it.
struct CurlMulti::SocketWatch
{
    curl_socket_t socket;
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
};

// The network thread, owned by the application object: it is ended, and
// every transfer still running cut off, before the application goes.
class CurlMulti::Thread : public QObject
{
public:
    explicit Thread(QObject *parent)
        : QObject(parent)
    {
        m_thread.setObjectName(QStringLiteral("network"));
        m_multi = new CurlMulti;
        m_multi->moveToThread(&m_thread);
        m_thread.start();
    }

    ~Thread() override
    {
        ending() = true;
        shutDownSockets(nullptr);
        // A transfer waiting inside libcurl sees `ending` at its next
        // progress call, within a second.
        QMetaObject::invokeMethod(
            m_multi,
            [multi = m_multi] {
                multi->end();
                delete multi;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    CurlMulti *multi() const { return m_multi; }

private:
    QThread m_thread;
    CurlMulti *m_multi;
};

void CurlMulti::globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlMulti &CurlMulti::instance()
{
    if (!driver()) {
        ending() = false;
        driver() = (new Thread(QCoreApplication::instance()))->multi();
    }
    return *driver();
}

CurlMulti *CurlMulti::existing()
{
    return driver();
}

bool CurlMulti::isEnding()
{
    return ending().load();
}

CurlMulti::CurlMulti()
    : m_timer(new QTimer(this))
{
    globalInit();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { socketAction(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

void CurlMulti::start(CurlTransfer *transfer)
{
    if (transfer->thread() != thread()) {
        transfer->m_multi = this;
        transfer->moveToThread(thread());
    }
    QMetaObject::invokeMethod(this, [this, transfer] { add(transfer); }, Qt::QueuedConnection);
}

void CurlMulti::dispose(CurlTransfer *transfer)
{
    // At once, whatever the network thread is busy with: no more bytes of
    // this transfer reach its peer, above all not the end of a message.
    shutDownSockets(transfer);
    QMetaObject::invokeMethod(
        this,
        [this, transfer] {
            // Again: libcurl may have opened a socket since.
            shutDownSockets(transfer);
            remove(transfer);
            delete transfer;
        },
        Qt::QueuedConnection);
}

void CurlMulti::end()
{
    // The owners dispose of their transfers later, without the thread.
    for (CurlTransfer *transfer : std::as_const(m_started))
        transfer->m_multi = nullptr;
    m_started.clear();
    for (CURL *easy : m_transfers.keys())
        curl_multi_remove_handle(m_multi, easy);
    m_transfers.clear();
    curl_multi_cleanup(m_multi);
    m_multi = nullptr;
}

void CurlMulti::add(CurlTransfer *transfer)
{
    if (transfer->isAborted())
        return;
    m_started.insert(transfer);
    m_transfers.insert(transfer->handle(), transfer);
    curl_multi_add_handle(m_multi, transfer->handle());
}

void CurlMulti::remove(CurlTransfer *transfer)
{
    m_started.remove(transfer);
    if (!m_transfers.remove(transfer->handle()))
        return;
    curl_multi_remove_handle(m_multi, transfer->handle());
}

void CurlMulti::kick(CurlTransfer *transfer)
{
    if (!m_transfers.contains(transfer->handle()))
        return;
    // Pausing and going on again is libcurl's public way to have a
    // transfer run at once.
    curl_easy_pause(transfer->handle(), CURLPAUSE_ALL);
    curl_easy_pause(transfer->handle(), CURLPAUSE_CONT);
}

void CurlMulti::socketOpened(curl_socket_t socket, CurlTransfer *owner)
{
    SocketRegistry &registry = sockets();
    std::lock_guard lock(registry.mutex);
    registry.owners.insert(socket, owner);
}

int CurlMulti::closeSocket(void *, curl_socket_t socket)
{
    SocketRegistry &registry = sockets();
    std::lock_guard lock(registry.mutex);
    registry.owners.remove(socket);
    return ::close(socket);
}

// Null: every socket (the program ends).
void CurlMulti::shutDownSockets(const CurlTransfer *owner)
{
    SocketRegistry &registry = sockets();
    std::lock_guard lock(registry.mutex);
    for (auto it = registry.owners.cbegin(); it != registry.owners.cend(); ++it) {
        if (!owner || it.value() == owner)
            ::shutdown(it.key(), SHUT_RDWR);
    }
}

int CurlMulti::socketCallback(CURL *easy, curl_socket_t socket, int what, void *self, void *watch)
{
    auto *multi = static_cast<CurlMulti *>(self);
    // A kept connection may be taken up by another transfer: it is that
    // one's now.
    if (CurlTransfer *transfer = multi->m_transfers.value(easy)) {
        SocketRegistry &registry = sockets();
        std::lock_guard lock(registry.mutex);
        if (registry.owners.contains(socket))
            registry.owners.insert(socket, transfer);
    }
    multi->watchSocket(socket, what, static_cast<SocketWatch *>(watch));
    return 0;
}

int CurlMulti::timerCallback(CURLM *, long timeoutMs, void *self)
{
    // Never act from inside libcurl: even a zero timeout goes through the
    // event loop.
    QTimer *timer = static_cast<CurlMulti *>(self)->m_timer;
    if (timeoutMs < 0)
        timer->stop();
    else
        timer->start(int(qMin(timeoutMs, long(INT_MAX))));
    return 0;
}

void CurlMulti::watchSocket(curl_socket_t socket, int what, SocketWatch *watch)
{
    if (what == CURL_POLL_REMOVE) {
        if (watch) {
            curl_multi_assign(m_multi, socket, nullptr);
            dropWatch(watch);
        }
        return;
    }
    if (!watch) {
        watch = new SocketWatch{socket};
        curl_multi_assign(m_multi, socket, watch);
    }
    const auto notifier = [this, socket](QSocketNotifier::Type type, int events) {
        auto *n = new QSocketNotifier(qintptr(socket), type, this);
        connect(n, &QSocketNotifier::activated, this, [this, socket, events] { socketAction(socket, events); });
        return n;
    };
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (wantRead && !watch->read)
        watch->read = notifier(QSocketNotifier::Read, CURL_CSELECT_IN);
    if (wantWrite && !watch->write)
        watch->write = notifier(QSocketNotifier::Write, CURL_CSELECT_OUT);
    if (watch->read)
        watch->read->setEnabled(wantRead);
    if (watch->write)
        watch->write->setEnabled(wantWrite);
}

void CurlMulti::dropWatch(SocketWatch *watch)
{
    // The notifier may be the one whose signal is being handled right now:
    // switch it off at once, delete it later.
    for (QSocketNotifier *n : {watch->read, watch->write}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    delete watch;
}

void CurlMulti::socketAction(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    collectFinished();
}

void CurlMulti::collectFinished()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The message is freed by the removal: copy what is needed first.
        CURL *easy = message->easy_handle;
        const CURLcode result = message->data.result;
        CurlTransfer *transfer = m_transfers.value(easy);
        if (!transfer)
            continue;
        transfer->finishing();
        m_transfers.remove(easy);
        curl_multi_remove_handle(m_multi, easy);
        transfer->completed(result);
    }
}

} // namespace gavelry
