#include "FileWriter.h"
#include "RuntimeError.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace gavelry {

void writeWholeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    const auto failed = [&] { raiseFileAccess(path, file.errorString()); };
    const bool opened = permissions ? file.open(QIODevice::WriteOnly | QIODevice::Truncate, permissions)
                                          && file.setPermissions(permissions)
                                    : file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened)
        failed();
    if (file.write(bytes) != bytes.size() || !file.flush())
        failed();
    file.close();
    if (file.error() != QFileDevice::NoError)
        failed();
}

bool writeNewFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    // Made with owner-only permissions, and removed again unless it takes
    // the name.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX.part"));
    const auto failed = [&] { raiseFileAccess(path, file.errorString()); };
    if (!file.open() || !file.setPermissions(permissions))
        failed();
    if (file.write(bytes) != bytes.size() || !file.flush())
        failed();
    // On the disk before it has the name: a crash must not leave an empty
    // file there that no later start would replace.
    if (::fsync(file.handle()) != 0)
        raiseFileAccess(path, QString::fromLocal8Bit(std::strerror(errno)));
    file.close();
    if (file.error() != QFileDevice::NoError)
        failed();
    if (!renameWithoutReplacing(file.fileName(), path))
        return false;
    file.setAutoRemove(false);
    return true;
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
    raiseFileAccess(to, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace gavelry
