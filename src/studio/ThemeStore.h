#pragma once

#include "Theme.h"

#include <QString>
#include <QStringList>

namespace gavelry {

// The themes table of the application's database. Every operation reports
// its failures through reportError and returns normally; none asks anything.

// The names of all stored themes, in the order the database returns them
// (no sorting here). An empty table gives an empty list without a message.
QStringList getThemeNames();

// The first stored theme of that name, with Name set to `name` as given.
// IsValidTheme tells whether it was found; when it was not, or the query
// failed, only Name is set.
Theme loadTheme(const QString &name);

// Adds one row for the theme (its values written as text); does not look
// for a row of the same name. True when the row was stored.
bool insertTheme(const Theme &theme);

// Removes every row of that name. Picture files are left alone.
void deleteTheme(const QString &name);

// Replaces the stored theme of the theme's name: delete and insert in one
// transaction, so that on any failure the old row stays as it was. Reports
// the failure once; true when the new row was stored.
bool replaceTheme(const Theme &theme);

} // namespace gavelry
