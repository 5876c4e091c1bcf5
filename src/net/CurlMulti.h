#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <curl/curl.h>

class QSocketNotifier;
class QThread;

namespace gavelry {

class CurlTransfer;

// libcurl's multi interface, driven on one network thread of ours: libcurl
// says which sockets it waits on and we watch them with QSocketNotifiers;
// it says when it next wants a call and we arm one single-shot timer. Both
// live on the network thread, so a wait inside libcurl (the reply to the
// end of a message, a file's 226, QUIT) never stops a window.
//
// The windows' side reaches it only through start() and dispose(), which
// queue their work to the network thread. Nothing here calls back into the
// program from inside libcurl: finished transfers are collected after
// curl_multi_socket_action has returned, and their events reach the
// windows as queued signals.
class CurlMulti : public QObject
{
    Q_OBJECT
public:
    // curl_global_init, once per process. Start-up calls it before any
    // window exists; the first transfer calls it again to be safe.
    static void globalInit();

    // The one driver, made with its thread on first use (from the
    // user-interface thread) and ended with the application object.
    static CurlMulti &instance();
    // The driver if it has been made and not yet ended, otherwise null.
    static CurlMulti *existing();
    // Whether the program is ending: every transfer gives up at its next
    // progress call, also inside a wait of libcurl's.
    static bool isEnding();

    // Any thread. Hands the transfer to the network thread and runs it.
    void start(CurlTransfer *transfer);
    // Any thread. Cuts the transfer's connections off (so that a peer
    // never takes what was sent so far as complete), takes it out and
    // deletes it on the network thread.
    void dispose(CurlTransfer *transfer);

    // Network thread. Has libcurl run `transfer` at once. libcurl 7.88 at
    // times sets an FTP transfer up to open its data connection without
    // asking to be called again, so the transfer would sit until its
    // connect timeout; the FTP transfer kicks it after a passive reply
    // until the data connection is opened. A kick when nothing waits does
    // no harm.
    void kick(CurlTransfer *transfer);

    // The sockets libcurl opens for a transfer, known so that dispose()
    // can shut them down from any thread. Called from the transfers' socket
    // callbacks.
    static void socketOpened(curl_socket_t socket, CurlTransfer *owner);
    static int closeSocket(void *, curl_socket_t socket);

    ~CurlMulti() override;

private:
    struct SocketWatch;
    class Thread;

    CurlMulti();
    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *self, void *watch);
    static int timerCallback(CURLM *multi, long timeoutMs, void *self);
    static void shutDownSockets(const CurlTransfer *owner);

    void add(CurlTransfer *transfer);
    void remove(CurlTransfer *transfer);
    void end();
    void watchSocket(curl_socket_t socket, int what, SocketWatch *watch);
    void dropWatch(SocketWatch *watch);
    void socketAction(curl_socket_t socket, int events);
    void collectFinished();

    CURLM *m_multi = nullptr;
    QTimer *m_timer = nullptr;
    // In the multi handle now.
    QHash<CURL *, CurlTransfer *> m_transfers;
    // Started and not yet disposed of, running or not.
    QSet<CurlTransfer *> m_started;
};

} // namespace gavelry
