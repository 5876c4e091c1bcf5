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

// Makes the file at `path` with `bytes`, unless a file of that name exists:
// the bytes go to a file of their own beside it, which takes the name only
// when complete and never in place of another file (another program may
// make one of that name meanwhile). False when `path` exists, which is then
// left as it is; any other failure raises 75 naming the file.
bool writeNewFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

// Gives the file `from` the name `to` in one step, unless a file of that
// name exists: false then, and `from` keeps its name. Any other failure
// raises 75 naming `to`.
bool renameWithoutReplacing(const QString &from, const QString &to);

} // namespace gavelry
