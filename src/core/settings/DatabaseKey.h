#pragma once

#include "core/db/Database.h"

#include <QString>

#include <functional>
#include <memory>

namespace gavelry::DatabaseKey {

// The password data/Gavelry.ini held up to version 2.1.2. Every folder the
// build or gavelry-setup laid out until then was keyed with it, and anyone
// can read it in the sources; it is known here only to recognise those
// folders and move them to a password of their own.
QString formerTemplatePassword();

struct Opened
{
    std::shared_ptr<Database> database;
    QString password; // the one that opened it
    // The file was moved off the former template password by this call.
    bool movedOffTemplatePassword = false;
};

// Opens the folder's database with the passwords its Gavelry.ini stores,
// in order (DeploymentSettings::databasePasswords). A database still keyed
// with the former template password is moved to a generated one first:
//  1. the new password is stored beside the old one (PendingPassword),
//  2. the file is rekeyed, in one transaction (a journal of its own: a
//     kill half-way leaves the file as it was, with the old password),
//  3. the new password is stored as the only one.
// A kill at any point leaves settings one of whose passwords opens the
// file, and the next start takes up the change where it stopped. When a
// step cannot be made (a file or folder that cannot be written, a file in
// use), the database is opened all the same and the next start tries again.
Opened open(const QString &appFolder, const QString &databaseFile, const Database::OpenOptions &options);

// Rewrites the file with the key `to` in one transaction (a kill half-way
// leaves it keyed with `from`). It reports no failure: whether it happened
// is seen by opening the file again with `to`.
void rekey(const QString &databaseFile, const QString &from, const QString &to);

// The points reached by a change of password, in order: for tests that
// stop the change at each of them.
enum class Step { PendingStored, Rekeyed, Settled };
void setStepObserver(std::function<void(Step)> observer);

} // namespace gavelry::DatabaseKey
