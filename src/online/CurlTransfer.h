#pragma once

#include <QObject>
#include <QString>

#include <curl/curl.h>

namespace gavelry {

// How long a transfer may take. A peer that stops sending or reading is
// cut off after lowSpeedSeconds below lowSpeedBytes a second; the whole
// transfer, however slow but steady, ends after totalSeconds. The values
// are generous (a picture over a poor line must get through); tests make
// them small.
struct TransferLimits
{
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 60;
    long totalSeconds = 600;
};

// One libcurl easy handle run by CurlMulti. The owner sets the handle's
// options, connects finished and calls start(). Deleting the transfer (or
// abort()) takes it out of the multi handle cleanly; events already posted
// for it are dropped with it.
class CurlTransfer : public QObject
{
    Q_OBJECT
public:
    explicit CurlTransfer(QObject *parent = nullptr);
    ~CurlTransfer() override;

    CURL *handle() const { return m_easy; }
    // Until finished has been emitted: libcurl is done with a transfer
    // before its last events have come through the event loop.
    bool isRunning() const { return m_running || m_finishPending; }

    // Set before start(); every transfer has limits, these or the
    // defaults.
    void setLimits(const TransferLimits &limits);

    void start();
    void abort();

    // Runs `event` on the event loop after everything posted before it,
    // unless the transfer is gone by then. libcurl's callbacks use this
    // instead of calling the program directly.
    template<typename F>
    void post(F &&event)
    {
        QMetaObject::invokeMethod(this, std::forward<F>(event), Qt::QueuedConnection);
    }

Q_SIGNALS:
    // code is libcurl's result; description its detailed text, empty for
    // success.
    void finished(int code, const QString &description);

protected:
    // Called when libcurl has finished the transfer, before it is taken out
    // of the multi handle: what libcurl tells only while the handle is in it
    // (the connection it keeps, for one) can be read here.
    virtual void finishing() {}

private:
    friend class CurlMulti;
    void completed(CURLcode code);
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL *m_easy = nullptr;
    bool m_running = false; // in the multi handle
    bool m_finishPending = false;
    bool m_aborting = false;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

} // namespace gavelry
