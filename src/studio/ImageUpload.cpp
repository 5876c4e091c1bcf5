/*
 * Builds the list of pictures to send and runs one FTP upload of them, telling progress as status
 * text and messages. start makes a blocking connect, login, folder change and put of each file
 * inside an error trap, then switches the client to non-blocking and quits. The disconnected state
 * then reaches stateChanged, which ends the run and shows success only when the client counted no
 * errors and the trap caught none. m_running keeps a second start out, and abort or the destructor
 * end a run at once.
 */
#include "ImageUpload.h"
#include "net/FtpClient.h"

#include "ThemeImages.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"

#include <QDir>
#include <QPointer>

namespace gavelry {

// Auction pictures keep their path, which the status bar shows; theme pictures are resolved under
// appFolder, and cleanPath removes a doubled slash.
QList<UploadFile> uploadFiles(const QString &image1Path, const QString &image1Title, const QString &image2Path,
                              const QString &image2Title, const QStringList &themePictures,
                              const QString &appFolder)
{
    QList<UploadFile> files;
    if (!image1Path.isEmpty())
        files.append({image1Path, image1Title, image1Path});
    if (!image2Path.isEmpty())
        files.append({image2Path, image2Title, image2Path});
    for (const QString &picture : themePictures) {
        if (picture.isEmpty())
            continue;
        files.append({QDir::cleanPath(appFolder + u'/' + ThemeImages::localPath(picture)),
                      ThemeImages::remoteName(picture), picture});
    }
    return files;
}

ImageUpload::ImageUpload(QObject *owner)
    : QObject(owner)
    , m_ftp(new FtpClient(this))
    , m_owner(owner)
{
    m_ftp->setObjectName(QStringLiteral("FTP"));
    // Each client error gets its own message; a disconnect reaching stateChanged ends the run.
    connect(m_ftp, &FtpClient::error, this, &ImageUpload::reportError);
    connect(m_ftp, &FtpClient::stateChanged, this, &ImageUpload::stateChanged);
    connect(m_ftp, &FtpClient::documentInput, this, &ImageUpload::documentInput);
}

ImageUpload::~ImageUpload()
{
    // The window that listens may be half gone already.
    blockSignals(true);
    // abort does nothing unless an upload is running.
    abort();
}

void ImageUpload::start(const UploadSettings &settings, const QList<UploadFile> &files)
{
    if (m_running)
        return;
    m_ftp->clearErrors();
    m_aborted = false;
    m_handlerFailed = false;
    setRunning(true);
    Platform::instance().setBusyPointer(true);

    // The blocking calls may delete this object; once alive is null, no member may be touched.
    QPointer<ImageUpload> alive(this);
    const bool connected = connectAndSend(settings, files);
    // An abort has already called finish, so nothing is left to do.
    if (!alive || m_aborted)
        return;
    // Non-blocking, so quit returns at once and the end comes through stateChanged; with no
    // connection nothing will signal, so finish runs here.
    m_ftp->setBlocking(false);
    if (connected)
        m_ftp->quit(); // the disconnected state ends the upload
    else
        finish();
}

// Whether a connection was made, which then has to be quit.
bool ImageUpload::connectAndSend(const UploadSettings &settings, const QList<UploadFile> &files)
{
    QPointer<ImageUpload> alive(this);
    bool connected = false;
    const bool ok = trapped([&] {
        m_ftp->setSecurity(settings.security, settings.caFile);
        m_ftp->setBlocking(true);
        m_ftp->connectToHost(settings.host);
        if (!alive || m_aborted)
            return;
        // Set before login, so a refused login still ends with quit.
        connected = m_ftp->state() == FtpClient::Connected;
        if (!connected) {
            showMessage(QStringLiteral("An error occured when trying to connect to the server, please check your "
                                       "settings."),
                        MsgIcon::None, MsgButtons::Ok, m_owner);
            return;
        }
        sendFiles(settings, files);
    });
    if (!alive)
        return false;
    // stateChanged reads this: a trapped error holds back the success message even when the client
    // counted no errors.
    m_handlerFailed = !ok;
    return connected;
}

void ImageUpload::sendFiles(const UploadSettings &settings, const QList<UploadFile> &files)
{
    QPointer<ImageUpload> alive(this);
    // Any blocking call may delete this object, abort the run or lose the login; goOn checks all
    // three before the next step.
    const auto goOn = [&] { return alive && !m_aborted && m_ftp->isLoggedIn(); };
    m_ftp->login(settings.user, settings.password);
    if (!goOn())
        return;
    if (!settings.directory.isEmpty()) {
        m_ftp->changeDirectory(settings.directory);
        // Pictures sent on would land in the login folder instead.
        if (!goOn() || !m_ftp->lastCallSucceeded())
            return;
    }
    // Image type sends the pictures byte for byte.
    m_ftp->setTransferType(FtpClient::Image);
    for (const UploadFile &file : files) {
        Q_EMIT statusText(1, QStringLiteral("Sending ") + file.shown);
        m_ftp->putFile(file.localPath, file.remoteName);
        if (!goOn())
            return;
    }
}

void ImageUpload::reportError(const QString &description)
{
    Q_EMIT statusText(2, description);
    showMessage(QStringLiteral("Error uploading files: ") + description, MsgIcon::Critical, MsgButtons::Ok, m_owner,
                QStringLiteral("Check FTP Settings"));
}

void ImageUpload::stateChanged(int state)
{
    // Each step runs through StepTrap, so a failing status update does not keep finish from
    // running; report tells what failed.
    StepTrap steps;
    steps.run([&] { Q_EMIT statusText(1, m_ftp->stateText()); });
    steps.run([&] { Q_EMIT statusText(2, m_ftp->replyText()); });
    if (state == FtpClient::Connected)
        steps.run([&] { Q_EMIT statusText(2, QString()); });
    // m_running is false after abort or finish, so a later disconnect ends nothing twice.
    if (state == FtpClient::Disconnected && m_running) {
        // Read before finish, while this run's counts still stand.
        const bool succeeded = m_ftp->errorCount() == 0 && !m_handlerFailed;
        steps.run([&] { finish(); });
        if (succeeded)
            steps.run([&] {
                showMessage(QStringLiteral("All Files Sent Successfully!"), MsgIcon::Information, MsgButtons::Ok,
                            m_owner);
            });
    }
    steps.report();
}

void ImageUpload::documentInput(int documentState, qint64 transferred, qint64 total)
{
    if (documentState == FtpClient::DocumentData)
        Q_EMIT statusText(2, m_ftp->protocolStateText() + QStringLiteral(" %1/ %2").arg(transferred).arg(total));
}

void ImageUpload::abort()
{
    if (!m_running)
        return;
    // Lets the blocking calls in start see the abort when they return.
    m_aborted = true;
    m_ftp->abort();
    finish();
}

void ImageUpload::finish()
{
    Platform::instance().setBusyPointer(false);
    setRunning(false);
}

void ImageUpload::setRunning(bool running)
{
    // Emits only on a real change, so finish after abort emits nothing.
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

} // namespace gavelry
