#include "UserFolder.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/schema/DeliveredDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace gavelry::UserFolder {

namespace {

const QString SettingsFile = QStringLiteral("Gavelry.ini");
const QString DatabaseFile = QStringLiteral("Biddery.mdb");

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileAccess(path, file.errorString());
    return file.readAll();
}

} // namespace

QString installedDataFolder(const QString &programFolder)
{
    const QString data = QDir::cleanPath(programFolder + QStringLiteral("/../share/gavelry"));
    return QFile::exists(data + u'/' + SettingsFile) ? data : QString();
}

QString perUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Gavelry");
}

QString randomPassword()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 24; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return password;
}

void layOut(const QString &folder, const QString &dataFolder)
{
    const QDir target(folder);
    makeOwnerOnlyFolder(folder);
    const QDir shared(dataFolder);
    for (const QString &name : shared.entryList(QDir::Files)) {
        if (name == SettingsFile || QFile::exists(target.filePath(name)))
            continue;
        // Installed files are read-only; the user's copies are his. One that
        // another start made meanwhile is as good.
        writeNewFile(target.filePath(name), contentsOf(shared.filePath(name)), OwnerReadWrite);
    }
    makeSettingsAndDatabase(folder, shared.filePath(SettingsFile));
}

bool makeSettingsAndDatabase(const QString &folder, const QString &settingsTemplate)
{
    const QDir target(folder);
    // Another start may lay out the same folder at the same time: neither
    // file is ever replaced, so the settings written first stand and the
    // database is made with their password, by whichever start is first.
    const QString settings = target.filePath(SettingsFile);
    const QString database = target.filePath(DatabaseFile);
    // Looked at before the settings: a database appears only after them.
    const bool hadDatabase = QFile::exists(database);
    if (!QFile::exists(settings)) {
        // A database without its settings cannot be opened any more; never
        // make a new password for one that exists.
        if (hadDatabase)
            raiseFileAccess(settings, QStringLiteral("The settings of the existing database are missing."));
        // The template holds no password: every folder gets one of its own.
        writeNewFile(settings, DeploymentSettings::withDatabasePasswords(contentsOf(settingsTemplate), randomPassword()),
                     OwnerReadWrite);
    }
    return DeliveredDatabase::createIfMissing(database, DeploymentSettings::databasePassword(folder));
}

} // namespace gavelry::UserFolder
