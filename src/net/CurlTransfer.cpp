#include "CurlTransfer.h"
#include "CurlMulti.h"

#include <QCoreApplication>

#include <utility>

#include <sys/socket.h>

namespace gavelry {

CurlTransfer::CurlTransfer()
    : m_receiver(new QObject)
{
    CurlMulti::globalInit();
    m_easy = curl_easy_init();
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // The threaded resolver needs no signals; keep libcurl away from them.
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    // Every socket is known to the driver, so that a transfer given up can
    // have its connections shut down at once (CurlMulti::dispose). The
    // close callback's data is not the transfer: libcurl may close a kept
    // connection long after the transfer that opened it is gone.
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETFUNCTION, &CurlTransfer::onOpenSocket);
    curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlMulti::closeSocket);
    curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETDATA, nullptr);
    setLimits(TransferLimits());
    // Told first, before any owner's handler: the transfer is over.
    connect(this, &CurlTransfer::finished, m_receiver, [this] { m_running = false; });
}

CurlTransfer::~CurlTransfer()
{
    curl_easy_cleanup(m_easy);
}

void CurlTransfer::setLimits(const TransferLimits &limits)
{
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT, limits.totalSeconds);
    curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.replySeconds);
}

void CurlTransfer::start()
{
    m_errorBuffer[0] = '\0';
    m_running = true;
    CurlMulti::instance().start(this);
}

void CurlTransfer::dispose(CurlTransfer *transfer)
{
    if (!transfer)
        return;
    transfer->m_aborted = true;
    // Nothing more reaches the owner: once disconnected, no event is
    // posted for the receiver any more (Qt checks the connection under the
    // lock disconnect takes), and those on their way are taken back. The
    // receiver goes later, as it may be handling one of the transfer's
    // events right now.
    QObject *receiver = std::exchange(transfer->m_receiver, nullptr);
    QObject::disconnect(transfer, nullptr, receiver, nullptr);
    QCoreApplication::removePostedEvents(receiver);
    receiver->deleteLater();
    if (CurlMulti *multi = transfer->m_multi)
        multi->dispose(transfer);
    else
        delete transfer; // never started, or the network thread has ended
}

bool CurlTransfer::multiEnding()
{
    return CurlMulti::isEnding();
}

// libcurl calls this at least once a second while a transfer runs, also
// while it waits inside its own calls for a reply: a transfer given up
// ends there.
int CurlTransfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<CurlTransfer *>(self)->isAborted() ? 1 : 0;
}

curl_socket_t CurlTransfer::onOpenSocket(void *self, curlsocktype purpose, curl_sockaddr *address)
{
    auto *transfer = static_cast<CurlTransfer *>(self);
    if (transfer->isAborted() || !transfer->allowConnection(purpose))
        return CURL_SOCKET_BAD;
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        CurlMulti::socketOpened(socket, transfer);
    return socket;
}

void CurlTransfer::completed(CURLcode code)
{
    QString description;
    if (code != CURLE_OK)
        description = m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    Q_EMIT finished(int(code), description);
}

} // namespace gavelry
