#include "Startup.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "alarms/LocalCloseDates.h"
#include "core/backup/BackupJob.h"
#include "core/backup/BackupStore.h"
#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/platform/Platform.h"
#include "core/platform/UserSettings.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/schema/SchemaUpgrade.h"
#include "core/settings/AppContext.h"
#include "core/settings/DatabaseKey.h"
#include "core/settings/UserFolder.h"
#include "core/ui/QtPlatform.h"
#include "core/ui/SplashWindow.h"
#include "core/ui/WindowRegistry.h"
#include "core/values/DateText.h"
#include "net/CurlMulti.h"
#include "studio/SellForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace gavelry {

namespace {

// The password comes from Gavelry.ini. Without the file the open would
// fail as a wrong password, which sends the user looking in the wrong
// place: name the missing file instead.
DatabaseKey::Opened openDatabase(const QString &databaseFile)
{
    const QString settingsFile = AppContext::appFile(QStringLiteral("Gavelry.ini"));
    if (!QFileInfo::exists(settingsFile))
        raise(ErrorCode::FileNotFound,
              QStringLiteral("The settings file '%1' is missing. It holds the database password; "
                             "restore it from your backup to open your auctions.")
                  .arg(QDir::toNativeSeparators(settingsFile)));
    const DatabaseKey::Opened opened = DatabaseKey::open(AppContext::appFolder(), databaseFile, {});
    if (opened.movedOffTemplatePassword)
        showMessage(QStringLiteral("Your database was encrypted with the password that came with Gavelry, which "
                                   "anyone can read. It now has a password of its own, made at random for it and kept "
                                   "in '%1'. Keep a copy of that file with your backups: the database cannot be "
                                   "opened without it. Backups taken before now keep the old password until one is "
                                   "restored, which gives it the new one.")
                        .arg(QDir::toNativeSeparators(settingsFile)),
                    MsgIcon::Information);
    return opened;
}

QString readOnlyDatabaseText(const QString &databaseFile)
{
    return QStringLiteral("The database '%1' is write-protected, so it has been opened read-only. "
                          "You can look at your auctions, but no change will be saved until the file "
                          "can be written again.")
        .arg(QDir::toNativeSeparators(databaseFile));
}

// An installed program works in the user's own application folder, laid
// out on his first start; run from a folder of its own it stays there.
bool useInstalledLayout()
{
    const QString shared = UserFolder::installedDataFolder(QCoreApplication::applicationDirPath());
    if (shared.isEmpty())
        return true;
    const QString folder = UserFolder::perUserFolder();
    if (!trapped([&] { UserFolder::layOut(folder, shared); }))
        return false;
    AppContext::setAppFolder(folder);
    return true;
}

// Every start keeps a copy of the file. A schema upgrade is about to write,
// so its copy is made first, and without one the upgrade runs only when the
// user chooses so; otherwise the copy is made in the background while the
// window comes up. False when start-up is to stop, the file unchanged.
bool backUp(const std::shared_ptr<Database> &database, const QString &databaseFile, const QString &password)
{
    const int keep = BackupStore::keepCount();
    if (database->userVersion() < SchemaUpgrade::newestVersion())
        return BackupJob::runBeforeUpgrade(databaseFile, password, Clock::now(), keep);
    BackupJob::start(databaseFile, password, Clock::now(), keep);
    return true;
}

// A second start asked this copy to come forward: its main window, and a
// window that waits for an answer above it. A main window still loading
// shows itself when it is ready.
void bringToFront()
{
    QWidget *windows[] = {qobject_cast<QWidget *>(AppContext::instance().mainWindow.data()),
                          QApplication::activeModalWidget()};
    for (QWidget *window : windows) {
        if (!window || !window->isVisible())
            continue;
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
}

} // namespace

MainWindow *startUp()
{
    AppContext &context = AppContext::instance();
    QPointer<MainWindow> mainWindow;
    std::unique_ptr<SplashWindow> splash;
    WindowRegistry::instance();

    const bool started = trapped([&] {
        const QString databaseFile = AppContext::appFile(QStringLiteral("Biddery.mdb"));
        const DatabaseKey::Opened opened = openDatabase(databaseFile);
        // Brought up to date before anything reads it; a refused file is not kept.
        const auto &database = opened.database;
        if (!backUp(database, databaseFile, opened.password))
            return;
        SchemaUpgrade::run(database);
        context.databaseHandle = database;
        if (context.databaseHandle->isReadOnly())
            showMessage(readOnlyDatabaseText(databaseFile), MsgIcon::Exclamation);
        // Closes entered in a site's zone, as wall times of the zone the
        // computer is in now (it may have travelled since the last run). A
        // failure is shown, but the program can do without.
        StepTrap closeDates;
        closeDates.run([&] { LocalCloseDates::refresh(*database, QTimeZone::systemTimeZone()); });
        closeDates.report();

        context.helpFile = AppContext::appFile(QStringLiteral("Using.hlp"));
        loadPreferences();
        context.guideHelpFile = AppContext::appFile(QStringLiteral("Biddery.hlp"));
        context.databasePath = databaseFile;

        if (UserSettings::get(executableName(), QStringLiteral("Options"), QStringLiteral("APP_PATH")).isEmpty())
            UserSettings::save(executableName(), QStringLiteral("Options"), QStringLiteral("APP_PATH"),
                               AppContext::appFolder());

        splash = std::make_unique<SplashWindow>();
        splash->show();
        splash->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        mainWindow = new MainWindow;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        context.mainWindow = mainWindow.data();
        mainWindow->load();

        splash.reset();
        mainWindow->showMaximized();
    });
    splash.reset();
    if (!started) {
        delete mainWindow.data();
        return nullptr;
    }
    return mainWindow;
}

int runGavelry(int &argc, char **argv)
{
    DateText::nameTimeZoneFile();
    QApplication app(argc, argv);
    QApplication::setApplicationName(executableName());
    QApplication::setApplicationVersion(QStringLiteral("2.1.2"));
    Platform::install(std::make_unique<QtPlatform>());
    CurlMulti::globalInit();
    if (!useInstalledLayout())
        return 1;

    auto *instance = new SingleInstance(AppContext::appFile(QStringLiteral("Biddery.mdb")), &app);
    switch (instance->claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::OtherCopyAsked:
        return 0;
    case SingleInstance::Claim::OtherCopySilent:
        showMessage(QStringLiteral("Gavelry is already running with this database, but it does not answer. "
                                   "Close it, then start Gavelry again."),
                    MsgIcon::Exclamation);
        return 1;
    }
    QObject::connect(instance, &SingleInstance::activationRequested, &app, bringToFront);
    removeSellFormFile();

    // The splash window closes before the main window shows: that must not
    // count as the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow *mainWindow = startUp();
    if (!mainWindow) {
        BackupJob::cancelAndWait();
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(true);
    const int status = QApplication::exec();
    removeSellFormFile();
    AppContext::instance().reset();
    return status;
}

} // namespace gavelry
