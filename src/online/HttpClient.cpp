#include "HttpClient.h"
#include "CurlTransfer.h"
#include "PageCharset.h"
#include "core/RuntimeError.h"

#include <QStringDecoder>
#include <QUrl>

namespace gavelry {

namespace {

constexpr int InvalidAddress = 3802;
constexpr int AlreadyFetching = 3803;

} // namespace

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
{
}

HttpClient::~HttpClient()
{
    // Nothing of it may run any more: the client is gone.
    m_transfer.reset();
}

bool HttpClient::isRunning() const
{
    return m_transfer && m_transfer->isRunning();
}

QString HttpClient::stateString() const
{
    switch (m_state) {
    case Idle: return QStringLiteral("Idle");
    case Connecting: return QStringLiteral("Connecting");
    case Receiving: return QStringLiteral("Receiving");
    case Done: return QStringLiteral("Done");
    case Failed: return QStringLiteral("Failed: ") + m_error;
    }
    return QString();
}

void HttpClient::getDoc(const QString &url)
{
    if (isRunning())
        raise(AlreadyFetching, QStringLiteral("A document is being fetched already"));
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (url.trimmed().isEmpty() || !address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        raise(InvalidAddress, QStringLiteral("Invalid address: '%1'").arg(url));

    // An earlier transfer may be the one whose event is being handled
    // right now (a message box shown from it lets the user start again):
    // it goes later, and its events are ignored from here on.
    dropTransfer();
    m_transfer.reset(new CurlTransfer);
    CURL *curl = m_transfer->handle();
    curl_easy_setopt(curl, CURLOPT_URL, address.toEncoded().constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A page asked for over https carries the user's password once it is
    // filled in: it may be sent on only to another https address, never
    // fetched in the clear.
    const bool secure = scheme == QLatin1String("https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    m_transfer->setLimits(m_limits);
    // An announced length over the cap fails at once; one not announced is
    // counted as it comes (onData).
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBody));
    if (!m_caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_caFile.toLocal8Bit().constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpClient::onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpClient::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    CurlTransfer *transfer = m_transfer.get();
    connect(transfer, &CurlTransfer::finished, this, [this, transfer](int code, const QString &description) {
        if (isCurrent(transfer))
            finish(code, description);
    });

    m_body.clear();
    m_bodyTaken = 0;
    m_total = -1;
    m_headersTold = false;
    m_document.clear();
    m_encoding.clear();
    m_error.clear();
    // Told before anything libcurl reports for this transfer.
    const QString host = address.host();
    m_transfer->post([this, host, transfer] {
        if (!isCurrent(transfer))
            return;
        setState(Connecting);
        setProtocolText(0, QStringLiteral("Connecting to ") + host);
        Q_EMIT documentOutput(Begins);
    });
    m_transfer->start();
}

void HttpClient::abort()
{
    if (!m_transfer)
        return;
    dropTransfer();
    if (m_state == Connecting || m_state == Receiving)
        m_state = Idle;
}

size_t HttpClient::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *client = static_cast<HttpClient *>(self);
    const QByteArray line(data, qsizetype(size * count));
    CurlTransfer *transfer = client->m_transfer.get();
    transfer->post([client, line, transfer] {
        if (client->isCurrent(transfer))
            client->headerLine(line);
    });
    return size * count;
}

size_t HttpClient::onData(char *data, size_t size, size_t count, void *self)
{
    auto *client = static_cast<HttpClient *>(self);
    client->m_bodyTaken += qint64(size * count);
    if (client->m_bodyTaken > client->m_maxBody)
        return 0; // libcurl ends the transfer with a write error
    curl_off_t length = -1;
    curl_easy_getinfo(client->m_transfer->handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const QByteArray piece(data, qsizetype(size * count));
    CurlTransfer *transfer = client->m_transfer.get();
    transfer->post([client, piece, length, transfer] {
        if (client->isCurrent(transfer))
            client->received(piece, qint64(length));
    });
    return size * count;
}

void HttpClient::dropTransfer()
{
    if (!m_transfer)
        return;
    m_transfer->abort();
    // A child until it goes, so that it never outlives the client its
    // queued events point to.
    CurlTransfer *old = m_transfer.release();
    old->setParent(this);
    old->deleteLater();
}

bool HttpClient::isCurrent(const CurlTransfer *transfer) const
{
    return transfer && m_transfer.get() == transfer;
}

void HttpClient::headerLine(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    if (text.startsWith("HTTP/"))
        setProtocolText(1, QString::fromLatin1(text));
}

void HttpClient::received(const QByteArray &piece, qint64 total)
{
    if (!m_headersTold) {
        m_headersTold = true;
        setState(Receiving);
        Q_EMIT documentOutput(Headers);
    }
    m_body.append(piece);
    m_total = total;
    Q_EMIT documentOutput(Data);
}

void HttpClient::finish(int code, const QString &description)
{
    if (code != CURLE_OK) {
        m_body.clear();
        m_error = code == CURLE_FILESIZE_EXCEEDED || m_bodyTaken > m_maxBody ? tooLargeText() : description;
        setState(Failed);
        setProtocolText(2, m_error);
        Q_EMIT documentOutput(Aborted);
        return;
    }
    char *contentType = nullptr;
    curl_easy_getinfo(m_transfer->handle(), CURLINFO_CONTENT_TYPE, &contentType);
    decode(contentType ? QByteArray(contentType) : QByteArray());
    setState(Done);
    setProtocolText(3, QStringLiteral("Document received"));
    Q_EMIT documentOutput(Ended);
}

QString HttpClient::tooLargeText() const
{
    return QStringLiteral("The page is larger than %1 MiB, far more than any sell form; it was not kept")
        .arg(QString::number(double(m_maxBody) / (1 << 20), 'g', 3));
}

void HttpClient::decode(const QByteArray &contentType)
{
    QStringDecoder decoder(pageCharset(contentType, m_body).constData());
    m_encoding = QString::fromLatin1(decoder.name());
    m_document = decoder.decode(m_body);
}

void HttpClient::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(int(state));
}

void HttpClient::setProtocolText(int code, const QString &text)
{
    m_protocolText = text;
    Q_EMIT protocolStateChanged(code);
}

} // namespace gavelry
