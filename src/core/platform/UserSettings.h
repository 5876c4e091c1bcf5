#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace gavelry {

// The per-user settings store: text values by application name, section and
// key, kept by QSettings in the user's configuration folder.
namespace UserSettings {
QString get(const QString &application, const QString &section, const QString &key);
void save(const QString &application, const QString &section, const QString &key, const QString &value);
// Several keys of one section in one write. Every write rewrites the file
// and waits for the disk twice (its lock and the file itself), so values
// saved together, such as the window placement at exit, go in one.
void save(const QString &application, const QString &section, const QList<QPair<QString, QString>> &values);
} // namespace UserSettings

} // namespace gavelry
