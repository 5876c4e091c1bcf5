#include "HttpTransfer.h"

namespace gavelry {

HttpTransfer::HttpTransfer(const QByteArray &url, bool secure, qint64 maxBody)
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
    Q_EMIT static_cast<HttpTransfer *>(self)->headerLine(QByteArray(data, qsizetype(size * count)));
    return size * count;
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
