#include "FtpClient.h"
#include "FtpTransfer.h"
#include "HostAddress.h"

#include "core/errors/RuntimeError.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace gavelry {

namespace {

// A remote path as an ftp:// URL's path: each part percent-encoded, so that
// blanks, backslashes and the like reach the server unchanged; an absolute
// path starts with %2F, which libcurl takes as the root.
QByteArray encodedPath(const QString &path)
{
    QByteArray encoded = path.startsWith(u'/') ? QByteArray("%2F") : QByteArray();
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i)
        encoded += (i ? "/" : "") + QUrl::toPercentEncoding(parts.at(i));
    return encoded;
}

// libcurl decodes the whole path before it splits off the folder, so even
// an encoded "/" in a name makes it a path of its own ("../../x" goes up
// out of the folder), and some servers take a backslash as a separator
// too. A name is one file in the current folder: no "/", no backslash, no
// control character, and neither "." nor "..".
bool isPlainRemoteName(const QString &name)
{
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

FtpClient::FtpClient(QObject *parent)
    : QObject(parent)
    , m_limits(FtpTransfer::DefaultLimits)
{
    newSession();
}

// The transfer's events arrive on this thread through its receiver, which
// goes when the transfer is disposed of.
void FtpClient::newSession()
{
    m_transfer.reset(new FtpTransfer);
    FtpTransfer *transfer = m_transfer.get();
    transfer->setLimits(m_limits);
    QObject *receiver = transfer->receiver();
    connect(transfer, &FtpTransfer::finished, receiver,
            [this](int code, const QString &text) { callFinished(code, text); });
    connect(transfer, &FtpTransfer::sent, receiver,
            [this](qint64 bytes, qint64 total) { Q_EMIT documentInput(DocumentData, bytes, total); });
}

FtpClient::~FtpClient()
{
    blockSignals(true);
    abort();
}

void FtpClient::setSecurity(ImageHostSecurity security, const QString &caFile)
{
    m_security = security;
    m_caFile = caFile;
}

void FtpClient::setLimits(const TransferLimits &limits)
{
    m_limits = limits;
    if (!m_transfer->isRunning())
        m_transfer->setLimits(limits);
}

void FtpClient::checkHost(const QString &host) const
{
    if (!isHostAndPort(host))
        raise(ErrorCode::InvalidPropertyValue,
              QStringLiteral("The FTP host '%1' is not a host name or host:port.").arg(host));
}

void FtpClient::requireSession(const char *call) const
{
    if (m_state != Connected)
        raise(ErrorCode::InvalidPropertyValue,
              QStringLiteral("The FTP client cannot %1: it is not connected.").arg(QLatin1String(call)));
}

QByteArray FtpClient::folderUrl() const
{
    const QByteArray folder = encodedPath(m_directory);
    return "ftp://" + m_host.toUtf8() + '/' + folder + (folder.isEmpty() ? "" : "/");
}

void FtpClient::connectToHost(const QString &host)
{
    const QString trimmed = host.trimmed();
    checkHost(trimmed);
    waitForCall();
    newSession();
    m_host = trimmed;
    m_directory.clear();
    m_loggedIn = false;
    m_lastReply.clear();
    m_connectFailure.clear();
    setState(Connecting);
    m_transfer->prepareProbe(folderUrl());
    run(QStringLiteral("Connecting"), [this](int code, const QString &text) { connectEnded(code, text); });
}

void FtpClient::connectEnded(int, const QString &text)
{
    m_lastCallSucceeded = m_transfer->greeted();
    if (m_lastCallSucceeded) {
        setState(Connected);
    } else {
        m_connectFailure = text;
        setState(Idle);
    }
}

void FtpClient::login(const QString &user, const QString &password)
{
    waitForCall();
    requireSession("log in");
    m_transfer->setSecurity(m_security, m_caFile);
    m_transfer->setLogin(user, password);
    m_transfer->prepareCommand(folderUrl(), false);
    run(QStringLiteral("Logging in"), [this](int code, const QString &text) { loginEnded(code, text); });
}

void FtpClient::loginEnded(int code, const QString &text)
{
    m_loggedIn = code == CURLE_OK && m_transfer->connectionKept();
    m_transfer->setSessionOpen(m_loggedIn);
    if (!m_loggedIn)
        fail(text);
}

void FtpClient::changeDirectory(const QString &directory)
{
    waitForCall();
    requireSession("change the folder");
    const QString previous = m_directory;
    m_directory = directory;
    m_transfer->prepareCommand(folderUrl(), false);
    run(QStringLiteral("Changing folder"), [this, previous](int code, const QString &text) {
        if (code != CURLE_OK) {
            m_directory = previous;
            fail(text);
        }
    });
}

void FtpClient::setTransferType(int type)
{
    if (type != Ascii && type != Image)
        raise(ErrorCode::InvalidPropertyValue, QStringLiteral("Unknown FTP transfer type %1.").arg(type));
    waitForCall();
    m_transfer->setTextMode(type == Ascii);
}

void FtpClient::putFile(const QString &localPath, const QString &remoteName)
{
    waitForCall();
    requireSession("send a file");
    if (!isPlainRemoteName(remoteName)) {
        fail(QStringLiteral("The remote name '%1' is not a file name in the folder").arg(remoteName));
        return;
    }
    auto source = std::make_unique<QFile>(localPath);
    if (!source->open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read the local file '%1': %2").arg(localPath, source->errorString()));
        return;
    }
    const qint64 size = source->size();
    Q_EMIT documentInput(DocumentBegins, 0, size);
    m_transfer->prepareStore(folderUrl() + QUrl::toPercentEncoding(remoteName), std::move(source));
    run(QStringLiteral("Storing ") + remoteName, [this, size](int code, const QString &text) {
        if (code == CURLE_OK)
            Q_EMIT documentInput(DocumentEnded, size, size);
        else
            fail(text);
    });
}

void FtpClient::quit()
{
    waitForCall();
    if (!m_loggedIn) {
        // Nothing to log out of; the end is still told as an event.
        if (m_blocking)
            quitEnded();
        else
            QTimer::singleShot(0, this, &FtpClient::quitEnded);
        return;
    }
    m_transfer->prepareCommand(folderUrl(), true);
    run(QStringLiteral("Logging out"), [this](int, const QString &) { quitEnded(); });
}

void FtpClient::quitEnded()
{
    m_loggedIn = false;
    m_transfer->setSessionOpen(false);
    m_protocolText.clear();
    setState(Disconnected);
}

void FtpClient::abort()
{
    // The connection is shut down at once; the next connect starts a new
    // session anyway.
    if (m_transfer->isRunning() || m_loggedIn)
        newSession();
    m_loggedIn = false;
    m_state = Idle;
    if (m_pending) {
        m_pending = nullptr;
        m_lastCallSucceeded = false;
    }
    if (m_loop)
        m_loop->quit();
}

void FtpClient::run(const QString &protocolText, Ending ending)
{
    m_protocolText = protocolText;
    m_lastCallSucceeded = true;
    m_pending = std::move(ending);
    m_transfer->start();
    if (m_blocking)
        waitForCall();
}

// Also what every call does first: without blocking, the call before may
// still run.
void FtpClient::waitForCall()
{
    if (!m_pending)
        return;
    QEventLoop loop;
    m_loop = &loop;
    QPointer<FtpClient> alive(this);
    loop.exec();
    if (!alive)
        return;
    m_loop = nullptr;
    // The loop was ended from outside (the application quits): the call is
    // given up rather than left running behind the caller's back.
    if (m_pending)
        abort();
}

void FtpClient::callFinished(int code, const QString &text)
{
    m_lastReply = m_transfer->lastReply();
    Ending ending = std::move(m_pending);
    m_pending = nullptr;
    if (ending)
        ending(code, m_transfer->refusedReconnect()
                         ? QStringLiteral("The connection to the server was lost; it was not made again")
                         : text);
    // A failure that closed the control connection ends the session.
    if (m_loggedIn && !m_transfer->connectionKept()) {
        m_loggedIn = false;
        m_transfer->setSessionOpen(false);
    }
    if (m_loop)
        m_loop->quit();
}

void FtpClient::fail(const QString &what)
{
    m_lastCallSucceeded = false;
    const QString reply = replyText();
    const QString description =
        reply.isEmpty() ? what : what + QStringLiteral(" (last reply from the server: ") + reply + u')';
    m_errors.append(description);
    Q_EMIT error(description);
}

void FtpClient::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

QString FtpClient::stateText() const
{
    switch (m_state) {
    case Idle:
        return m_connectFailure.isEmpty() ? QStringLiteral("Not connected")
                                          : QStringLiteral("Not connected: ") + m_connectFailure;
    case Connecting: return QStringLiteral("Connecting to %1").arg(m_host);
    case Connected: return QStringLiteral("Connected to %1").arg(m_host);
    case Disconnected: return QStringLiteral("Disconnected");
    }
    return QString();
}

QString FtpClient::replyText() const
{
    return m_lastReply;
}

} // namespace gavelry
