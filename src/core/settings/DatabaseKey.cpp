#include "DatabaseKey.h"
#include "UserFolder.h"
#include "core/backup/BackupStore.h"
#include "core/db/Database_p.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/schema/DeliveredDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace gavelry::DatabaseKey {

namespace {

std::function<void(Step)> &stepObserver()
{
    static std::function<void(Step)> observer;
    return observer;
}

void reached(Step step)
{
    if (stepObserver())
        stepObserver()(step);
}

// The first of the passwords that opens the file, in order; the last
// failure when none does.
Opened openWithFirstThatFits(const QString &databaseFile, const QStringList &passwords,
                             const Database::OpenOptions &options)
{
    for (qsizetype i = 0;; ++i) {
        Database::OpenOptions keyed = options;
        keyed.password = passwords.at(i);
        try {
            return {Database::open(databaseFile, keyed), keyed.password};
        } catch (const RuntimeError &error) {
            if (error.code != ErrorCode::NotADatabase || i + 1 == passwords.size())
                throw;
        }
    }
}

// Folders laid out before kept the database and its backups readable by
// everyone, and the backups still open with the template password.
void keepToOwner(const QString &databaseFile)
{
    QFile::setPermissions(databaseFile, OwnerReadWrite);
    const QDir backups(BackupStore(databaseFile).folder());
    for (const QString &name : backups.entryList(QDir::Files))
        QFile::setPermissions(backups.filePath(name), OwnerReadWrite);
}

} // namespace

// On a connection of its own, closed at once: SQLCipher's rekey reports no
// failure (a busy file, a full disk) and leaves such a connection writing
// with the new key over pages of the old one.
void rekey(const QString &databaseFile, const QString &from, const QString &to)
{
    Database::OpenOptions options;
    options.password = from;
    const auto database = Database::open(databaseFile, options);
    const QByteArray key = to.toUtf8();
    sqlite3_rekey(database->d_func()->db, key.constData(), int(key.size()));
}

QString formerTemplatePassword()
{
    return QStringLiteral("Qv7m4T");
}

void setStepObserver(std::function<void(Step)> observer)
{
    stepObserver() = std::move(observer);
}

Opened open(const QString &appFolder, const QString &databaseFile, const Database::OpenOptions &options)
{
    QStringList passwords = DeploymentSettings::databasePasswords(appFolder);
    if (options.readOnly)
        return openWithFirstThatFits(databaseFile, passwords, options);

    // The new password is stored before the file uses it, so that some
    // stored password opens the file whenever the change stops.
    if (passwords == QStringList{formerTemplatePassword()} && QFileInfo(databaseFile).isFile()) {
        try {
            DeploymentSettings::storeDatabasePasswords(appFolder, passwords.first(), UserFolder::randomPassword());
            passwords = DeploymentSettings::databasePasswords(appFolder);
            reached(Step::PendingStored);
        } catch (const RuntimeError &) {
            // Settings that cannot be written: the change waits for a start
            // that can make it.
        }
    }
    Opened opened = openWithFirstThatFits(databaseFile, passwords, options);
    if (passwords.size() < 2)
        return opened;

    const QString &oldPassword = passwords.first();
    const QString &newPassword = passwords.at(1);
    if (opened.password == oldPassword) {
        opened = {};
        try {
            rekey(databaseFile, oldPassword, newPassword);
        } catch (const RuntimeError &) {
            // Whether it happened is seen by opening the file again.
        }
        opened = openWithFirstThatFits(databaseFile, passwords, options);
        // Not rekeyed (a file in use or write-protected): the next start
        // tries again.
        if (opened.password != newPassword)
            return opened;
        reached(Step::Rekeyed);
    }
    const bool offTemplatePassword = oldPassword == formerTemplatePassword();
    // Before the old password is dropped, so that a start after a kill
    // still does it.
    if (offTemplatePassword)
        keepToOwner(databaseFile);
    try {
        DeploymentSettings::storeDatabasePasswords(appFolder, newPassword);
    } catch (const RuntimeError &) {
        // Both passwords stay stored; the new one opens the file.
        return opened;
    }
    reached(Step::Settled);
    opened.movedOffTemplatePassword = offTemplatePassword;
    return opened;
}

} // namespace gavelry::DatabaseKey
