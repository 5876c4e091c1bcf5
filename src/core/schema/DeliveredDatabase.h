#pragma once

#include <QString>
#include <QStringList>

namespace gavelry {

// The database as it is delivered: every table, the stored query and the
// delivered rows, encrypted with the given password.
namespace DeliveredDatabase {
QString schemaSql();
QString rowsSql();
// Makes the file; fails with 3051 if it exists. The file appears only
// when complete: nothing is left behind when making it fails.
void create(const QString &path, const QString &password);
// The same, for a file that another program may be making at the same time
// (two first starts): true when it was made here, false when it exists,
// also when it appeared while this one was being made.
bool createIfMissing(const QString &path, const QString &password);
} // namespace DeliveredDatabase

// Gavelry.ini in the application folder: deployment settings.
namespace DeploymentSettings {
// [Database] Password. Gavelry never makes or opens a database without a
// password: a missing or empty one raises 380 naming the file.
QString databasePassword(const QString &appFolder);
// The passwords to try, in order: Password and, while a change of
// password is under way, PendingPassword (the one the file is moving
// to). Raises as databasePassword().
QStringList databasePasswords(const QString &appFolder);
// The settings `text` with [Database] Password set to `password` and
// PendingPassword to `pending` (removed when empty); every other line kept.
QByteArray withDatabasePasswords(const QByteArray &text, const QString &password, const QString &pending = QString());
// Replaces the folder's Gavelry.ini in one step with its text given those
// passwords (owner-only). Raises 75 when it cannot be written.
void storeDatabasePasswords(const QString &appFolder, const QString &password, const QString &pending = QString());
// The address of the product's web page that a listing page's footer links
// to ([Listing] ProductPage); the built-in address when the key is missing,
// since an existing Gavelry.ini is never replaced by a newer template.
QString productPageUrl(const QString &appFolder);
QString defaultProductPageUrl();
// The file of certificates trusted for the mail server ([Mail] CAFile), as
// an absolute path (a relative one is taken from the application folder);
// empty when not set, which leaves the system's certificate store.
QString smtpCaFile(const QString &appFolder);
// The same for the image host ([ImageHost] CAFile).
QString imageHostCaFile(const QString &appFolder);
} // namespace DeploymentSettings

} // namespace gavelry
