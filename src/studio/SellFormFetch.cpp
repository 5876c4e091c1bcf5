/*
 * Fetches one sell form page through an HttpClient and turns its transfer stages into status text,
 * a busy pointer and a running state. Once the page has arrived it is filled, written and opened
 * by the shell for m_owner. Every path that ends a fetch clears the stored values, password
 * included.
 */
#include "SellFormFetch.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "net/HttpClient.h"

namespace gavelry {

SellFormFetch::SellFormFetch(QObject *owner)
    : QObject(owner)
    , m_http(new HttpClient(this))
    , m_owner(owner)
{
    m_http->setObjectName(QStringLiteral("HTTP"));
    connect(m_http, &HttpClient::stateChanged, this, [this] { Q_EMIT statusText(1, m_http->stateString()); });
    connect(m_http, &HttpClient::protocolStateChanged, this,
            [this] { Q_EMIT statusText(2, m_http->protocolStateString()); });
    connect(m_http, &HttpClient::documentOutput, this, &SellFormFetch::documentOutput);
}

SellFormFetch::~SellFormFetch()
{
    // The window that listens may be half gone already.
    blockSignals(true);
    // A running transfer ends through failed, so the pointer is restored and the values are
    // cleared.
    abort();
}

void SellFormFetch::abort()
{
    m_http->abort();
    if (m_running)
        failed();
}

void SellFormFetch::start(const QString &url, const SellFormTokens &tokens, const SellFormValues &values)
{
    // The fetch starts before anything is stored, so if getDoc throws, the tokens, values and
    // running state keep what they had.
    m_http->getDoc(url);
    m_tokens = tokens;
    m_values = values;
    setRunning(true);
}

void SellFormFetch::documentOutput(int transferState)
{
    switch (transferState) {
    case HttpClient::Begins: begun(); break;
    case HttpClient::Headers: break;
    case HttpClient::Data: progressed(); break;
    case HttpClient::Ended: ended(); break;
    // Any other transfer state counts as a failed fetch.
    default: failed(); break;
    }
}

void SellFormFetch::begun()
{
    Platform::instance().setBusyPointer(true);
}

void SellFormFetch::progressed()
{
    // The total shown is never below what has arrived: a total of 0 with 500 bytes received reads
    // "500/ 500".
    Q_EMIT statusText(2, m_http->protocolStateString() + QStringLiteral(" %1/ %2")
                             .arg(m_http->bytesReceived())
                             .arg(qMax<qint64>(m_http->bytesTotal(), m_http->bytesReceived())));
}

void SellFormFetch::ended()
{
    Platform::instance().setBusyPointer(false);
    setRunning(false);
    StepTrap steps;
    const QString file = sellFormFilePath();
    steps.run([&] {
        writeSellFormFile(file, fillSellForm(m_http->document(), m_tokens, m_values), m_http->encoding());
    });
    // The values are cleared before the shell step, whether or not the write succeeded.
    forgetValues();
    // The browser is asked even when the file could not be written; the
    // failure is told afterwards.
    steps.run([&] { Platform::instance().shellOpen(file, m_owner); });
    steps.report();
}

void SellFormFetch::failed()
{
    forgetValues();
    Platform::instance().setBusyPointer(false);
    setRunning(false);
}

// The filled form (and the file) keep the password; this object does not.
void SellFormFetch::forgetValues()
{
    m_values = {};
}

void SellFormFetch::setRunning(bool running)
{
    // The signal is sent only when the state changes, so listeners see each begin and each end
    // once.
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

} // namespace gavelry
