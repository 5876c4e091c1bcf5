#include "FileWriter.h"
#include "RuntimeError.h"

#include <QFile>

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

} // namespace gavelry
