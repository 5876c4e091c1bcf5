/*
 * Runs one HTTP(S) fetch at a time through an HttpTransfer, checking the address first. The
 * transfer's header, progress and end signals become state changes and documentOutput events.
 * start() builds a fresh transfer, connects its signals to lambdas that capture this client,
 * clears the results of the last fetch, and posts the Connecting notice before libcurl runs.
 * finish() keeps the clock reading, then either records the error or decodes the whole body once.
 */
#include "HttpClient.h"
#include "PageCharset.h"
#include "core/errors/RuntimeError.h"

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
    // False when there is no transfer at all, which is the case before the first start and after
    // abort().
    return m_transfer && m_transfer->isRunning();
}

QString HttpClient::stateString() const
{
    switch (m_state) {
    case Idle: return QStringLiteral("Idle");
    case Connecting: return QStringLiteral("Connecting");
    case Receiving: return QStringLiteral("Receiving");
    case Done: return QStringLiteral("Done");
    // Only the failed state carries text, namely the error kept by finish().
    case Failed: return QStringLiteral("Failed: ") + m_error;
    }
    return QString();
}

void HttpClient::getDoc(const QString &url)
{
    start(url, HttpTransfer::Method::Get);
}

void HttpClient::head(const QString &url)
{
    start(url, HttpTransfer::Method::Head);
}

void HttpClient::start(const QString &url, HttpTransfer::Method method,
                       const std::function<void(HttpTransfer &)> &prepare)
{
    // A running transfer is refused before the address is looked at, so a second call cannot
    // replace it midway.
    if (isRunning())
        raise(AlreadyFetching, QStringLiteral("A document is being fetched already"));
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // StrictMode rejects loosely written addresses; a valid address without a host, such as
    // "http:foo", or one with another scheme, such as ftp, is refused as well.
    if (url.trimmed().isEmpty() || !address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        raise(InvalidAddress, QStringLiteral("Invalid address: '%1'").arg(url));

    // An earlier transfer's events stop here, even when one of them is
    // being handled right now (a message box shown from it lets the user
    // start again).
    m_transfer.reset(new HttpTransfer(address.toEncoded(), scheme == QLatin1String("https"), m_maxBody, method));
    m_transfer->setLimits(m_limits);
    if (prepare)
        prepare(*m_transfer);
    // An empty path leaves libcurl's own certificate store in use.
    if (!m_caFile.isEmpty())
        curl_easy_setopt(m_transfer->handle(), CURLOPT_CAINFO, m_caFile.toLocal8Bit().constData());
    HttpTransfer *transfer = m_transfer.get();
    QObject *receiver = transfer->receiver();
    // The transfer's receiver is the context object of these connections, while each lambda calls
    // back into this client.
    connect(transfer, &HttpTransfer::headerLine, receiver, [this](const QByteArray &line) { headerLine(line); });
    connect(transfer, &HttpTransfer::received, receiver,
            [this](qint64 bytes, qint64 total) { received(bytes, total); });
    connect(transfer, &HttpTransfer::finished, receiver,
            [this](int code, const QString &description) { finish(code, description); });

    // These results are cleared only after the checks have passed, so a refused call leaves the
    // last fetch's results readable; -1 means no announced length.
    m_received = 0;
    m_total = -1;
    m_headersTold = false;
    m_document.clear();
    m_encoding.clear();
    m_error.clear();
    m_clockReading.reset();
    // Told before anything libcurl reports for this transfer.
    const QString host = address.host();
    m_transfer->post([this, host] {
        setState(Connecting);
        setProtocolText(0, QStringLiteral("Connecting to ") + host);
        Q_EMIT documentOutput(Begins);
    });
    m_transfer->start();
}

void HttpClient::post(const QString &url, const QByteArray &body, const QList<QByteArray> &headers)
{
    for (const QByteArray &header : headers) {
        if (header.contains('\r') || header.contains('\n'))
            raise(InvalidAddress, QStringLiteral("A header line holds a line break"));
    }
    // The POST setup runs inside start(), between creating the transfer and starting it, so
    // capturing body and headers by reference is enough.
    start(url, HttpTransfer::Method::Get, [&](HttpTransfer &transfer) { transfer.setPost(body, headers); });
}

long HttpClient::httpStatus() const
{
    // This is read from the transfer itself, so it is 0 before the first fetch and again after
    // abort().
    return m_transfer ? m_transfer->status() : 0;
}

void HttpClient::abort()
{
    if (!m_transfer)
        return;
    m_transfer.reset();
    // Done and Failed stay as they were, so a finished result is still reported.
    if (m_state == Connecting || m_state == Receiving)
        m_state = Idle;
}

void HttpClient::headerLine(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    // Only status lines such as "HTTP/1.1 200 OK" are shown; on a redirect, each response's status
    // line replaces the one before.
    if (text.startsWith("HTTP/"))
        setProtocolText(1, QString::fromLatin1(text));
}

void HttpClient::received(qint64 bytes, qint64 total)
{
    // The first piece of body data reports Receiving and Headers once per transfer, because
    // start() resets m_headersTold.
    if (!m_headersTold) {
        m_headersTold = true;
        setState(Receiving);
        Q_EMIT documentOutput(Headers);
    }
    m_received = bytes;
    m_total = total;
    Q_EMIT documentOutput(Data);
}

void HttpClient::finish(int code, const QString &description)
{
    // The reading is taken before the result is checked, so a failed transfer keeps its clock
    // reading too.
    m_clockReading = m_transfer->clockReading();
    if (code != CURLE_OK) {
        m_received = 0;
        // An announced length over the cap ends with CURLE_FILESIZE_EXCEEDED. An unannounced body
        // that grows past the cap ends with the write error onData causes, which tooLarge()
        // catches.
        m_error = code == CURLE_FILESIZE_EXCEEDED || m_transfer->tooLarge() ? tooLargeText() : description;
        setState(Failed);
        setProtocolText(2, m_error);
        Q_EMIT documentOutput(Aborted);
        return;
    }
    // The body is decoded only here, as a whole, so a multi-byte character split across pieces
    // still decodes correctly.
    decode(m_transfer->contentType(), m_transfer->takeBody());
    setState(Done);
    setProtocolText(3, QStringLiteral("Document received"));
    Q_EMIT documentOutput(Ended);
}

QString HttpClient::tooLargeText() const
{
    // With the default 4 MiB cap, 4194304 / 1048576 gives "4"; a cap of 1500000 bytes gives "1.43"
    // with three significant digits.
    return QStringLiteral("The page is larger than %1 MiB, far more than any sell form; it was not kept")
        .arg(QString::number(double(m_maxBody) / (1 << 20), 'g', 3));
}

void HttpClient::decode(const QByteArray &contentType, const QByteArray &body)
{
    // The decoder's own name is kept as the encoding actually used.
    QStringDecoder decoder(pageCharset(contentType, body).constData());
    m_encoding = QString::fromLatin1(decoder.name());
    m_document = decoder.decode(body);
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
