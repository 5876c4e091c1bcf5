#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <curl/curl.h>

class QSocketNotifier;

namespace gavelry {

class CurlTransfer;

// libcurl's multi interface driven by the user-interface thread's event
// loop: libcurl says which sockets it waits on and we watch them with
// QSocketNotifiers; it says when it next wants a call and we arm one
// single-shot timer. No thread is started, so a window that closes only has
// to remove its transfer.
//
// Nothing here calls back into the program from inside libcurl: finished
// transfers are collected after curl_multi_socket_action has returned and
// their end is posted to the event loop.
class CurlMulti : public QObject
{
    Q_OBJECT
public:
    // curl_global_init, once per process. Start-up calls it before any
    // window exists; the first transfer calls it again to be safe.
    static void globalInit();

    // The one driver of the user-interface thread, made on first use and
    // owned by the application object.
    static CurlMulti &instance();
    // The driver if it has been made (and not yet destroyed with the
    // application object), otherwise null.
    static CurlMulti *existing();

    void add(CurlTransfer *transfer);
    // Takes a transfer out, finished or not. Its connection is closed, and
    // no end is reported for it.
    void remove(CurlTransfer *transfer);
    // Has libcurl run `transfer` at once. libcurl 7.88 at times sets an FTP
    // transfer up to open its data connection without asking to be called
    // again, so the transfer would sit until its connect timeout; the FTP
    // transfer kicks it after a passive reply until the data connection is
    // opened. A kick when nothing waits does no harm.
    void kick(CurlTransfer *transfer);

    ~CurlMulti() override;

private:
    struct SocketWatch;

    explicit CurlMulti(QObject *parent);
    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *self, void *watch);
    static int timerCallback(CURLM *multi, long timeoutMs, void *self);

    void watchSocket(curl_socket_t socket, int what, SocketWatch *watch);
    void dropWatch(SocketWatch *watch);
    void socketAction(curl_socket_t socket, int events);
    void collectFinished();

    CURLM *m_multi = nullptr;
    QTimer m_timer;
    QHash<CURL *, CurlTransfer *> m_transfers;
};

} // namespace gavelry
