#include "FileWriter.h"
#include "core/errors/RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gavelry {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    const auto bits = uint(permissions.toInt());
    return mode_t(((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7));
}

// A rename or a new name lasts only once its folder is on the disk.
void syncFolderOf(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Makes the file at `path` (O_EXCL: never one, or a link, that is already
// there) and opens `file` on it for writing by its name, checking that the
// name still leads to the file made. The errno of a failure, else 0.
int openMadeFile(QFile &file, const QString &path, mode_t mode, bool exactMode)
{
    const QByteArray name = QFile::encodeName(path);
    const int made = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (made < 0)
        return errno;
    int error = 0;
    struct stat madeInfo {};
    struct stat openedInfo {};
    if ((exactMode && ::fchmod(made, mode) != 0) || ::fstat(made, &madeInfo) != 0)
        error = errno;
    file.setFileName(path);
    // Not a ReplacingFile's own open(): the file is made already.
    if (error == 0 && !file.QFile::open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        error = EIO;
    else if (error == 0 && (::fstat(file.handle(), &openedInfo) != 0 || openedInfo.st_dev != madeInfo.st_dev
                            || openedInfo.st_ino != madeInfo.st_ino))
        error = EEXIST;
    ::close(made);
    if (error != 0) {
        file.close();
        ::unlink(name.constData());
    }
    return error;
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target, QFileDevice::Permissions permissions)
    : m_target(target)
    , m_permissions(permissions)
{
}

ReplacingFile::~ReplacingFile()
{
    cancelWriting();
}

QString ReplacingFile::target() const
{
    return m_target;
}

bool ReplacingFile::open(OpenMode mode)
{
    // Exactly the permissions asked for, whatever the umask; else those of
    // any new file. Only for writing.
    Q_UNUSED(mode);
    const mode_t fileMode = m_permissions ? modeOf(m_permissions) : mode_t(0666);
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
        const QString name =
            m_target + u'.' + QString::number(QRandomGenerator::system()->generate(), 36) + QStringLiteral(".part");
        error = openMadeFile(*this, name, fileMode, bool(m_permissions));
    }
    if (error != 0)
        setErrorString(systemError(error));
    return error == 0;
}

bool ReplacingFile::failed(const QString &reason)
{
    if (isOpen())
        QFile::close();
    QFile::remove();
    setErrorString(reason);
    return false;
}

// On the disk before it has the name: a crash must never leave a short
// file under the target's name.
bool ReplacingFile::finishWriting()
{
    if (!isOpen())
        return false;
    if (!flush())
        return failed(errorString());
    if (::fsync(handle()) != 0)
        return failed(systemError(errno));
    QFile::close();
    if (error() != QFileDevice::NoError)
        return failed(errorString());
    return true;
}

bool ReplacingFile::commit()
{
    if (!finishWriting())
        return false;
    if (::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return failed(systemError(errno));
    syncFolderOf(m_target);
    return true;
}

bool ReplacingFile::commitWithoutReplacing()
{
    if (!finishWriting())
        raiseFileAccess(m_target, errorString());
    bool renamed = false;
    try {
        renamed = renameWithoutReplacing(fileName(), m_target);
    } catch (const RuntimeError &) {
        QFile::remove();
        throw;
    }
    if (!renamed) {
        QFile::remove();
        return false;
    }
    syncFolderOf(m_target);
    return true;
}

void ReplacingFile::cancelWriting()
{
    if (!isOpen())
        return;
    QFile::close();
    QFile::remove();
}

void writeWholeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    ReplacingFile file(path, permissions);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseFileAccess(path, file.errorString());
}

bool writeNewFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    ReplacingFile file(path, permissions);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        raiseFileAccess(path, file.errorString());
    return file.commitWithoutReplacing();
}

void openNewOwnerOnly(QFile &file, const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        raiseFileAccess(path, systemError(errno));
    if (const int error = openMadeFile(file, path, modeOf(OwnerReadWrite), true))
        raiseFileAccess(path, systemError(error));
}

void makeOwnerOnlyFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return;
    const QByteArray name = QFile::encodeName(QDir::cleanPath(info.absoluteFilePath()));
    if (!QDir().mkpath(info.absolutePath()) || (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        || !QFileInfo(path).isDir())
        raiseFileAccess(path, QStringLiteral("The folder cannot be made."));
}

bool renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    // A file system that cannot rename this way: a second name, which
    // cannot replace a file either, and the first one removed.
    if (error == EINVAL || error == ENOSYS) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
        error = errno;
    }
    if (error == EEXIST)
        return false;
    raiseFileAccess(to, systemError(error));
}

} // namespace gavelry
