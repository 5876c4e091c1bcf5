#include "DeliveredDatabase.h"
#include "RuntimeError.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>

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

// Read by hand rather than with QSettings: its INI reading treats ',' as a
// list separator and ';' as the start of a comment, and a password may hold
// either.
QString databasePassword(const QString &appFolder)
{
    QFile file(QDir(appFolder).filePath(QStringLiteral("Gavelry.ini")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inDatabase = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inDatabase = line.mid(1, line.size() - 2).trimmed().compare(u"Database", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inDatabase && equals > 0
            && line.left(equals).trimmed().compare(u"Password", Qt::CaseInsensitive) == 0) {
            QString value = line.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

} // namespace DeploymentSettings

} // namespace gavelry
