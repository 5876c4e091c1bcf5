#pragma once

#include <QString>

namespace gavelry::UserFolder {

// An installed Gavelry keeps its program files read-only (bin/Gavelry and
// share/gavelry/ beside it), so each user gets an application folder of his
// own. Run from a folder of its own (build/app, a copied folder), the
// program keeps using that folder, as always.

// The installed shared files for a program in `programFolder`
// (programFolder/../share/gavelry, when it holds Gavelry.ini); empty when
// the program runs from an application folder of its own.
QString installedDataFolder(const QString &programFolder);

// ~/.local/share/Gavelry (XDG_DATA_HOME respected).
QString perUserFolder();

// Lays out `folder` from the installed `dataFolder`: the folder is made
// owner-only when missing, every shared file that is missing is copied,
// and then makeSettingsAndDatabase(). Nothing that exists is ever
// overwritten. Fails with 75 when the folder cannot be written.
void layOut(const QString &folder, const QString &dataFolder);

// Writes Gavelry.ini from `settingsTemplate` with a database password
// generated for this folder (owner-only), unless it exists, and makes the
// delivered database with the folder's password unless it exists: true when
// it was made here. A database whose settings are missing fails with 75
// (a new password would lock it out); settings without a password with 380.
bool makeSettingsAndDatabase(const QString &folder, const QString &settingsTemplate);

// A password nobody else has: 24 letters and digits from the system's
// random source (about 140 bits).
QString randomPassword();

} // namespace gavelry::UserFolder
