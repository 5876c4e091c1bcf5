#pragma once

#include "TransferLimits.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include <curl/curl.h>

namespace gavelry {

class CurlMulti;

// One libcurl easy handle, run on the network thread by CurlMulti.
//
// Its life has two sides. The owner makes it on the user-interface
// thread, sets the handle's options, connects its signals with receiver()
// as the context and calls start(); from then on the transfer lives on the
// network thread, where libcurl's callbacks run: they only record what the
// peer said and emit signals, which reach the owner queued, in order. The
// owner ends it with dispose() (the TransferPtr does that), which stops
// every event for it at once and frees it on the network thread.
//
// Between `finished` and the next start() nothing runs on the network
// thread for a transfer, so the owner may then read what a subclass
// recorded and prepare the next call.
class CurlTransfer : public QObject
{
    Q_OBJECT
public:
    CurlTransfer();
    ~CurlTransfer() override;

    CURL *handle() const { return m_easy; }
    // Set before start(); every transfer has limits, these or the
    // defaults.
    void setLimits(const TransferLimits &limits);

    // User-interface thread: the object the transfer's events are
    // delivered to. Deleted by dispose(), which drops what is still on its
    // way.
    QObject *receiver() const { return m_receiver; }
    // User-interface thread: from start() until `finished` has been
    // delivered.
    bool isRunning() const { return m_running; }

    void start();

    // User-interface thread: ends the transfer whatever it is doing. Its
    // connections are shut down first, so a peer never takes a cut-off
    // message or file as complete; no event of it is delivered any more.
    static void dispose(CurlTransfer *transfer);
    struct Disposer
    {
        void operator()(CurlTransfer *transfer) const { dispose(transfer); }
    };

    // User-interface thread: runs `event` there after every event already
    // on its way from the transfer, unless the transfer is disposed first.
    template<typename F>
    void post(F &&event)
    {
        QMetaObject::invokeMethod(m_receiver, std::forward<F>(event), Qt::QueuedConnection);
    }

Q_SIGNALS:
    // code is libcurl's result; description its detailed text, empty for
    // success. Emitted on the network thread.
    void finished(int code, const QString &description);

protected:
    // Network thread. Called when libcurl has finished the transfer, before
    // it is taken out of the multi handle: what libcurl tells only while
    // the handle is in it (the connection it keeps, for one) can be read
    // here.
    virtual void finishing() {}
    // Network thread: whether libcurl may open a connection of this kind
    // now.
    virtual bool allowConnection(curlsocktype) { return true; }

    // Whether the owner has given the transfer up (any thread).
    bool isAborted() const { return m_aborted.load() || multiEnding(); }
    // Network thread: runs `work` there later, never inside libcurl.
    template<typename F>
    void postHere(F &&work)
    {
        QMetaObject::invokeMethod(this, std::forward<F>(work), Qt::QueuedConnection);
    }
    // The driver the transfer runs on; null before start().
    CurlMulti *multi() const { return m_multi; }

private:
    friend class CurlMulti;
    static bool multiEnding();
    void completed(CURLcode code);
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static curl_socket_t onOpenSocket(void *self, curlsocktype purpose, curl_sockaddr *address);

    CURL *m_easy = nullptr;
    QObject *m_receiver = nullptr;
    CurlMulti *m_multi = nullptr;
    bool m_running = false;
    std::atomic<bool> m_aborted{false};
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

// A transfer owned by one client: disposing it on every way out.
template<typename T>
using TransferPtr = std::unique_ptr<T, CurlTransfer::Disposer>;

} // namespace gavelry
