#pragma once

#include "UserPreferences.h"

#include <QPointer>
#include <QString>

#include <memory>

class QObject;

namespace gavelry {

class Database;

// The application-wide facts: the open database, the preferences, the
// paths of the files in the application folder and the one main window.
class AppContext
{
public:
    static AppContext &instance();

    // The folder that holds the executable; tests point it elsewhere.
    static QString appFolder();
    static void setAppFolder(const QString &folder);
    // A file of the application folder.
    static QString appFile(const QString &name);

    std::shared_ptr<Database> database() const;
    std::shared_ptr<Database> databaseHandle;
    std::shared_ptr<const UserPreferences> preferences = std::make_shared<UserPreferences>();
    QString databasePath;
    QString helpFile;
    QString guideHelpFile;
    QPointer<QObject> mainWindow;

    // Forgets everything (tests, and the end of a run).
    void reset();
};

// Executable name and application title: the per-user settings names.
QString executableName();

} // namespace gavelry
