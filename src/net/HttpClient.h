#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include "HttpTransfer.h"

namespace gavelry {

// Fetches one document with an HTTP(S) GET over libcurl, run on the
// network thread; the events come on the user-interface thread. Certificates are verified, redirects followed (at
// most five; from an https address only to https ones), and a status of 400
// or above fails the transfer: an error page is never handed over as the
// document. A body larger than maxBody(), and a server too slow or too long
// about it (TransferLimits), fail the transfer too. The body is kept as
// bytes and decoded once when it is complete, so a character split between
// two pieces of data arrives whole.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    // The component's states, as stateChanged reports them.
    enum State { Idle = 0, Connecting = 1, Receiving = 2, Done = 3, Failed = 4 };
    // The transfer states of documentOutput.
    enum Transfer { Begins = 1, Headers = 2, Data = 3, Ended = 5, Aborted = 6 };

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // Starts fetching `url` and returns at once. Throws a RuntimeError when
    // the address cannot be fetched at all (empty, malformed, not http or
    // https) or a transfer is already running.
    void getDoc(const QString &url);
    // Asks `url` with a HEAD request: the same checks and events as
    // getDoc(), without a document. Used for what the headers tell (the
    // server's Date).
    void head(const QString &url);
    // Starts a POST of `body` to `url`, with these header lines ("Name:
    // value", each on one line), and returns at once; it reports as getDoc
    // does, the server's reply being the document. It follows no redirect:
    // whether the server took the post, httpStatus() tells. Throws as
    // getDoc does.
    void post(const QString &url, const QByteArray &body, const QList<QByteArray> &headers);
    // The last reply's HTTP status (0 before any); valid after Ended.
    long httpStatus() const;
    // Ends a running transfer; no further events are delivered for it.
    void abort();
    bool isRunning() const;

    State state() const { return m_state; }
    QString stateString() const;
    QString protocolStateString() const { return m_protocolText; }

    qint64 bytesReceived() const { return m_received; }
    // The announced length, or -1 when the server did not tell it.
    qint64 bytesTotal() const { return m_total; }
    // The complete document, decoded with the charset of its Content-Type,
    // else the one the page declares, else UTF-8 (pageCharset()); valid
    // after Ended.
    QString document() const { return m_document; }
    // The name of the encoding the document was decoded with.
    QString encoding() const { return m_encoding; }
    // Why the last transfer failed.
    QString errorString() const { return m_error; }
    // The clock reading from the last transfer's last response that told
    // its Date (a failed one's too); valid after Ended or Aborted.
    std::optional<ServerClock::Reading> clockReading() const { return m_clockReading; }

    // For the CA file a test trusts; empty uses the system's store.
    void setCaFile(const QString &path) { m_caFile = path; }

    // 4 MiB: far beyond any sell form (a few hundred KB), small enough to
    // hold. Settable so that a test need not send that much; both take
    // effect at the next getDoc().
    static constexpr qint64 DefaultMaxBody = 4 << 20;
    qint64 maxBody() const { return m_maxBody; }
    void setMaxBody(qint64 bytes) { m_maxBody = bytes; }
    void setLimits(const TransferLimits &limits) { m_limits = limits; }

Q_SIGNALS:
    void stateChanged(int state);
    void protocolStateChanged(int state);
    void documentOutput(int transferState);

private:
    // `prepare` sets the transfer up further before it starts (a POST's
    // body and headers).
    void start(const QString &url, HttpTransfer::Method method,
               const std::function<void(HttpTransfer &)> &prepare = {});
    void received(qint64 bytes, qint64 total);
    void headerLine(const QByteArray &line);
    void finish(int code, const QString &description);
    void setState(State state);
    void setProtocolText(int code, const QString &text);
    void decode(const QByteArray &contentType, const QByteArray &body);
    QString tooLargeText() const;

    TransferPtr<HttpTransfer> m_transfer;
    State m_state = Idle;
    QString m_protocolText;
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_headersTold = false;
    QString m_document;
    QString m_encoding;
    QString m_error;
    std::optional<ServerClock::Reading> m_clockReading;
    QString m_caFile;
    qint64 m_maxBody = DefaultMaxBody;
    TransferLimits m_limits{.lowSpeedBytes = 1, .lowSpeedSeconds = 60, .totalSeconds = 300};
};

} // namespace gavelry
