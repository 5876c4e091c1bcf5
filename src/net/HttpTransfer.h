#pragma once

#include "CurlTransfer.h"
#include "core/platform/ServerClock.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>

#include <optional>

namespace gavelry {

// The libcurl handle of one HTTP(S) GET or HEAD. Its callbacks keep the
// body's pieces (up to the cap) where they arrive, on the network thread,
// and emit the header lines and the progress as signals; nothing else
// happens inside libcurl but the reading of each response's Date, which
// goes to the ServerClock. The body crosses to the owner once, whole, after
// `finished`: a server streaming without end costs the cap and no more.
class HttpTransfer : public CurlTransfer
{
    Q_OBJECT
public:
    enum class Method { Get, Head };
    // `url` fully encoded; `secure` keeps redirects on https.
    HttpTransfer(const QByteArray &url, bool secure, qint64 maxBody, Method method = Method::Get);
    ~HttpTransfer() override;

    // Makes it a POST of `body` with these header lines ("Name: value"),
    // which follows no redirect: a message handed on to another address
    // would go there without the sender's say, and libcurl would turn it
    // into a GET on the way. Set before start().
    void setPost(const QByteArray &body, const QList<QByteArray> &headers);
    // The final HTTP status; read after `finished`.
    long status() const { return m_status; }

    // Whether the body went over the cap; read after `finished`.
    bool tooLarge() const { return m_bodyTaken > m_maxBody; }
    // The Content-Type of the document; read after `finished`.
    QByteArray contentType() const { return m_contentType; }
    // The body received, in one piece; taken after `finished`.
    QByteArray takeBody();
    // The clock reading taken from the last response that told its Date;
    // read after `finished`.
    std::optional<ServerClock::Reading> clockReading() const { return m_clockReading; }

Q_SIGNALS:
    void headerLine(const QByteArray &line);
    // The body so far has `bytes`; `total` is the announced length, or -1.
    void received(qint64 bytes, qint64 total);

protected:
    void finishing() override;

private:
    static size_t onData(char *data, size_t size, size_t count, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static int onRequestReady(void *self, char *, char *, int, int);
    void readClock(const QByteArray &line);

    qint64 m_maxBody;
    qint64 m_bodyTaken = 0;
    QByteArrayList m_pieces;
    QByteArray m_contentType;
    // The response being read: when its request went out and it began to
    // arrive (the local clock), its Date and Age headers.
    QDateTime m_requestSent;
    QDateTime m_responseBegan;
    QByteArray m_date;
    qint64 m_age = 0;
    std::optional<ServerClock::Reading> m_clockReading;
    curl_slist *m_headers = nullptr;
    long m_status = 0;
};

} // namespace gavelry
