#pragma once

#include <QString>

namespace gavelry {

// The per-user settings store: text values by application name, section and
// key, kept by QSettings in the user's configuration folder.
namespace UserSettings {
QString get(const QString &application, const QString &section, const QString &key);
void save(const QString &application, const QString &section, const QString &key, const QString &value);
} // namespace UserSettings

} // namespace gavelry
