#include "SmtpTransfer.h"

#include <cstring>

namespace gavelry {

namespace {

// The options that protect the connection and sign in. The password goes
// to libcurl as an option of its own, never into the address.
void setSecurity(CURL *easy, const SmtpJob &job)
{
    if (job.security == SmtpSecurity::StartTls)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, job.caFile.toLocal8Bit().constData());
    if (!job.account.userName.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, job.account.userName.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, job.account.password.toUtf8().constData());
    }
}

QByteArray angled(const QString &address)
{
    return '<' + address.toUtf8() + '>';
}

} // namespace

SmtpTransfer::SmtpTransfer(const SmtpJob &job)
    : m_message(job.message)
{
    CURL *easy = handle();
    // libcurl copies string options, so the temporaries may go.
    curl_easy_setopt(easy, CURLOPT_URL, job.url.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    // libcurl waits for the reply to the end of the message inside one
    // call, on the network thread: the windows go on meanwhile.
    setLimits(job.limits);
    // The connection ends with the message (QUIT), so "disconnected" is
    // what it says.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    setSecurity(easy, job);

    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, angled(job.sender).constData());
    for (const QString &recipient : job.recipients)
        m_recipients = curl_slist_append(m_recipients, angled(recipient).constData());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, m_recipients);

    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_message.size()));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &SmtpTransfer::onRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &SmtpTransfer::onReply);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &SmtpTransfer::onSocket);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
}

SmtpTransfer::~SmtpTransfer()
{
    // Out of the multi handle already (CurlMulti::dispose).
    curl_easy_setopt(handle(), CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(m_recipients);
}

// libcurl hands every reply line of the server to the header callback.
size_t SmtpTransfer::onReply(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<SmtpTransfer *>(self);
    const size_t length = size * count;
    const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
    if (line.isEmpty())
        return length;
    // After a refusal libcurl ends with QUIT, whose "221" must not hide the
    // reason; any other positive reply means the refusal was got over.
    const char kind = line.at(0);
    if (kind == '4' || kind == '5')
        transfer->m_failureReply = line;
    else if (!line.startsWith("221"))
        transfer->m_failureReply.clear();
    if (!transfer->m_greeted) {
        transfer->m_greeted = true;
        Q_EMIT transfer->greeted();
    }
    Q_EMIT transfer->replyReceived(line.left(3).toInt());
    return length;
}

size_t SmtpTransfer::onRead(char *buffer, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<SmtpTransfer *>(self);
    // Ending the body here would let libcurl end the message: a send given
    // up fails instead.
    if (transfer->isAborted())
        return CURL_READFUNC_ABORT;
    if (transfer->m_sent == 0)
        Q_EMIT transfer->sendingMessage();
    const qsizetype left = transfer->m_message.size() - transfer->m_sent;
    const qsizetype chunk = qMin(qsizetype(size * count), left);
    std::memcpy(buffer, transfer->m_message.constData() + transfer->m_sent, size_t(chunk));
    transfer->m_sent += chunk;
    if (chunk > 0 && chunk == left)
        Q_EMIT transfer->messageSent();
    return size_t(chunk);
}

int SmtpTransfer::onSocket(void *self, curl_socket_t, curlsocktype purpose)
{
    auto *transfer = static_cast<SmtpTransfer *>(self);
    if (purpose == CURLSOCKTYPE_IPCXN)
        Q_EMIT transfer->connecting();
    return CURL_SOCKOPT_OK;
}

} // namespace gavelry
