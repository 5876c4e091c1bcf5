/*
 * Maps theme picture references between their stored backslash form and paths on disk, and copies
 * pictures into the application's theme/images folder. copyIn checks the source, makes the folder
 * through ensuredFolder, skips a copy onto itself and otherwise streams the file through
 * writeCopy.
 */
#include "ThemeImages.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/settings/AppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gavelry::ThemeImages {

namespace {

QString ensuredFolder()
{
    const QString path = folder();
    // isDir confirms that the path is a folder even when mkpath reports success.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        raise(ErrorCode::PathNotFound, QStringLiteral("Path not found (%1)").arg(path));
    return path;
}

bool sameFile(const QFileInfo &a, const QFileInfo &b)
{
    // Both files must exist, because canonicalFilePath is empty for a missing file and two empty
    // paths would match.
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

void writeCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        raiseFileAccess(source, in.errorString());
    ReplacingFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        raiseFileAccess(target, out.errorString());
    while (!in.atEnd()) {
        const QByteArray block = in.read(64 * 1024);
        // An empty block with no error just lets the loop end at atEnd; only a read error throws.
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            raiseFileAccess(source, in.errorString());
        if (out.write(block) != block.size())
            raiseFileAccess(target, out.errorString());
    }
    if (!out.commit())
        raiseFileAccess(target, out.errorString());
}

} // namespace

QString folder()
{
    return QDir(AppContext::appFolder()).filePath(QStringLiteral("theme/images"));
}

QString reference(const QString &fileName)
{
    return QStringLiteral("\\theme\\images\\") + fileName;
}

QString localPath(const QString &path)
{
    QString local = path;
    local.replace(u'\\', u'/');
    return local;
}

QString fileTitle(const QString &path)
{
    // The slashes come first, so a reference like "\theme\images\a.jpg" gives "a.jpg".
    return QFileInfo(localPath(path)).fileName();
}

QString remoteName(const QString &reference)
{
    return fileTitle(reference);
}

void copyIn(const QString &sourcePath)
{
    const QFileInfo source(localPath(sourcePath));
    if (!source.isFile())
        raise(ErrorCode::FileNotFound,
              QStringLiteral("File not found: the picture '%1'").arg(QDir::toNativeSeparators(source.filePath())));
    const QFileInfo target(QDir(ensuredFolder()).filePath(source.fileName()));
    if (sameFile(source, target))
        return;
    writeCopy(source.filePath(), target.filePath());
}

} // namespace gavelry::ThemeImages
