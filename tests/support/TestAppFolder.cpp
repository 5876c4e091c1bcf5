/*
 * Builds a throwaway application folder per instance in its own temporary directory. It holds a
 * copy of a password-protected database that templateDatabase makes only on its first call, a
 * Gavelry.ini carrying that password, and the .rpt files found in GAVELRY_SOURCE_DIR/data. It also
 * points Qt's user-scope INI settings at the folder's settings subfolder. openAsApplication sets
 * the shared AppContext folder, handle and path. The destructor clears them, so the context never
 * keeps pointing into a directory that is about to be deleted.
 */
#include "TestAppFolder.h"
#include "core/db/Database.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace gavelry::test {

namespace {

QString templateDatabase()
{
    // Both statics live until the process exits, so every TestAppFolder copies the same file; path
    // stays empty only until the first call creates it.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("template.mdb"));
        DeliveredDatabase::create(path, QString::fromLatin1(TestAppFolder::Password));
    }
    return path;
}

} // namespace

TestAppFolder::TestAppFolder()
{
    QFile::copy(templateDatabase(), databasePath());
    // Gives the copy owner read and write, whatever permissions it was copied with, so tests can
    // write to it.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    QFile ini(file(QStringLiteral("Gavelry.ini")));
    if (ini.open(QIODevice::WriteOnly | QIODevice::Text))
        QTextStream(&ini) << "[Database]\nPassword=" << Password << "\n";
    QDir(m_dir.path()).mkpath(QStringLiteral("settings"));
    // The report definitions, as the build lays them out beside the program.
    const QDir data(qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/data"));
    for (const QString &name : data.entryList({QStringLiteral("*.rpt")}, QDir::Files))
        QFile::copy(data.filePath(name), file(name));
    // Process-wide: applies to QSettings objects created afterwards with IniFormat and UserScope.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, file(QStringLiteral("settings")));
}

TestAppFolder::~TestAppFolder()
{
    // The destructor body runs before m_dir is destroyed, so the context drops its handle while
    // the database file still exists.
    AppContext::instance().reset();
    AppContext::setAppFolder(QString());
}

QString TestAppFolder::path() const
{
    return m_dir.path();
}

QString TestAppFolder::file(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QString TestAppFolder::databasePath() const
{
    return file(QStringLiteral("Biddery.mdb"));
}

std::shared_ptr<Database> TestAppFolder::openAsApplication()
{
    AppContext::setAppFolder(path());
    Database::OpenOptions options;
    options.password = QString::fromLatin1(Password);
    auto db = Database::open(databasePath(), options);
    // The context and the caller share ownership of the same handle.
    AppContext::instance().databaseHandle = db;
    AppContext::instance().databasePath = databasePath();
    return db;
}

std::shared_ptr<Database> TestAppFolder::openSecondConnection() const
{
    // Not through the registry's shared handle: a real second connection.
    Database::OpenOptions options;
    options.password = QString::fromLatin1(Password);
    return Database::open(databasePath(), options);
}

} // namespace gavelry::test
