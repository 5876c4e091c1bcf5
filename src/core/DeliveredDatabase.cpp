#include "DeliveredDatabase.h"
#include "RuntimeError.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace gavelry {

// Generated from data/schema.sql and data/delivered.sql.
extern const char *const deliveredSchemaSql;
extern const char *const deliveredRowsSql;

namespace DeliveredDatabase {

QString schemaSql()
{
    return QString::fromUtf8(deliveredSchemaSql);
}

QString rowsSql()
{
    return QString::fromUtf8(deliveredRowsSql);
}

void create(const QString &path, const QString &password)
{
    // Database::create refuses an existing file; only a file made here is
    // removed when the rest fails.
    auto db = Database::create(path, password);
    try {
        db->executeScript(QStringLiteral("BEGIN;\n") + schemaSql() + u'\n' + rowsSql() + QStringLiteral("\nCOMMIT;"));
    } catch (const RuntimeError &) {
        db.reset();
        QFile::remove(path);
        throw;
    }
}

} // namespace DeliveredDatabase

namespace DeploymentSettings {

QString databasePassword(const QString &appFolder)
{
    QSettings ini(QDir(appFolder).filePath(QStringLiteral("Gavelry.ini")), QSettings::IniFormat);
    return ini.value(QStringLiteral("Database/Password")).toString();
}

} // namespace DeploymentSettings

} // namespace gavelry
