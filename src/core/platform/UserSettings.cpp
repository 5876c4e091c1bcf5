#include "UserSettings.h"

#include <QSettings>

namespace gavelry::UserSettings {

namespace {
QString path(const QString &section, const QString &key)
{
    return section + u'/' + key;
}
} // namespace

QString get(const QString &application, const QString &section, const QString &key)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Gavelry"), application);
    // Only the user's own value for this application: QSettings would
    // otherwise fall back to the organisation-wide and system-wide files,
    // and a value found there would pass for one the user had stored.
    settings.setFallbacksEnabled(false);
    return settings.value(path(section, key)).toString();
}

void save(const QString &application, const QString &section, const QString &key, const QString &value)
{
    save(application, section, {{key, value}});
}

void save(const QString &application, const QString &section, const QList<QPair<QString, QString>> &values)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Gavelry"), application);
    for (const auto &[key, value] : values)
        settings.setValue(path(section, key), value);
}

} // namespace gavelry::UserSettings
