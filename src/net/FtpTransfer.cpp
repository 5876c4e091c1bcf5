#include "FtpTransfer.h"
#include "CurlMulti.h"

#include <QFile>
#include <QTimer>

namespace gavelry {

FtpTransfer::FtpTransfer()
    : m_kicker(new QTimer(this))
{
    // Between a passive reply and the opening of the data connection,
    // libcurl is made to run now and then (see CurlMulti::kick). The timer
    // goes to the network thread with the transfer.
    m_kicker->setInterval(5);
    connect(m_kicker, &QTimer::timeout, this, [this] {
        if (!m_expectDataSocket || !multi()) {
            m_kicker->stop();
            return;
        }
        multi()->kick(this);
    });
    CURL *easy = handle();
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    setLimits(DefaultLimits);
    // One CWD to the whole folder path instead of one per part.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // A folder that is not there is an error, never made up.
    curl_easy_setopt(easy, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    // Fewer, larger writes per picture.
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &FtpTransfer::onReply);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &FtpTransfer::onRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
}

FtpTransfer::~FtpTransfer() = default;

void FtpTransfer::setSecurity(ImageHostSecurity security, const QString &caFile)
{
    CURL *easy = handle();
    curl_easy_setopt(easy, CURLOPT_USE_SSL,
                     long(security == ImageHostSecurity::ExplicitTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.toLocal8Bit().constData());
}

void FtpTransfer::setLogin(const QString &user, const QString &password)
{
    // Options of their own, never part of the address.
    curl_easy_setopt(handle(), CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(handle(), CURLOPT_PASSWORD, password.toUtf8().constData());
}

void FtpTransfer::setTextMode(bool text)
{
    curl_easy_setopt(handle(), CURLOPT_TRANSFERTEXT, text ? 1L : 0L);
}

void FtpTransfer::resetCall()
{
    m_probe = false;
    m_refusedReconnect = false;
    m_expectDataSocket = false;
    m_source.reset();
    m_total = m_sent = 0;
    CURL *easy = handle();
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 0L);
}

void FtpTransfer::prepareProbe(const QByteArray &url)
{
    resetCall();
    m_probe = true;
    m_greeted = false;
    curl_easy_setopt(handle(), CURLOPT_URL, url.constData());
    curl_easy_setopt(handle(), CURLOPT_FORBID_REUSE, 1L);
}

void FtpTransfer::prepareCommand(const QByteArray &url, bool close)
{
    resetCall();
    curl_easy_setopt(handle(), CURLOPT_URL, url.constData());
    // Closing a connection makes libcurl send QUIT and wait for the reply.
    curl_easy_setopt(handle(), CURLOPT_FORBID_REUSE, close ? 1L : 0L);
}

void FtpTransfer::prepareStore(const QByteArray &url, std::unique_ptr<QFile> source)
{
    resetCall();
    // Read and closed where the transfer runs.
    source->moveToThread(thread());
    const qint64 size = source->size();
    m_source = std::move(source);
    m_total = size;
    CURL *easy = handle();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
}

void FtpTransfer::finishing()
{
    // Closed here, on the thread that read it.
    m_source.reset();
    // The socket of the connection libcurl keeps in its cache; none when it
    // closed it (a refused login, a lost connection, QUIT).
    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_getinfo(handle(), CURLINFO_ACTIVESOCKET, &socket);
    m_connectionKept = socket != CURL_SOCKET_BAD;
}

// libcurl hands every reply line of the server to the header callback.
size_t FtpTransfer::onReply(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<FtpTransfer *>(self);
    const size_t length = size * count;
    const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
    if (line.isEmpty())
        return length;
    transfer->m_lastReply = line;
    // A passive reply announces the data connection libcurl opens next,
    // once it runs again.
    if (line.startsWith("227") || line.startsWith("229")) {
        transfer->m_expectDataSocket = true;
        transfer->postHere([transfer] { transfer->m_kicker->start(); });
    }
    if (transfer->m_probe && line.startsWith("220")) {
        // Greeted: the probe ends here, before a user name goes out.
        transfer->m_greeted = true;
        return 0;
    }
    return length;
}

size_t FtpTransfer::onRead(char *buffer, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<FtpTransfer *>(self);
    if (transfer->isAborted())
        return CURL_READFUNC_ABORT;
    if (!transfer->m_source)
        return 0;
    const qint64 read = transfer->m_source->read(buffer, qint64(size * count));
    if (read < 0)
        return CURL_READFUNC_ABORT;
    transfer->m_sent += read;
    Q_EMIT transfer->sent(transfer->m_sent, transfer->m_total);
    return size_t(read);
}

bool FtpTransfer::allowConnection(curlsocktype purpose)
{
    if (purpose != CURLSOCKTYPE_IPCXN)
        return true;
    if (m_expectDataSocket) {
        m_expectDataSocket = false;
        return true;
    }
    if (m_sessionOpen) {
        // A new control connection: the one the session logged in on is
        // gone.
        m_refusedReconnect = true;
        return false;
    }
    return true;
}

} // namespace gavelry
