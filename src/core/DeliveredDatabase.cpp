#include "DeliveredDatabase.h"
#include "FileWriter.h"
#include "RuntimeError.h"
#include "SchemaUpgrade.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <optional>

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

namespace {

// The database is built in a file of its own beside `path` and takes the
// name only when it is complete, never in place of another file: two first
// starts at once each build their own, the first one done keeps the name,
// and neither removes a file the other made. False when `path` exists.
bool build(const QString &path, const QString &password)
{
    const QString part = path + u'.' + QString::number(QRandomGenerator::system()->generate64(), 36)
                         + QStringLiteral(".part");
    try {
        {
            auto db = Database::create(part, password);
            db->executeScript(QStringLiteral("BEGIN;\n") + schemaSql() + u'\n' + rowsSql() + QStringLiteral("\nCOMMIT;"));
            // The base schema, then the same steps that bring an older file up to date.
            SchemaUpgrade::run(db);
        }
        if (renameWithoutReplacing(part, path))
            return true;
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    QFile::remove(part);
    return false;
}

} // namespace

void create(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path) || !build(path, password))
        raise(ErrorCode::CannotOpenFile, QStringLiteral("The file '%1' already exists.").arg(path));
}

bool createIfMissing(const QString &path, const QString &password)
{
    return !QFileInfo::exists(path) && build(path, password);
}

} // namespace DeliveredDatabase

namespace DeploymentSettings {

namespace {

// Read by hand rather than with QSettings: its INI reading treats ',' as a
// list separator and ';' as the start of a comment, and a password or an
// address may hold either.
std::optional<QString> readSetting(const QString &appFolder, QStringView section, QStringView key)
{
    QFile file(QDir(appFolder).filePath(QStringLiteral("Gavelry.ini")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inSection && equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            QString value = line.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

QString databasePassword(const QString &appFolder)
{
    return readSetting(appFolder, u"Database", u"Password").value_or(QString());
}

QString defaultProductPageUrl()
{
    return QStringLiteral("https://gavelry.example/");
}

QString productPageUrl(const QString &appFolder)
{
    return readSetting(appFolder, u"Listing", u"ProductPage").value_or(defaultProductPageUrl());
}

static QString caFile(const QString &appFolder, QStringView section)
{
    const QString file = readSetting(appFolder, section, u"CAFile").value_or(QString());
    return file.isEmpty() ? QString() : QDir(appFolder).absoluteFilePath(file);
}

QString smtpCaFile(const QString &appFolder)
{
    return caFile(appFolder, u"Mail");
}

QString imageHostCaFile(const QString &appFolder)
{
    return caFile(appFolder, u"ImageHost");
}

} // namespace DeploymentSettings

} // namespace gavelry
