#pragma once

#include "CurlTransfer.h"

#include <QByteArray>

namespace gavelry {

// The libcurl handle of one HTTP(S) GET. Its callbacks count the body
// against its cap and emit the header lines and pieces of data as signals;
// nothing else happens inside libcurl.
class HttpTransfer : public CurlTransfer
{
    Q_OBJECT
public:
    // `url` fully encoded; `secure` keeps redirects on https.
    HttpTransfer(const QByteArray &url, bool secure, qint64 maxBody);

    // Whether the body went over the cap; read after `finished`.
    bool tooLarge() const { return m_bodyTaken > m_maxBody; }
    // The Content-Type of the document; read after `finished`.
    QByteArray contentType() const { return m_contentType; }

Q_SIGNALS:
    void headerLine(const QByteArray &line);
    // A piece of the body; `total` is the announced length, or -1.
    void received(const QByteArray &piece, qint64 total);

protected:
    void finishing() override;

private:
    static size_t onData(char *data, size_t size, size_t count, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);

    qint64 m_maxBody;
    qint64 m_bodyTaken = 0;
    QByteArray m_contentType;
};

} // namespace gavelry
