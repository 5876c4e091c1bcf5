#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace gavelry {

// Writes `bytes` as the whole content of the file at `path` (made or
// emptied first). With `permissions`, the file gets them before the first
// byte is written, also when it was there with wider ones. Any failure,
// the final close included, raises 75 naming the file.
void writeWholeFile(const QString &path, const QByteArray &bytes,
                    QFileDevice::Permissions permissions = QFileDevice::Permissions());

} // namespace gavelry
