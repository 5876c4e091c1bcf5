#include "HttpTransfer.h"

#include <QUrl>

namespace gavelry {

HttpTransfer::HttpTransfer(const QByteArray &url, bool secure, qint64 maxBody, Method method)
    : m_maxBody(maxBody)
{
    CURL *curl = handle();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A page asked for over https carries the user's password once it is
    // filled in: it may be sent on only to another https address, never
    // fetched in the clear.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // An announced length over the cap fails at once; one not announced is
    // counted as it comes (onData).
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBody));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpTransfer::onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &HttpTransfer::onRequestReady);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
    if (method == Method::Head) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        // No body comes, so the length a page announces is no reason to
        // refuse it.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(0));
    }
}

HttpTransfer::~HttpTransfer()
{
    curl_easy_setopt(handle(), CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(m_headers);
}

void HttpTransfer::setPost(const QByteArray &body, const QList<QByteArray> &headers)
{
    CURL *curl = handle();
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // A post (a warning pushed to the trader) goes on a connection of its
    // own: one kept from an earlier post may have been dropped by the
    // server meanwhile (or be to a server since gone from that port), and
    // a post written into it fails with "connection reset" instead of
    // arriving. A warning every few minutes is worth a fresh connection.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.constData());
    for (const QByteArray &header : headers)
        m_headers = curl_slist_append(m_headers, header.constData());
    // libcurl would otherwise ask for "100-continue" and wait a second for it.
    m_headers = curl_slist_append(m_headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_headers);
}

void HttpTransfer::finishing()
{
    curl_easy_getinfo(handle(), CURLINFO_RESPONSE_CODE, &m_status);
    // A body cut off, or over the cap, is dropped where it was kept.
    if (tooLarge())
        m_pieces.clear();
    char *contentType = nullptr;
    curl_easy_getinfo(handle(), CURLINFO_CONTENT_TYPE, &contentType);
    m_contentType = contentType ? QByteArray(contentType) : QByteArray();
}

size_t HttpTransfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<HttpTransfer *>(self);
    const QByteArray line(data, qsizetype(size * count));
    transfer->readClock(line);
    Q_EMIT transfer->headerLine(line);
    return size * count;
}

// Called once the connection is up (TLS included) and the request is about
// to go out, for every request of a redirect chain: the round trip a Date is
// placed in is the request's own, without the connecting before it.
int HttpTransfer::onRequestReady(void *self, char *, char *, int, int)
{
    static_cast<HttpTransfer *>(self)->m_requestSent = QDateTime::currentDateTimeUtc();
    return CURL_PREREQFUNC_OK;
}

// Each response (a redirect's too) gives a clock reading when its headers
// are complete. The local clock is the computer's own, not Clock::now(),
// which tests fix: the reading is the real difference between the two.
void HttpTransfer::readClock(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    if (text.startsWith("HTTP/")) {
        m_responseBegan = QDateTime::currentDateTimeUtc();
        m_date.clear();
        m_age = 0;
        return;
    }
    if (!text.isEmpty()) {
        // HTTP/2 gives the names in lower case.
        const qsizetype colon = text.indexOf(':');
        const QByteArray name = text.left(qMax<qsizetype>(colon, 0)).trimmed().toLower();
        if (name == "date")
            m_date = text.mid(colon + 1).trimmed();
        else if (name == "age")
            m_age = text.mid(colon + 1).trimmed().toLongLong();
        return;
    }
    if (m_date.isEmpty())
        return;
    char *url = nullptr;
    curl_easy_getinfo(handle(), CURLINFO_EFFECTIVE_URL, &url);
    const QString host = QUrl(QString::fromUtf8(url)).host();
    if (const auto reading = ServerClock::readingFrom(m_requestSent, m_responseBegan, m_date, host, m_age)) {
        m_clockReading = reading;
        ServerClock::instance().record(*reading);
    }
    m_date.clear();
}

size_t HttpTransfer::onData(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<HttpTransfer *>(self);
    transfer->m_bodyTaken += qint64(size * count);
    if (transfer->tooLarge())
        return 0; // libcurl ends the transfer with a write error
    transfer->m_pieces.append(QByteArray(data, qsizetype(size * count)));
    curl_off_t length = -1;
    curl_easy_getinfo(transfer->handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    Q_EMIT transfer->received(transfer->m_bodyTaken, qint64(length));
    return size * count;
}

QByteArray HttpTransfer::takeBody()
{
    QByteArray body;
    body.reserve(m_bodyTaken);
    for (const QByteArray &piece : std::as_const(m_pieces))
        body.append(piece);
    m_pieces.clear();
    return body;
}

} // namespace gavelry
