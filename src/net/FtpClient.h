#pragma once

#include "CurlTransfer.h"

#include "core/settings/ImageHostSecurity.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QEventLoop;

namespace gavelry {

class FtpTransfer;

// The FTP component of the picture upload: one session on one control
// connection, driven call by call. In blocking mode every call returns only
// when its operation has finished, the user-interface thread's events going
// on meanwhile in a local event loop; otherwise a call starts its operation
// and returns, and the next call waits for the end of it.
//
// Failures while connected are reported with error() and kept in the error
// list; the description always ends with the server's latest reply. A call
// that cannot be made at all (a malformed host, a call out of turn) throws
// a RuntimeError instead.
//
// No widgets, no message boxes: the owner shows what the events say.
class FtpClient : public QObject
{
    Q_OBJECT
public:
    enum State {
        Idle = 0,          // not connected (also after a failed connect)
        Connecting = 2,
        Connected = 4,
        Disconnected = 6,  // after quit
    };
    Q_ENUM(State)
    // The state of the document being sent, as documentInput reports it.
    enum DocumentState { DocumentBegins = 1, DocumentData = 3, DocumentEnded = 5 };
    enum TransferType { Ascii = 2, Image = 3 };

    explicit FtpClient(QObject *parent = nullptr);
    ~FtpClient() override;

    // Plain FTP, or explicit TLS with the server's certificate verified
    // against `caFile` (PEM) or, when empty, the system's store. Takes
    // effect at the next connect.
    void setSecurity(ImageHostSecurity security, const QString &caFile = QString());

    void clearErrors() { m_errors.clear(); }
    int errorCount() const { return int(m_errors.size()); }

    void setBlocking(bool blocking) { m_blocking = blocking; }
    // How long each call may take (FtpTransfer::DefaultLimits unless set);
    // for tests.
    void setLimits(const TransferLimits &limits);

    // "host" or "host:port"; port 21 by default. Opens a connection and
    // reads the server's greeting: Connected when it came. A host that
    // cannot be reached leaves the state at Idle, with no error event.
    void connectToHost(const QString &host);
    // Logs in on the connected host. A refused login is reported and
    // leaves the session closed (isLoggedIn() false).
    void login(const QString &user, const QString &password);
    // Changes the remote folder ("pics", "/www/pics"); a missing folder is
    // reported, and the folder stays where it was.
    void changeDirectory(const QString &directory);
    void setTransferType(int type);
    // Stores the local file under `remoteName` in the current folder; the
    // name goes to the server unchanged. A local file that cannot be read,
    // and a name that would leave the folder (a "/" or a backslash, "." or "..", a
    // control character), are reported like any other failure, and nothing
    // is sent.
    void putFile(const QString &localPath, const QString &remoteName);
    // Logs out and closes the connection; stateChanged(Disconnected) tells
    // when that is done, also when there was no session any more.
    void quit();
    // Drops whatever runs: the connection is closed, no more events come
    // from it, and a blocking call waiting for it returns.
    void abort();

    // Whether the logged-in control connection is still there.
    bool isLoggedIn() const { return m_loggedIn; }
    // Whether the last call went through.
    bool lastCallSucceeded() const { return m_lastCallSucceeded; }

    int state() const { return m_state; }
    QString stateText() const;
    // The server's latest reply line.
    QString replyText() const;
    // What the session is doing ("Logging in", "Sending top.gif").
    QString protocolStateText() const { return m_protocolText; }

Q_SIGNALS:
    void error(const QString &description);
    void stateChanged(int state);
    void documentInput(int documentState, qint64 transferred, qint64 total);

private:
    using Ending = std::function<void(int code, const QString &text)>;

    void newSession();
    void checkHost(const QString &host) const;
    void requireSession(const char *call) const;
    void run(const QString &protocolText, Ending ending);
    void waitForCall();
    void callFinished(int code, const QString &text);
    void fail(const QString &what);
    void setState(State state);
    QByteArray folderUrl() const;
    void connectEnded(int code, const QString &text);
    void loginEnded(int code, const QString &text);
    void quitEnded();

    // The session's libcurl handle, new for every connect and after an
    // abort: a handle given up is disposed of on the network thread.
    TransferPtr<FtpTransfer> m_transfer;
    TransferLimits m_limits;
    QString m_lastReply;
    ImageHostSecurity m_security = ImageHostSecurity::None;
    QString m_caFile;
    QString m_host;
    QString m_directory;
    QString m_connectFailure;
    QString m_protocolText;
    QStringList m_errors;
    Ending m_pending;
    QEventLoop *m_loop = nullptr;
    State m_state = Idle;
    bool m_blocking = false;
    bool m_loggedIn = false;
    bool m_lastCallSucceeded = true;
};

} // namespace gavelry
