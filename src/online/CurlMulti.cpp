/*
 * Runs every libcurl transfer from the Qt event loop through one shared multi handle. libcurl's
 * socket callback gets read and write QSocketNotifiers for each socket, and its timer callback
 * arms a single-shot QTimer. Both paths end in socketAction, which lets libcurl work and then
 * collects finished transfers. m_transfers maps each easy handle to its CurlTransfer, and add and
 * remove keep that map and the multi handle in step, so a finished handle can be traced back to
 * its transfer.
 */
#include "CurlMulti.h"
#include "CurlTransfer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <mutex>

namespace gavelry {

namespace {

// The QPointer empties itself when the instance is deleted with the application object. After
// that, existing() returns null and instance() builds a new one.
QPointer<CurlMulti> &driver()
{
    static QPointer<CurlMulti> multi;
    return multi;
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

void CurlMulti::globalInit()
{
    // curl_global_init must run before any handle exists; call_once runs it once per process, even
    // when two threads arrive together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlMulti &CurlMulti::instance()
{
    if (!driver())
        driver() = new CurlMulti(QCoreApplication::instance());
    return *driver();
}

CurlMulti *CurlMulti::existing()
{
    return driver();
}

CurlMulti::CurlMulti(QObject *parent)
    : QObject(parent)
{
    globalInit();
    m_multi = curl_multi_init();
    // The callbacks are static and get `this` as their data pointer, which is how they reach the
    // instance.
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    // When the timer expires, libcurl is told CURL_SOCKET_TIMEOUT so that it runs whatever
    // timeouts are due.
    connect(&m_timer, &QTimer::timeout, this, [this] { socketAction(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    // Works on a copy, since remove() takes entries out of m_transfers while the loop runs.
    const auto transfers = m_transfers;
    for (CurlTransfer *transfer : transfers)
        remove(transfer);
    curl_multi_cleanup(m_multi);
}

void CurlMulti::add(CurlTransfer *transfer)
{
    m_transfers.insert(transfer->handle(), transfer);
    curl_multi_add_handle(m_multi, transfer->handle());
}

void CurlMulti::remove(CurlTransfer *transfer)
{
    // A transfer never added, or already removed, leaves here without touching the multi handle.
    if (!m_transfers.remove(transfer->handle()))
        return;
    curl_multi_remove_handle(m_multi, transfer->handle());
    transfer->m_running = false;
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

int CurlMulti::socketCallback(CURL *, curl_socket_t socket, int what, void *self, void *watch)
{
    static_cast<CurlMulti *>(self)->watchSocket(socket, what, static_cast<SocketWatch *>(watch));
    return 0;
}

int CurlMulti::timerCallback(CURLM *, long timeoutMs, void *self)
{
    // Never act from inside libcurl: even a zero timeout goes through the
    // event loop.
    QTimer &timer = static_cast<CurlMulti *>(self)->m_timer;
    // A negative timeout means libcurl wants no timer. Any other value is capped at INT_MAX, since
    // QTimer takes an int.
    if (timeoutMs < 0)
        timer.stop();
    else
        timer.start(int(qMin(timeoutMs, long(INT_MAX))));
    return 0;
}

void CurlMulti::watchSocket(curl_socket_t socket, int what, SocketWatch *watch)
{
    if (what == CURL_POLL_REMOVE) {
        if (watch) {
            // The socket's pointer is cleared before the watch is deleted, so libcurl never hands
            // the freed watch back.
            curl_multi_assign(m_multi, socket, nullptr);
            dropWatch(watch);
        }
        return;
    }
    if (!watch) {
        // On the first mention of a socket, its watch is attached to it, and later callbacks pass
        // it back as `watch`.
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
    // Notifiers are made once and afterwards only switched on or off. CURL_POLL_IN after
    // CURL_POLL_INOUT keeps the write notifier, disabled.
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
    // The running count is not used; finished transfers are found through the message queue
    // instead.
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
        // A handle that is no longer in the map is skipped.
        if (!transfer)
            continue;
        // The transfer hears finishing() while still in the multi handle and completed() only
        // after removal, with m_running already false.
        transfer->finishing();
        remove(transfer);
        transfer->completed(result);
    }
}

} // namespace gavelry
