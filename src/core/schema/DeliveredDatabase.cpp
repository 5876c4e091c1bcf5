#include "DeliveredDatabase.h"
#include "SchemaUpgrade.h"
#include "core/db/Database.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"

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

const QString SettingsFile = QStringLiteral("Gavelry.ini");
const QString DatabaseSection = QStringLiteral("Database");
const QString PasswordKey = QStringLiteral("Password");
const QString PendingPasswordKey = QStringLiteral("PendingPassword");

QString settingsFile(const QString &appFolder)
{
    return QDir(appFolder).filePath(SettingsFile);
}

// One line of the settings, as Gavelry reads it.
struct SettingsLine
{
    std::optional<QString> section; // a [section] line
    QString key;                    // empty unless a key=value line
    QString value;

    explicit SettingsLine(QString line)
    {
        line = line.trimmed();
        if (line.startsWith(u';') || line.startsWith(u'#'))
            return;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            return;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            return;
        key = line.left(equals).trimmed();
        value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
    }
    bool isSection(QStringView name) const { return section && section->compare(name, Qt::CaseInsensitive) == 0; }
    bool isKey(QStringView name) const { return !key.isEmpty() && key.compare(name, Qt::CaseInsensitive) == 0; }
};

// Read by hand rather than with QSettings: its INI reading treats ',' as a
// list separator and ';' as the start of a comment, and a password or an
// address may hold either.
std::optional<QString> readSetting(const QString &appFolder, QStringView section, QStringView key)
{
    QFile file(settingsFile(appFolder));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inSection = false;
    while (!file.atEnd()) {
        const SettingsLine line(QString::fromUtf8(file.readLine()));
        if (line.section)
            inSection = line.isSection(section);
        else if (inSection && line.isKey(key))
            return line.value;
    }
    return std::nullopt;
}

} // namespace

QString databasePassword(const QString &appFolder)
{
    const QString password = readSetting(appFolder, DatabaseSection, PasswordKey).value_or(QString());
    // Without one the database would be a plain, unencrypted file.
    if (password.isEmpty())
        raise(ErrorCode::InvalidPropertyValue,
              QStringLiteral("The settings file '%1' holds no database password ([Database] Password). "
                             "Gavelry makes and opens only encrypted databases.")
                  .arg(QDir::toNativeSeparators(settingsFile(appFolder))));
    return password;
}

QStringList databasePasswords(const QString &appFolder)
{
    QStringList passwords{databasePassword(appFolder)};
    const QString pending = readSetting(appFolder, DatabaseSection, PendingPasswordKey).value_or(QString());
    if (!pending.isEmpty() && pending != passwords.first())
        passwords << pending;
    return passwords;
}

QByteArray withDatabasePasswords(const QByteArray &text, const QString &password, const QString &pending)
{
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList result;
    bool inSection = false;
    bool sectionSeen = false;
    bool written = false;
    const auto writePasswords = [&] {
        result << PasswordKey + u'=' + password;
        if (!pending.isEmpty())
            result << PendingPasswordKey + u'=' + pending;
        written = true;
    };
    for (const QString &raw : std::as_const(lines)) {
        const SettingsLine line(raw);
        if (line.section) {
            if (inSection && !written)
                writePasswords();
            inSection = line.isSection(DatabaseSection);
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && (line.isKey(PasswordKey) || line.isKey(PendingPasswordKey))) {
            if (!written)
                writePasswords();
            continue;
        }
        result << raw;
    }
    if (!written) {
        if (!sectionSeen)
            result << QStringLiteral("[Database]");
        writePasswords();
    }
    return (result.join(u'\n') + u'\n').toUtf8();
}

void storeDatabasePasswords(const QString &appFolder, const QString &password, const QString &pending)
{
    const QString path = settingsFile(appFolder);
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly))
        raiseFileAccess(path, current.errorString());
    writeWholeFile(path, withDatabasePasswords(current.readAll(), password, pending), OwnerReadWrite);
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
