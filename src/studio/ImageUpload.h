#pragma once

#include "core/settings/ImageHostSecurity.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace gavelry {

class FtpClient;

// One picture to send: where it is, the name it gets on the server, and
// what the status bar shows while it goes.
struct UploadFile
{
    QString localPath;
    QString remoteName;
    QString shown;

    bool operator==(const UploadFile &) const = default;
};

// The pictures of a listing, in the order they are sent: the auction's two
// (from their path boxes, under their file names) and the theme's
// decoration pictures, given as stored references ("\theme\images\top.gif")
// in the order bottom, top, right, left. A theme picture is read from the
// application folder (the reference's backslashes made slashes) and goes
// under its file name alone (ThemeImages::remoteName), the address the
// remote page gives it. Empty entries are left out.
QList<UploadFile> uploadFiles(const QString &image1Path, const QString &image1Title, const QString &image2Path,
                              const QString &image2Title, const QStringList &themePictures,
                              const QString &appFolder);

// Where the pictures go.
struct UploadSettings
{
    QString host;
    QString user;
    QString password;
    QString directory;
    ImageHostSecurity security = ImageHostSecurity::None;
    QString caFile;
};

// "Upload Images": sends a listing's pictures to the user's image host over
// one FTP session and tells how it goes, in the status bar's two panels and
// in messages. Owned by the window it runs for.
//
// An upload that got connected always ends with quit and the disconnected
// state, whatever failed on the way; a refused login, a missing folder or a
// lost connection stop it after their one message.
class ImageUpload : public QObject
{
    Q_OBJECT
public:
    // `owner` is the window messages belong to; it is also the parent.
    explicit ImageUpload(QObject *owner);
    ~ImageUpload() override;

    FtpClient *client() const { return m_ftp; }

    // Runs the whole upload and returns when it has ended (the window goes
    // on painting meanwhile). Failures are told, not thrown.
    void start(const UploadSettings &settings, const QList<UploadFile> &files);
    bool isRunning() const { return m_running; }
    // Ends a running upload at once: the connection is dropped, nothing more
    // is shown, the pointer is restored.
    void abort();

Q_SIGNALS:
    // Text for panel 1 (what is sent, the state) or panel 2 (the server's
    // reply, progress, errors) of the window's status bar.
    void statusText(int panel, const QString &text);
    // An upload began (true) or ended, whichever way (false).
    void runningChanged(bool running);

private:
    bool connectAndSend(const UploadSettings &settings, const QList<UploadFile> &files);
    void sendFiles(const UploadSettings &settings, const QList<UploadFile> &files);
    void reportError(const QString &description);
    void stateChanged(int state);
    void documentInput(int documentState, qint64 transferred, qint64 total);
    void finish();
    void setRunning(bool running);

    FtpClient *m_ftp;
    QObject *m_owner;
    bool m_running = false;
    bool m_aborted = false;
    // A run-time error reached the handler: no success message then.
    bool m_handlerFailed = false;
};

} // namespace gavelry
