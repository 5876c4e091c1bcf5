/*
 * Keeps the process-wide context in one function-local static instance. The application folder
 * comes from an override held in a second static, or else from the executable's folder. reset
 * cancels any running backup before it drops the database handle, then returns each field to its
 * starting value.
 */
#include "AppContext.h"
#include "core/backup/BackupJob.h"
#include "core/db/Database.h"
#include "core/errors/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>

namespace gavelry {

namespace {
QString &overriddenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

AppContext &AppContext::instance()
{
    static AppContext context;
    return context;
}

QString AppContext::appFolder()
{
    // An empty override means none, so setAppFolder(QString()) goes back to the executable's
    // folder.
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    return QCoreApplication::applicationDirPath();
}

void AppContext::setAppFolder(const QString &folder)
{
    overriddenFolder() = folder;
}

QString AppContext::appFile(const QString &name)
{
    return QDir::cleanPath(appFolder() + u'/' + name);
}

std::shared_ptr<Database> AppContext::database() const
{
    if (!databaseHandle)
        raise(ErrorCode::CannotOpenFile, QStringLiteral("The database is not open."));
    return databaseHandle;
}

void AppContext::reset()
{
    // A start-up backup still running holds a connection of its own.
    BackupJob::cancelAndWait();
    databaseHandle.reset();
    preferences = std::make_shared<UserPreferences>();
    databasePath.clear();
    helpFile.clear();
    guideHelpFile.clear();
    mainWindow.clear();
}

QString executableName()
{
    return QStringLiteral("Gavelry");
}

} // namespace gavelry
