#include "CurlTransfer.h"
#include "CurlMulti.h"

namespace gavelry {

CurlTransfer::CurlTransfer(QObject *parent)
    : QObject(parent)
{
    CurlMulti::globalInit();
    m_easy = curl_easy_init();
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // The threaded resolver needs no signals; keep libcurl away from them.
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    setLimits(TransferLimits());
}

void CurlTransfer::setLimits(const TransferLimits &limits)
{
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT, limits.totalSeconds);
}

CurlTransfer::~CurlTransfer()
{
    abort();
    curl_easy_cleanup(m_easy);
}

void CurlTransfer::start()
{
    m_errorBuffer[0] = '\0';
    m_aborting = false;
    m_running = true;
    CurlMulti::instance().add(this);
}

void CurlTransfer::abort()
{
    if (!m_running)
        return;
    // Some protocols finish a transfer that is taken out early by waiting
    // for the server inside libcurl (SMTP sends the end of the message and
    // waits for its reply). The progress callback cuts that wait short.
    m_aborting = true;
    if (CurlMulti *multi = CurlMulti::existing())
        multi->remove(this);
    m_running = false;
}

int CurlTransfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<CurlTransfer *>(self)->m_aborting ? 1 : 0;
}

void CurlTransfer::completed(CURLcode code)
{
    m_running = false;
    QString description;
    if (code != CURLE_OK)
        description = m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    m_finishPending = true;
    post([this, code, description] {
        m_finishPending = false;
        Q_EMIT finished(int(code), description);
    });
}

} // namespace gavelry
