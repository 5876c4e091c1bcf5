#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace gavelry {

// Owner-only: the database, its backups, the settings holding its password.
inline constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A file written in a temporary file beside its target, which takes the
// target's name only when complete (commit): a failed or cancelled write
// leaves the target as it was. The rename replaces whatever has the name,
// a symbolic link included, so the bytes never go through a link planted
// there to wherever it points. Without permissions the file gets the
// usual ones of a new file (the process's umask applies); with them, those.
class ReplacingFile : public QFile
{
public:
    explicit ReplacingFile(const QString &target, QFileDevice::Permissions permissions = {});
    ~ReplacingFile() override;

    QString target() const;
    // Makes the temporary file and opens it for writing.
    bool open(OpenMode mode) override;
    // Syncs the file to the disk and gives it the target's name (the folder
    // synced as well). False when not open or failed (errorString()); the
    // temporary file is removed then.
    bool commit();
    // Like commit(), but never in place of an existing file (nor link):
    // false then, and the target is left as it is. Failures raise 75.
    bool commitWithoutReplacing();
    // Drops what was written; the temporary file is removed.
    void cancelWriting();

private:
    bool finishWriting();
    bool failed(const QString &reason);

    QString m_target;
    QFileDevice::Permissions m_permissions;
};

// Writes `bytes` as the whole content of the file at `path`, replacing it
// in one step (see ReplacingFile). Any failure raises 75 naming the file.
void writeWholeFile(const QString &path, const QByteArray &bytes,
                    QFileDevice::Permissions permissions = QFileDevice::Permissions());

// Makes the file at `path` with `bytes`, unless a file of that name exists:
// the bytes go to a file of their own beside it, which takes the name only
// when complete and never in place of another file (another program may
// make one of that name meanwhile). False when `path` exists, which is then
// left as it is; any other failure raises 75 naming the file.
bool writeNewFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

// Opens `file` on a new, owner-only file at `path` for writing; whatever
// had the name (an earlier file, a symbolic link) is removed first, never
// written through. For work files of our own (a backup's partial copy).
// Raises 75 naming the file.
void openNewOwnerOnly(QFile &file, const QString &path);

// Makes the folder `path` (and any missing parents) owner-only when it is
// missing; an existing folder is left as it is. Raises 75 when it cannot.
void makeOwnerOnlyFolder(const QString &path);

// Gives the file `from` the name `to` in one step, unless a file of that
// name exists: false then, and `from` keeps its name. Any other failure
// raises 75 naming `to`.
bool renameWithoutReplacing(const QString &from, const QString &to);

} // namespace gavelry
