// Start-up, the preferences it loads and the error report every trap ends in.
//
// Start-up is driven for real: the delivered database in a fresh application
// folder, the splash and main windows found by objectName, message boxes
// recorded by the scripted platform. runGavelry() itself (real message
// boxes, exit status) runs in a child process of this same executable.

#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/UserSettings.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/schema/SchemaUpgrade.h"
#include "core/settings/AppContext.h"
#include "core/settings/DatabaseKey.h"
#include "core/settings/SecretColumns.h"
#include "core/settings/UserPreferences.h"
#include "main/MainWindow.h"
#include "main/SingleInstance.h"
#include "main/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using namespace gavelry;
using test::ScriptedPlatform;
using test::TestAppFolder;
using test::reportedError;

namespace {

// Tests the program's start-up against a fresh copy of the delivered database: which windows
// appear and in what order, what the scripted platform recorded as message boxes, which settings
// were written and which preferences were loaded. Each StartupTest slot builds a TestAppFolder,
// points AppContext at it, then calls startUp(), loadPreferences(), loadStoredPassword(),
// reportError() or SingleInstance directly and inspects the shared AppContext state afterwards.
// init installs a new scripted platform and cleanup closes windows and resets AppContext, so each
// slot starts with no database handle, preferences or main window. ShowRecorder snapshots what
// start-up had done at each window's Show event. Started with --run-gavelry, the executable skips
// the test runner and runs the program in runChild, where childWatcher writes message boxes, the
// main window and activation requests to stdout for the parent test to read.
const QString Options = QStringLiteral("Options");
// Section and key of the per-user APP_PATH setting, which start-up fills with the application
// folder; tests read it through UserSettings with executableName() as the application name.
const QString AppPath = QStringLiteral("APP_PATH");

// --- Child process: runGavelry() with the real platform -------------------
//
// `tst_startup --run-gavelry` runs the program on the folder named by
// GAVELRY_CHILD_FOLDER. A watcher prints every message box it answers and
// closes the main window once it is shown (unless GAVELRY_CHILD_STAYS is
// set), so the run always ends by itself.

bool childMode = false;

// Writes one record for the parent process. Embedded newlines become spaces because the parent
// splits the output on '\n', so a multi-line message box text still arrives as one record. The
// flush makes the line visible while the child is still running and keeps it from being lost when
// std::_Exit ends the process.
void childLine(const QString &line)
{
    QString flat = line;
    flat.replace(u'\n', u' ');
    std::fputs(flat.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Q_COREAPP_STARTUP_FUNCTION runs this whenever an application object is constructed, including
// the test runner's own QApplication. The childMode check makes it a no-op there; runChild sets
// the flag before runGavelry constructs the application.
void childWatcher()
{
    if (!childMode)
        return;
    // Polling every 20 ms is used because a modal message box runs its own event loop. The timer
    // still fires inside that loop, so the box can be read and answered while the program waits on
    // it.
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        // Holds the last main window reported, so each window is announced once even though later
        // ticks still find it visible; QPointer clears itself if that window is deleted.
        static QPointer<QWidget> seenMain;
        // A modal message box is printed as MESSAGE, title, text (tab-separated), then dismissed
        // with its Ok button or rejected if it has none; the early return leaves the rest of the
        // checks to a later tick.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            childLine(QStringLiteral("MESSAGE\t%1\t%2").arg(box->windowTitle(), box->text()));
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
            return;
        }
        // The SingleInstance object may exist only once start-up has created it, so each tick
        // looks for it until found. The flag then stops further connects, which would otherwise
        // print ASKED TO COME FORWARD once per connection.
        static bool watchingAsks = false;
        if (auto *instance = qApp->findChild<SingleInstance *>(); instance && !watchingAsks) {
            watchingAsks = true;
            QObject::connect(instance, &SingleInstance::activationRequested, qApp,
                             [] { childLine(QStringLiteral("ASKED TO COME FORWARD")); });
        }
        // A visible frmMain not yet reported is printed with its maximized or normal state. Unless
        // GAVELRY_CHILD_STAYS is set, it is closed 50 ms later, which lets runGavelry return; with
        // the variable set the copy keeps running for another process to contact.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->objectName() == u"frmMain" && w->isVisible() && w != seenMain) {
                seenMain = w;
                childLine(QStringLiteral("MAIN\t%1").arg(w->isMaximized() ? "maximized" : "normal"));
                if (!qEnvironmentVariableIsSet("GAVELRY_CHILD_STAYS"))
                    QTimer::singleShot(50, w, &QWidget::close);
            }
        }
    });
    timer->start();
    // Whatever goes wrong, the child never outlives the parent's patience.
    QTimer::singleShot(20000, qApp, [] {
        // STUCK tells the parent the run hung rather than ended. std::_Exit stops the process at
        // once without running destructors or exit handlers, so a blocked event loop cannot keep
        // it alive; status 99 is what the parent then sees.
        childLine(QStringLiteral("STUCK"));
        std::_Exit(99);
    });
}
// Registers childWatcher to run at application construction, in both the test runner and the
// child.
Q_COREAPP_STARTUP_FUNCTION(childWatcher)

int runChild(int &argc, char **argv)
{
    // Must be set before runGavelry constructs the application, because childWatcher runs during
    // that construction and checks the flag.
    childMode = true;
    const QString folder = qEnvironmentVariable("GAVELRY_CHILD_FOLDER");
    // The folder comes from the parent through the environment. User-scope INI settings are
    // redirected into a settings subfolder of it, so the child's settings stay inside the test's
    // folder.
    AppContext::setAppFolder(folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder + QStringLiteral("/settings"));
    const int status = runGavelry(argc, argv);
    // Printed after runGavelry returns, so EXIT is always the last record; the parent compares its
    // number with the process exit code.
    childLine(QStringLiteral("EXIT\t%1").arg(status));
    return status;
}

// --- Watching start-up ----------------------------------------------------

// Records the top-level windows as they are shown, with what start-up had
// done by then.
class ShowRecorder : public QObject
{
public:
    // One record per top-level Show event, filled from the live widgets and from AppContext at
    // that moment, so a test can tell which start-up steps had already run when each window
    // appeared.
    struct Shown
    {
        QString name;
        QString versionText;     // frmSplash: its versionL label
        bool maximized = false;  // frmMain
        bool splashVisible = false;
        bool mainExists = false;
        bool mainLoaded = false; // frmMain: Data1 has its rows
        QString databasePath, helpFile, guideHelpFile, appPathSetting;
        QString ebayUserId;
    };

    // The filter sits on the application object, which sees events of every object; the destructor
    // removes it so a recorder on a test's stack does not outlive that test.
    ShowRecorder() { qApp->installEventFilter(this); }
    ~ShowRecorder() override { qApp->removeEventFilter(this); }

    QStringList names() const
    {
        QStringList list;
        for (const Shown &s : shown)
            list.append(s.name);
        return list;
    }
    // Returns the first record with that name, or null when none exists. The pointer refers into
    // shown, so it is only meaningful until shown is appended to again.
    const Shown *find(const QString &name) const
    {
        for (const Shown &s : shown) {
            if (s.name == name)
                return &s;
        }
        return nullptr;
    }

    QList<Shown> shown;

protected:
    // Only Show events of widgets that are windows are recorded. Returning false every time lets
    // the event reach the widget unchanged, so recording does not alter start-up.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow())
            return false;
        Shown s;
        s.name = widget->objectName();
        if (auto *label = widget->findChild<QLabel *>(QStringLiteral("versionL")))
            s.versionText = label->text();
        s.maximized = widget->isMaximized();
        // Scans every widget, not only top-level ones: the splash counts only when visible, while
        // frmMain counts as soon as it exists, even hidden, which is how the splash record proves
        // the main window was not yet created.
        const auto all = QApplication::allWidgets();
        for (QWidget *w : all) {
            if (w->objectName() == u"frmSplash" && w->isVisible())
                s.splashVisible = true;
            if (w->objectName() == u"frmMain")
                s.mainExists = true;
        }
        // Set only for the main window: data source 1 holding a recordset means its rows were
        // loaded before the window was shown.
        if (auto *main = qobject_cast<MainWindow *>(widget))
            s.mainLoaded = main->dataSource(1)->recordset() != nullptr;
        const AppContext &context = AppContext::instance();
        s.databasePath = context.databasePath;
        s.helpFile = context.helpFile;
        s.guideHelpFile = context.guideHelpFile;
        // Read at Show time to prove APP_PATH was already written before the splash appeared.
        s.appPathSetting = UserSettings::get(executableName(), Options, AppPath);
        // A null or empty EbayUserID leaves ebayUserId as a null string, so a test comparing with
        // a real ID fails when the preferences were not yet loaded.
        if (!context.preferences->EbayUserID.isNull() && !context.preferences->EbayUserID.isEmpty())
            s.ebayUserId = context.preferences->EbayUserID.toText();
        shown.append(s);
        return false;
    }
};

// Searches all widgets, not only visible or top-level ones, so a hidden window or one waiting for
// deferred deletion still counts.
QList<QWidget *> windowsNamed(const QString &name)
{
    QList<QWidget *> found;
    const auto all = QApplication::allWidgets();
    for (QWidget *w : all) {
        if (w->objectName() == name)
            found.append(w);
    }
    return found;
}

// Object names of the visible top-level widgets, in the order Qt lists them.
QStringList visibleWindows()
{
    QStringList names;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible())
            names.append(w->objectName());
    }
    return names;
}


// The UserPreferences members by name: the variant ones and the text ones.
const QStringList VariantProperties = {
    QStringLiteral("EbayUserID"),   QStringLiteral("ImageHost"),
    QStringLiteral("SMTPHost"),     QStringLiteral("Address"),    QStringLiteral("Address2"),
    QStringLiteral("City"),         QStringLiteral("State"),      QStringLiteral("FirstName"),
    QStringLiteral("LastName"),     QStringLiteral("Email"),
};
// The QString members, which hold empty text rather than null when their column is null.
const QStringList TextProperties = {
    QStringLiteral("ImageHostUsername"),
    QStringLiteral("ImageHostDirectory"), QStringLiteral("ImageHostURL"),
};

// Maps a name from VariantProperties to its member so tests can loop over every property. An
// unknown name aborts through qFatal, so a misspelt list entry stops the run instead of letting a
// check pass.
Value variantProperty(const UserPreferences &p, const QString &name)
{
    if (name == u"EbayUserID") return p.EbayUserID;
    if (name == u"ImageHost") return p.ImageHost;
    if (name == u"SMTPHost") return p.SMTPHost;
    if (name == u"Address") return p.Address;
    if (name == u"Address2") return p.Address2;
    if (name == u"City") return p.City;
    if (name == u"State") return p.State;
    if (name == u"FirstName") return p.FirstName;
    if (name == u"LastName") return p.LastName;
    if (name == u"Email") return p.Email;
    qFatal("no variant property %s", qPrintable(name));
}

// Same lookup for the TextProperties names; an unknown name aborts the run the same way.
QString textProperty(const UserPreferences &p, const QString &name)
{
    if (name == u"ImageHostUsername") return p.ImageHostUsername;
    if (name == u"ImageHostDirectory") return p.ImageHostDirectory;
    if (name == u"ImageHostURL") return p.ImageHostURL;
    qFatal("no text property %s", qPrintable(name));
}

// Nulls every column loadPreferences reads plus the picture-host and auction-site password
// columns, so only what a test sets afterwards is non-null; SMTPPassword is appended separately
// where a test needs it cleared.
const QString AllUserinfoColumnsNull = QStringLiteral(
    "UPDATE userinfo SET [First Name] = NULL, [Last Name] = NULL, Email = NULL, Address = NULL, Address2 = NULL, "
    "City = NULL, State = NULL, SMTPHost = NULL, EbayID = NULL, EbayPassword = NULL, ImageHost = NULL, "
    "ImageHostUsername = NULL, ImageHostPassword = NULL, ImageHostDirectory = NULL, ImageHostURL = NULL");

} // namespace

// Each slot runs between init and cleanup with its own TestAppFolder; data functions supply the
// rows of the parameterised slots.
class StartupTest : public QObject
{
    Q_OBJECT

    ScriptedPlatform *m_platform = nullptr;

    // Opens its own connection with the fixture's password and appends the assignments to the
    // UPDATE as they are, so the argument must be valid SET syntax. The update reaches the file
    // before start-up opens it.
    void setUserinfo(const QString &folderDb, const QString &assignments)
    {
        Database::OpenOptions options;
        options.password = QString::fromLatin1(TestAppFolder::Password);
        auto db = Database::open(folderDb, options);
        db->execute(QStringLiteral("UPDATE userinfo SET ") + assignments);
    }

private Q_SLOTS:
    void init()
    {
        // A new scripted platform for every slot, so messages holds only what that slot caused.
        m_platform = ScriptedPlatform::install();
    }

    // Visible windows are closed first, then deferred deletions are flushed so windows scheduled
    // with deleteLater are really gone. Any frmMain still alive is deleted outright, and
    // AppContext is reset and its folder cleared so the next slot cannot see this slot's database,
    // preferences or main window.
    void cleanup()
    {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->isVisible())
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : windowsNamed(QStringLiteral("frmMain")))
            delete w;
        AppContext::instance().reset();
        AppContext::setAppFolder(QString());
    }

    // The whole start-up on the delivered database: what each step left
    // behind by the time the splash shows, then the loaded main window.
    void startUpShowsSplashThenLoadedMaximisedMainWindow()
    {
        TestAppFolder folder;
        // A known EbayID lets the splash record show that the preferences had been read before the
        // splash appeared.
        setUserinfo(folder.databasePath(), QStringLiteral("EbayID = 'ada-sells'"));
        AppContext::setAppFolder(folder.path());
        ShowRecorder recorder;

        // QPointer turns null if the window is deleted, so the checks below cannot reach a freed
        // window.
        QPointer<MainWindow> main = startUp();

        QVERIFY(main);
        QCOMPARE(m_platform->messageTexts(), QStringList());
        // Exactly two Show events, splash first; any extra window or a second showing would change
        // this list.
        QCOMPARE(recorder.names(), QStringList({QStringLiteral("frmSplash"), QStringLiteral("frmMain")}));

        const ShowRecorder::Shown *splash = recorder.find(QStringLiteral("frmSplash"));
        QCOMPARE(splash->versionText, QStringLiteral("Version 2.1.2"));
        QVERIFY2(!splash->mainExists, "the main window is created after the splash shows");
        QCOMPARE(splash->databasePath, folder.databasePath());
        QCOMPARE(splash->helpFile, folder.file(QStringLiteral("Using.hlp")));
        QCOMPARE(splash->guideHelpFile, folder.file(QStringLiteral("Biddery.hlp")));
        QCOMPARE(splash->ebayUserId, QStringLiteral("ada-sells"));
        // The splash record also shows APP_PATH was written during the steps before the splash.
        QCOMPARE(splash->appPathSetting, folder.path());

        const ShowRecorder::Shown *shownMain = recorder.find(QStringLiteral("frmMain"));
        // The main window's record shows the splash already hidden, the window maximised and its
        // first data source loaded at the moment it appeared.
        QVERIFY2(!shownMain->splashVisible, "the splash closes before the main window shows");
        QVERIFY(shownMain->maximized);
        QVERIFY(shownMain->mainLoaded);

        QCOMPARE(main->objectName(), QStringLiteral("frmMain"));
        QVERIFY(main->isVisible());
        QVERIFY(main->isMaximized());
        // AppContext must hold the same window that startUp returned, so other code finds the main
        // window through it.
        QCOMPARE(AppContext::instance().mainWindow.data(), static_cast<QObject *>(main.data()));
        QCOMPARE(windowsNamed(QStringLiteral("frmMain")).size(), 1);
        // No splash widget remains at all, not merely hidden, after start-up.
        QCOMPARE(windowsNamed(QStringLiteral("frmSplash")).size(), 0);
        QCOMPARE(visibleWindows(), QStringList(QStringLiteral("frmMain")));
        QVERIFY(AppContext::instance().databaseHandle);
        QCOMPARE(AppContext::instance().preferences->EbayUserID.toText(), QStringLiteral("ada-sells"));
    }

    // APP_PATH is written only when it is empty; a value that is there,
    // even one naming a folder that is gone, is never replaced.
    void startUpWritesAppPathOnlyWhenEmpty_data()
    {
        // A null stored value means nothing is saved; empty text counts as empty and is replaced.
        // A path to a folder that no longer exists and a path containing a comma are kept exactly
        // as saved.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("keepsStored");
        QTest::newRow("never set") << QString() << false;
        QTest::newRow("set to empty text") << QStringLiteral("") << false;
        QTest::newRow("the folder moved") << QStringLiteral("/opt/old place/Gavelry") << true;
        QTest::newRow("with a comma") << QStringLiteral("/home/lee/Auctions, 2004") << true;
    }

    // Per-user means the user's own value for this application: what some
    // other settings file holds is not read as if it were.
    void startUpReadsOnlyTheUsersOwnAppPath_data()
    {
        // Each row places a decoy APP_PATH in a settings file other than the user's own file for
        // this executable.
        QTest::addColumn<QString>("scope");
        QTest::newRow("the user's file for all Gavelry programs") << QStringLiteral("organisation");
        QTest::newRow("the system-wide file") << QStringLiteral("system");
    }

    void startUpReadsOnlyTheUsersOwnAppPath()
    {
        QFETCH(QString, scope);
        TestAppFolder folder;
        AppContext::setAppFolder(folder.path());
        // System-scope INI files are redirected into the test folder, so the system row writes no
        // real system file.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.file(QStringLiteral("system")));
        {
            const bool system = scope == u"system";
            // The organisation row uses user scope with an empty application name, the file shared
            // by all Gavelry programs; the system row uses system scope for this executable. Both
            // hold a foreign APP_PATH and a MainLeft value.
            QSettings other(QSettings::IniFormat, system ? QSettings::SystemScope : QSettings::UserScope,
                            QStringLiteral("Gavelry"), system ? executableName() : QString());
            other.setValue(QStringLiteral("Options/APP_PATH"), QStringLiteral("/srv/shared/Gavelry"));
            other.setValue(QStringLiteral("Settings/MainLeft"), QStringLiteral("4321"));
            other.sync();
            // Confirms the decoy reached disk; without it the checks below would pass without
            // testing anything.
            QVERIFY(QFile::exists(other.fileName()));
        }

        QVERIFY(startUp());

        // Start-up wrote the folder, so the decoy APP_PATH was not taken as the user's value.
        QCOMPARE(UserSettings::get(executableName(), Options, AppPath), folder.path());
        QCOMPARE(UserSettings::get(QStringLiteral("Gavelry 2.1"), QStringLiteral("Settings"), QStringLiteral("MainLeft")),
                 QString());
        // Read straight through QSettings to confirm the value sits in the user's Gavelry file for
        // this executable.
        QSettings own(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Gavelry"), executableName());
        QCOMPARE(own.value(QStringLiteral("Options/APP_PATH")).toString(), folder.path());
    }

    void startUpWritesAppPathOnlyWhenEmpty()
    {
        QFETCH(QString, stored);
        QFETCH(bool, keepsStored);
        TestAppFolder folder;
        AppContext::setAppFolder(folder.path());
        // A null row saves nothing, which differs from saving empty text.
        if (!stored.isNull())
            UserSettings::save(executableName(), Options, AppPath, stored);

        QVERIFY(startUp());

        // A kept value must come back exactly as saved, commas included; otherwise the folder path
        // must replace it.
        QCOMPARE(UserSettings::get(executableName(), Options, AppPath), keepsStored ? stored : folder.path());
        // Only the per-user "Gavelry" settings carry it.
        QCOMPARE(UserSettings::get(QStringLiteral("Gavelry 2.1"), Options, AppPath), QString());
        QCOMPARE(m_platform->messageTexts(), QStringList());
    }

    // A database that cannot be used stops start-up at its first step: one
    // message, no splash, no main window, nothing else done.
    void startUpFailsOnUnusableDatabase_data()
    {
        // Each row names how the fixture is damaged and the error code the single message must
        // carry.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << QStringLiteral("remove") << ErrorCode::DatabaseFileNotFound;
        QTest::newRow("not a database") << QStringLiteral("garbage") << ErrorCode::NotADatabase;
        QTest::newRow("zero-length file") << QStringLiteral("truncate") << ErrorCode::NotADatabase;
        QTest::newRow("wrong password") << QStringLiteral("password") << ErrorCode::NotADatabase;
        QTest::newRow("no Gavelry.ini") << QStringLiteral("noini") << ErrorCode::FileNotFound;
        QTest::newRow("no password in Gavelry.ini") << QStringLiteral("nopassword") << ErrorCode::InvalidPropertyValue;
        QTest::newRow("empty password in Gavelry.ini") << QStringLiteral("emptypassword")
                                                       << ErrorCode::InvalidPropertyValue;
        QTest::newRow("made by a newer Gavelry") << QStringLiteral("newer") << ErrorCode::NotADatabase;
    }

    void startUpFailsOnUnusableDatabase()
    {
        QFETCH(QString, damage);
        QFETCH(int, code);
        TestAppFolder folder;
        AppContext::setAppFolder(folder.path());
        if (damage == u"remove") {
            QVERIFY(QFile::remove(folder.databasePath()));
        } else if (damage == u"garbage" || damage == u"truncate") {
            QFile file(folder.databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == u"garbage")
                file.write(QByteArray(8192, 'x'));
        } else if (damage == u"password") {
            QFile ini(folder.file(QStringLiteral("Gavelry.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write("[Database]\nPassword=Tst124\n");
        } else if (damage == u"noini") {
            QVERIFY(QFile::remove(folder.file(QStringLiteral("Gavelry.ini"))));
        } else if (damage == u"nopassword" || damage == u"emptypassword") {
            QFile ini(folder.file(QStringLiteral("Gavelry.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(damage == u"nopassword" ? "[Database]\n" : "[Database]\nPassword=\n");
        } else if (damage == u"newer") {
            // user_version is set to one above the newest schema the program knows.
            folder.openSecondConnection()->execute(
                QStringLiteral("PRAGMA user_version = %1").arg(SchemaUpgrade::newestVersion() + 1));
        }
        // Bytes of the database before start-up, empty when the file is missing, to prove
        // afterwards that nothing was written to it.
        const QByteArray before = [&] {
            QFile f(folder.databasePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ShowRecorder recorder;

        MainWindow *main = startUp();
        // Flushes deferred deletions so a window scheduled for deletion cannot be counted by
        // windowsNamed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Defect in Database::open: a zero-length file passes the probe read
        // as an empty database, so start-up goes on (preferences and every
        // list then fail with "no such table").
        QCOMPARE(main, nullptr);
        // Exactly one message: the program's title, no icon, and text that starts with the error
        // prefix for the expected code and carries more than the prefix.
        QCOMPARE(m_platform->messages.size(), 1);
        const ScriptedPlatform::Message &message = m_platform->messages.first();
        QCOMPARE(message.title, QStringLiteral("Gavelry 2.1"));
        QCOMPARE(message.icon, MsgIcon::None);
        const QString prefix = QStringLiteral("Gavelry 2.1 Error # %1:").arg(code);
        QVERIFY2(message.text.startsWith(prefix) && message.text.size() > prefix.size(), qPrintable(message.text));
        // A missing settings file, or one without a password, is named, not
        // taken for a wrong password; every fault of the database names the
        // database.
        if (damage == u"noini" || damage == u"nopassword" || damage == u"emptypassword")
            QVERIFY2(message.text.contains(folder.file(QStringLiteral("Gavelry.ini"))), qPrintable(message.text));
        else
            QVERIFY2(message.text.contains(QDir::toNativeSeparators(folder.databasePath())), qPrintable(message.text));
        QCOMPARE(recorder.names(), QStringList());
        QCOMPARE(visibleWindows(), QStringList());
        QCOMPARE(windowsNamed(QStringLiteral("frmMain")).size(), 0);
        QVERIFY(!AppContext::instance().mainWindow);
        // Start-up stopped before it writes APP_PATH, so the setting is still empty.
        QCOMPARE(UserSettings::get(executableName(), Options, AppPath), QString());
        // Nothing was written into the file that failed.
        QFile after(folder.databasePath());
        QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), before);
    }

    // A file from an earlier release is brought up to date before anything
    // reads it: no message, the user's rows kept, the preferences read.
    void startUpUpgradesAnOlderDatabase()
    {
        TestAppFolder folder;
        QVERIFY(QFile::remove(folder.databasePath()));
        {
            // Builds a version-1 database from the delivered schema and rows in one transaction,
            // then adds a user's EbayID and a buying row.
            auto old = Database::create(folder.databasePath(), QString::fromLatin1(TestAppFolder::Password));
            old->executeScript(QStringLiteral("BEGIN;\n") + DeliveredDatabase::schemaSql() + u'\n'
                               + DeliveredDatabase::rowsSql() + QStringLiteral("\nCOMMIT;"));
            old->execute(QStringLiteral("UPDATE userinfo SET EbayID = 'ada-sells'"));
            old->execute(QStringLiteral("INSERT INTO buying ([ID]) VALUES ('0042')"));
            // Version 1 confirms the upgrade has work to do.
            QCOMPARE(old->userVersion(), 1);
        }
        AppContext::setAppFolder(folder.path());

        QPointer<MainWindow> main = startUp();

        QVERIFY(main);
        QCOMPARE(m_platform->messageTexts(), QStringList());
        auto db = AppContext::instance().databaseHandle;
        // The open handle reports the newest version, so the upgrade ran before the main window
        // read the lists.
        QCOMPARE(db->userVersion(), SchemaUpgrade::newestVersion());
        QCOMPARE(AppContext::instance().preferences->EbayUserID.toText(), QStringLiteral("ada-sells"));
        // The upgraded userinfo has an SMTPSecurity column, read here as none.
        QCOMPARE(db->openRecordSet(QStringLiteral("SELECT SMTPSecurity FROM userinfo"))->field(0).toText(),
                 QStringLiteral("none"));
        // Data source 2 shows the buying row added before the upgrade, so the user's rows
        // survived.
        QCOMPARE(main->dataSource(2)->recordset()->field(QStringLiteral("ID")).toText(), QStringLiteral("0042"));
    }

    // The computer has moved since the last run (London then, New York
    // now): an auction entered in its site's zone gets its local close
    // worked out again before the lists read it; one in local time keeps
    // its close.
    void startUpWorksOutZonedClosesInTheComputersZone()
    {
        TestAppFolder folder;
        {
            Database::OpenOptions options;
            options.password = QString::fromLatin1(TestAppFolder::Password);
            auto db = Database::open(folder.databasePath(), options);
            // The LA auction has a zone close of 22:00 Los Angeles time and a stored close of
            // 06:00 London time on the following day, which is the same moment. HERE has no row in
            // buyingAlarms, so nothing ties it to a zone.
            db->executeScript(QStringLiteral(
                "UPDATE userinfo SET [LocalZone] = 'Europe/London';\n"
                "INSERT INTO buying ([ID], [Close Date]) VALUES ('LA', '2026-12-16 06:00:00');\n"
                "INSERT INTO buying ([ID], [Close Date]) VALUES ('HERE', '2026-12-16 06:00:00');\n"
                "INSERT INTO buyingAlarms ([ID], [Close Zone], [Zone Close Date]) "
                "VALUES ('LA', 'America/Los_Angeles', '2026-12-15 22:00:00');\n"));
        }
        AppContext::setAppFolder(folder.path());

        QPointer<MainWindow> main = startUp();

        QVERIFY(main);
        QCOMPARE(m_platform->messageTexts(), QStringList());
        const auto rows = AppContext::instance().databaseHandle->openRecordSet(
            QStringLiteral("SELECT [ID], [Close Date] FROM buying ORDER BY [ID]"), RecordSetType::Snapshot)->getRows();
        QCOMPARE(rows.size(), 2);
        // Rows come back ordered by ID, HERE first: its close is unchanged. For LA, 22:00 Los
        // Angeles time is 01:00 in New York, so the stored close moves from 06:00 to 01:00.
        QCOMPARE(DateText::stored(rows[0][1].toWallClock()), QStringLiteral("2026-12-16 06:00:00")); // HERE
        QCOMPARE(DateText::stored(rows[1][1].toWallClock()), QStringLiteral("2026-12-16 01:00:00")); // LA
        // LocalZone afterwards names the zone start-up worked the closes out in, ready for the
        // next comparison.
        QCOMPARE(AppContext::instance().databaseHandle->openRecordSet(QStringLiteral("SELECT [LocalZone] FROM userinfo"))
                     ->field(0).toText(),
                 QStringLiteral("America/New_York"));
    }

    // A folder laid out by an earlier build, keyed with the template
    // password anyone could read, is moved to a password of its own at
    // start-up, with nothing asked; the user is told where it is kept.
    void startUpMovesAFolderOffTheTemplatePassword()
    {
        TestAppFolder folder;
        // The folder is built with the former template password instead of the fixture's own.
        const QString former = DatabaseKey::formerTemplatePassword();
        QVERIFY(QFile::remove(folder.databasePath()));
        {
            auto db = Database::create(folder.databasePath(), former);
            db->executeScript(QStringLiteral("BEGIN;\n") + DeliveredDatabase::schemaSql() + u'\n'
                              + DeliveredDatabase::rowsSql() + QStringLiteral("\nCOMMIT;"));
            // Upgraded to the newest schema, so only the password separates this folder from a
            // current one.
            SchemaUpgrade::run(db);
            db->execute(QStringLiteral("INSERT INTO buying ([ID]) VALUES ('0042')"));
        }
        // Gavelry.ini lists only the former password, as a folder from an earlier build would.
        DeploymentSettings::storeDatabasePasswords(folder.path(), former);
        AppContext::setAppFolder(folder.path());

        QPointer<MainWindow> main = startUp();

        QVERIFY(main);
        // One information message, naming Gavelry.ini where the new password is kept.
        QCOMPARE(m_platform->messages.size(), 1);
        const ScriptedPlatform::Message &message = m_platform->messages.first();
        QVERIFY2(message.text.contains(folder.file(QStringLiteral("Gavelry.ini"))), qPrintable(message.text));
        QCOMPARE(message.icon, MsgIcon::Information);
        const QString password = DeploymentSettings::databasePassword(folder.path());
        QVERIFY(password != former);
        // After the move Gavelry.ini lists only the new password, which differs from the former
        // one.
        QCOMPARE(DeploymentSettings::databasePasswords(folder.path()), QStringList{password});
        // The buying row is still readable through the main window, so the data came across under
        // the new key.
        QCOMPARE(main->dataSource(2)->recordset()->field(QStringLiteral("ID")).toText(), QStringLiteral("0042"));
    }

    // userinfo without rows: the engine's "no current record" is reported
    // once, the preferences stay empty, and start-up goes on to the end.
    void startUpWithoutUserinfoRowReportsOnceAndContinues()
    {
        TestAppFolder folder;
        {
            auto db = folder.openSecondConnection();
            db->execute(QStringLiteral("DELETE FROM userinfo"));
        }
        AppContext::setAppFolder(folder.path());
        // Preferences with leftover values are put in place first, to show start-up replaces them
        // instead of keeping them after the read fails.
        auto stale = std::make_shared<UserPreferences>();
        stale->EbayUserID = QStringLiteral("left over");
        stale->ImageHostURL = QStringLiteral("http://left.over/");
        AppContext::instance().preferences = stale;
        ShowRecorder recorder;

        QPointer<MainWindow> main = startUp();

        QVERIFY(main);
        // The single message is the no-current-record report, with the program's title.
        QCOMPARE(m_platform->messageTexts(), QStringList(reportedError(ErrorCode::NoCurrentRecord, QStringLiteral("No current record."))));
        QCOMPARE(m_platform->messages.first().title, QStringLiteral("Gavelry 2.1"));
        const auto prefs = AppContext::instance().preferences;
        // A different instance from the stale one, with every property empty.
        QVERIFY(prefs.get() != stale.get());
        for (const QString &name : VariantProperties)
            QVERIFY2(variantProperty(*prefs, name).isEmpty(), qPrintable(name));
        for (const QString &name : TextProperties)
            QVERIFY2(textProperty(*prefs, name).isEmpty(), qPrintable(name));
        QCOMPARE(recorder.names(), QStringList({QStringLiteral("frmSplash"), QStringLiteral("frmMain")}));
        QVERIFY(main->isVisible());
        // Start-up went on to its later steps, including writing APP_PATH.
        QCOMPARE(UserSettings::get(executableName(), Options, AppPath), folder.path());
    }

    // A write-protected database still opens, read-only, and the user is
    // told so once, before anything else, instead of finding out when every
    // save fails.
    void startUpSaysWhenTheDatabaseIsReadOnly()
    {
        TestAppFolder folder;
        AppContext::setAppFolder(folder.path());
        const QString path = folder.databasePath();
        // Read permission for owner, group and others, and no write permission.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Permissions do not stop root: then the file is made immutable.
        bool immutable = false;
        // Tries a read-write open; success means permissions alone did not protect the file.
        const auto writable = [&] { return QFile(path).open(QIODevice::ReadWrite); };
        if (writable()) {
            // When running as root, the file is made immutable with chattr, and the command must
            // succeed.
            QCOMPARE(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}), 0);
            immutable = true;
        }
        // Restores writability on every exit path, so the folder can be cleaned up after the slot.
        const auto undo = qScopeGuard([&] {
            if (immutable)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        // Without a truly protected file the slot would not test the read-only path at all.
        QVERIFY2(!writable(), "the fixture could not write-protect the database");

        QPointer<MainWindow> main = startUp();

        QVERIFY(main);
        // The database opened read-only instead of failing.
        QVERIFY(AppContext::instance().databaseHandle->isReadOnly());
        QCOMPARE(m_platform->messages.size(), 1);
        const ScriptedPlatform::Message &message = m_platform->messages.first();
        QVERIFY2(message.text.contains(path) && message.text.contains(QStringLiteral("read-only")),
                 qPrintable(message.text));
        // One exclamation message naming the file and saying read-only, and the main window still
        // shown.
        QCOMPARE(message.icon, MsgIcon::Exclamation);
        QVERIFY(main->isVisible());
    }

    // Each property from its own column of the first userinfo row: one
    // column set at a time, every other one null, so a swapped or missed
    // column shows.
    void loadPreferencesReadsEachColumn_data()
    {
        // Each row pairs a UserPreferences member with the userinfo column it must come from; the
        // names differ for EbayUserID, FirstName and LastName.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("column");
        QTest::newRow("EbayUserID") << QStringLiteral("EbayUserID") << QStringLiteral("EbayID");
        QTest::newRow("ImageHost") << QStringLiteral("ImageHost") << QStringLiteral("ImageHost");
        QTest::newRow("SMTPHost") << QStringLiteral("SMTPHost") << QStringLiteral("SMTPHost");
        QTest::newRow("Address") << QStringLiteral("Address") << QStringLiteral("Address");
        QTest::newRow("Address2") << QStringLiteral("Address2") << QStringLiteral("Address2");
        QTest::newRow("City") << QStringLiteral("City") << QStringLiteral("City");
        QTest::newRow("State") << QStringLiteral("State") << QStringLiteral("State");
        QTest::newRow("FirstName") << QStringLiteral("FirstName") << QStringLiteral("First Name");
        QTest::newRow("LastName") << QStringLiteral("LastName") << QStringLiteral("Last Name");
        QTest::newRow("Email") << QStringLiteral("Email") << QStringLiteral("Email");
        QTest::newRow("ImageHostUsername") << QStringLiteral("ImageHostUsername") << QStringLiteral("ImageHostUsername");
        QTest::newRow("ImageHostDirectory") << QStringLiteral("ImageHostDirectory") << QStringLiteral("ImageHostDirectory");
        QTest::newRow("ImageHostURL") << QStringLiteral("ImageHostURL") << QStringLiteral("ImageHostURL");
    }

    void loadPreferencesReadsEachColumn()
    {
        QFETCH(QString, property);
        QFETCH(QString, column);
        TestAppFolder folder;
        // The folder's database opened the way the application opens it, so loadPreferences reads
        // through it.
        auto db = folder.openAsApplication();
        db->execute(AllUserinfoColumnsNull);
        const QString value = QStringLiteral("value of ") + column;
        // The value goes in as a bound parameter; only the column name is placed into the SQL
        // text.
        db->execute(QStringLiteral("UPDATE userinfo SET [%1] = :v").arg(column), {{QStringLiteral("v"), value}});
        // A later row must not be the one read.
        db->execute(QStringLiteral("INSERT INTO userinfo ([id], [%1]) VALUES (0, 'second row')").arg(column));

        loadPreferences();

        QCOMPARE(m_platform->messageTexts(), QStringList());
        const auto prefs = AppContext::instance().preferences;
        // The chosen property must be Text holding the column's value; every other variant member
        // must be null.
        for (const QString &name : VariantProperties) {
            const Value v = variantProperty(*prefs, name);
            if (name == property) {
                QCOMPARE(v.kind(), Value::Kind::Text);
                QCOMPARE(v.toText(), value);
            } else {
                QVERIFY2(v.isNull(), qPrintable(name + QStringLiteral(" should be null")));
            }
        }
        // The chosen text member holds the value; every other text member is empty text, not null.
        for (const QString &name : TextProperties)
            QCOMPARE(textProperty(*prefs, name), name == property ? value : QString(""));
    }

    // The passwords are no preferences, which live as long as the program:
    // each is read from its own column when a transfer signs in.
    void passwordsAreReadWhenNeeded_data()
    {
        // Each row names a password column that must be readable on demand without being kept in
        // the preferences.
        QTest::addColumn<QString>("column");
        QTest::newRow("mail server") << QStringLiteral("SMTPPassword");
        QTest::newRow("picture host") << QStringLiteral("ImageHostPassword");
        QTest::newRow("auction site") << QStringLiteral("EbayPassword");
    }

    void passwordsAreReadWhenNeeded()
    {
        QFETCH(QString, column);
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        // SMTPPassword is nulled as well, so all three password columns start null.
        db->execute(AllUserinfoColumnsNull + QStringLiteral(", SMTPPassword = NULL"));
        // A null password column reads as empty text.
        QCOMPARE(loadStoredPassword(column), QString(""));
        const QString password = QStringLiteral("pass of ") + column;
        db->execute(QStringLiteral("UPDATE userinfo SET [%1] = :v").arg(column), {{QStringLiteral("v"), password}});

        // Loading the preferences must not take up the password: every preference stays empty.
        loadPreferences();

        const auto prefs = AppContext::instance().preferences;
        for (const QString &name : VariantProperties)
            QVERIFY2(variantProperty(*prefs, name).isNull(), qPrintable(name));
        for (const QString &name : TextProperties)
            QVERIFY2(textProperty(*prefs, name).isEmpty(), qPrintable(name));
        // The stored password is returned both by the exact column name and by its lower-case
        // form.
        QCOMPARE(loadStoredPassword(column), password);
        QCOMPARE(loadStoredPassword(column.toLower()), password);
        QCOMPARE(m_platform->messageTexts(), QStringList());
    }

    // Only a password column: the reader is no way into the rest of the row.
    void storedPasswordReaderReadsNothingElse()
    {
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        // A non-password column and a name carrying extra SQL after the column both fail with
        // ItemNotFound.
        for (const QString &column : {QStringLiteral("Email"), QStringLiteral("SMTPPassword] FROM userinfo --")}) {
            try {
                loadStoredPassword(column);
                // Reaching this line means no exception was thrown, which fails the slot.
                QFAIL(qPrintable(column));
            } catch (const RuntimeError &error) {
                QCOMPARE(error.code, ErrorCode::ItemNotFound);
            }
        }
    }

    // Null variants stay null (not empty, not ""), null texts become "";
    // empty text in the row stays empty text.
    void loadPreferencesKeepsNullVariantsAndEmptiesNullTexts()
    {
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        db->execute(AllUserinfoColumnsNull);
        // Only Email and ImageHostURL hold empty text; every other column is null.
        db->execute(QStringLiteral("UPDATE userinfo SET Email = '', ImageHostURL = ''"));

        loadPreferences();

        QCOMPARE(m_platform->messageTexts(), QStringList());
        const auto prefs = AppContext::instance().preferences;
        for (const QString &name : VariantProperties) {
            const Value v = variantProperty(*prefs, name);
            // Email, set to empty text, stays a Text value with empty content instead of becoming
            // null.
            if (name == u"Email") {
                QCOMPARE(v.kind(), Value::Kind::Text);
                QCOMPARE(v.toText(), QString());
            } else {
                QVERIFY2(v.isNull(), qPrintable(name));
            }
        }
        for (const QString &name : TextProperties) {
            QVERIFY2(textProperty(*prefs, name).isEmpty(), qPrintable(name));
            // Usable as text at once: no null marker left to trip over.
            QCOMPARE(textProperty(*prefs, name) + u'x', QStringLiteral("x"));
        }
    }

    // The preferences are replaced before anything is read: a failure
    // leaves a fresh empty instance, never the previous values.
    void loadPreferencesReplacesBeforeReading_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no rows") << QStringLiteral("DELETE FROM userinfo")
                                 << reportedError(ErrorCode::NoCurrentRecord, QStringLiteral("No current record."));
        QTest::newRow("no table") << QStringLiteral("DROP TABLE userinfo")
                                  << reportedError(ErrorCode::TableNotFound, QStringLiteral("no such table: userinfo"));
    }

    void loadPreferencesReplacesBeforeReading()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        // Either removes userinfo's rows or drops the table, giving two different read failures.
        db->execute(damage);
        // Previous preferences with values, to show they are replaced and not reused after the
        // failure.
        auto old = std::make_shared<UserPreferences>();
        old->Email = QStringLiteral("old@example.com");
        old->ImageHostUsername = QStringLiteral("old user");
        AppContext::instance().preferences = old;

        loadPreferences();

        // The one message matches the failure: no current record, or no such table.
        QCOMPARE(m_platform->messageTexts(), QStringList(message));
        const auto prefs = AppContext::instance().preferences;
        QVERIFY(prefs.get() != old.get());
        // The new instance is empty even though loading failed.
        QVERIFY(prefs->Email.isEmpty());
        QCOMPARE(prefs->ImageHostUsername, QString());
        // The old instance itself was not touched.
        QCOMPARE(old->Email.toText(), QStringLiteral("old@example.com"));
    }

    void reportErrorShows_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        // Columns give the error code and description to raise, the expected text (null for none),
        // and the expected icon.
        QTest::addColumn<QString>("text"); // null: nothing shown
        QTest::addColumn<int>("icon");
        const int none = int(MsgIcon::None);
        // These two codes show no message at all.
        QTest::newRow("94 invalid use of null") << 94 << QStringLiteral("Invalid use of Null") << QString() << none;
        QTest::newRow("13 type mismatch") << 13 << QStringLiteral("Type mismatch") << QString() << none;
        // The field named in quotes in the description appears in the message, with the
        // information icon.
        QTest::newRow("524 data conversion, the field named")
            << 524 << QStringLiteral("Data type conversion error in field 'Item Cost'.")
            << QStringLiteral("Data Conversion Error in 'Item Cost': Make sure all numeric fields only contain numeric data")
            << int(MsgIcon::Information);
        QTest::newRow("524 data conversion, no field")
            << 524 << QStringLiteral("Data type conversion error.")
            << QStringLiteral("Data Conversion Error: Make sure all numeric fields only contain numeric data")
            << int(MsgIcon::Information);
        // Other codes show the program's name, the code after a number sign, a colon, then the
        // description exactly as given.
        QTest::newRow("3021 no current record") << 3021 << QStringLiteral("No current record.")
                                                << QStringLiteral("Gavelry 2.1 Error # 3021:No current record.") << none;
        QTest::newRow("380 invalid property value") << 380 << QStringLiteral("Invalid property value")
                                                    << QStringLiteral("Gavelry 2.1 Error # 380:Invalid property value")
                                                    << none;
        QTest::newRow("6 overflow") << 6 << QStringLiteral("Overflow") << QStringLiteral("Gavelry 2.1 Error # 6:Overflow")
                                    << none;
        // A leading space in the description is kept after the colon, not trimmed.
        QTest::newRow("3343 engine text kept as is")
            << 3343 << QStringLiteral(" Not a valid password: (file is not a database).")
            << QStringLiteral("Gavelry 2.1 Error # 3343: Not a valid password: (file is not a database).") << none;
        // An empty description leaves only the prefix, ending at the colon.
        QTest::newRow("empty description") << 3000 << QString() << QStringLiteral("Gavelry 2.1 Error # 3000:") << none;
    }

    void reportErrorShows()
    {
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QString, text);
        QFETCH(int, icon);

        // Each row reports twice: once by calling reportError directly and once through trapped
        // around a block that raises the same error, so a shown row yields exactly two messages.
        reportError(RuntimeError{code, description});
        // The trap reports what the block raised, the same way.
        const bool ran = trapped([&] { raise(code, description); });

        // trapped returns false when the block raised instead of finishing.
        QVERIFY(!ran);
        if (text.isNull()) {
            QCOMPARE(m_platform->messages.size(), 0);
            return;
        }
        QCOMPARE(m_platform->messages.size(), 2);
        // Both messages must be identical: same text, the program's title, the expected icon and
        // only an Ok button.
        for (const ScriptedPlatform::Message &m : std::as_const(m_platform->messages)) {
            QCOMPARE(m.text, text);
            QCOMPARE(m.title, QStringLiteral("Gavelry 2.1"));
            QCOMPARE(int(m.icon), icon);
            QCOMPARE(m.buttons, MsgButtons::Ok);
        }
    }

    // One copy per database: a second claim on the same file, by another
    // path too, asks the first to come forward; another database, or the
    // same one once the first copy is gone, starts as usual.
    void oneCopyPerDatabase()
    {
        TestAppFolder folder;
        TestAppFolder other;
        // The first claim on this database succeeds and is watched for activation requests.
        auto first = std::make_unique<SingleInstance>(folder.databasePath());
        QCOMPARE(first->claim(), SingleInstance::Claim::First);
        QSignalSpy asked(first.get(), &SingleInstance::activationRequested);

        // The same file reached through a path containing "/./" gets the same name, so it counts
        // as the same database.
        SingleInstance second(folder.path() + QStringLiteral("/./Biddery.mdb"));
        QCOMPARE(second.name(), first->name());
        QCOMPARE(second.claim(), SingleInstance::Claim::OtherCopyAsked);
        // The request arrives through the event loop, so the count is polled until it reaches one.
        QTRY_COMPARE(asked.count(), 1);

        // A different folder's database gets a different name and its own first claim.
        SingleInstance elsewhere(other.databasePath());
        QVERIFY(elsewhere.name() != first->name());
        QCOMPARE(elsewhere.claim(), SingleInstance::Claim::First);

        // Destroying the first instance releases its claim, so a new instance on the same file
        // becomes first.
        first.reset();
        SingleInstance after(folder.databasePath());
        QCOMPARE(after.claim(), SingleInstance::Claim::First);
    }

    // Two processes on one folder: the second start asks the first to come
    // forward and ends without a window of its own. A first copy that was
    // killed leaves its lock and socket behind; they do not stop a start.
    void secondStartBringsFirstForward_data()
    {
        // The first copy is either left running or killed before the second start.
        QTest::addColumn<bool>("killFirst");
        QTest::newRow("first copy running") << false;
        QTest::newRow("first copy killed") << true;
    }

    void secondStartBringsFirstForward()
    {
        QFETCH(bool, killFirst);
        TestAppFolder folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GAVELRY_CHILD_FOLDER"), folder.path());
        // The offscreen platform lets the child create windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Starts this executable as a child on the shared folder; a child started to stay keeps
        // its main window open.
        const auto start = [&](QProcess &child, bool stays) {
            QProcessEnvironment childEnv = env;
            if (stays)
                childEnv.insert(QStringLiteral("GAVELRY_CHILD_STAYS"), QStringLiteral("1"));
            child.setProcessEnvironment(childEnv);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run-gavelry")});
            return child.waitForStarted(10000);
        };
        // Splits what a child printed so far into records, dropping empty ones.
        const auto lines = [](QProcess &child) {
            return QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        };
        QProcess first;
        // Kills the first copy on every exit path, since it stays open by design.
        const auto stopFirst = qScopeGuard([&] {
            first.kill();
            first.waitForFinished(5000);
        });
        QVERIFY(start(first, true));
        QStringList firstOutput;
        // Output is collected as it arrives until the first copy reports its maximised main
        // window.
        QTRY_VERIFY_WITH_TIMEOUT((firstOutput += lines(first)).contains(QStringLiteral("MAIN\tmaximized")), 20000);
        // The lock file lives in the temporary folder under the SingleInstance name for the
        // database.
        const QString lock = QDir::temp().filePath(SingleInstance(folder.databasePath()).name() + QStringLiteral(".lock"));
        QVERIFY(QFile::exists(lock));
        if (killFirst) {
            first.kill();
            QVERIFY(first.waitForFinished(5000));
            // The killed copy left its lock file behind.
            QVERIFY(QFile::exists(lock));
        }

        QProcess second;
        QVERIFY(start(second, false));
        QVERIFY(second.waitForFinished(20000));
        const QStringList secondOutput = lines(second);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        if (killFirst) {
            // With the first copy gone, the second runs as a normal start: main window, then exit
            // status 0.
            QCOMPARE(secondOutput, QStringList({QStringLiteral("MAIN\tmaximized"), QStringLiteral("EXIT\t0")}));
        } else {
            // With the first copy running, the second prints nothing but EXIT 0; the first then
            // reports the request and keeps running.
            QCOMPARE(secondOutput, QStringList{QStringLiteral("EXIT\t0")});
            QTRY_VERIFY_WITH_TIMEOUT((firstOutput += lines(first)).contains(QStringLiteral("ASKED TO COME FORWARD")),
                                     5000);
            QCOMPARE(first.state(), QProcess::Running);
        }
    }

    // The program as a process: real message boxes, the exit status.
    void runGavelryExitStatus_data()
    {
        // Columns give whether the database is removed, the expected exit code, and the expected
        // output records in order.
        QTest::addColumn<bool>("removeDatabase");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("delivered database") << false << 0
                                            << QStringList({QStringLiteral("MAIN\tmaximized"), QStringLiteral("EXIT\t0")});
        // Only the start of each record is compared; the message text goes on past the shown
        // prefix.
        QTest::newRow("database missing") << true << 1
                                          << QStringList({QStringLiteral("MESSAGE\tGavelry 2.1\tGavelry 2.1 Error # 3024:"),
                                                          QStringLiteral("EXIT\t1")});
    }

    void runGavelryExitStatus()
    {
        QFETCH(bool, removeDatabase);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        TestAppFolder folder;
        if (removeDatabase)
            QVERIFY(QFile::remove(folder.databasePath()));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GAVELRY_CHILD_FOLDER"), folder.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run-gavelry")});
        QVERIFY(child.waitForStarted(10000));
        // A child still running after 30 seconds is killed and the slot fails instead of waiting
        // on it.
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished(5000);
            QFAIL("the program did not end");
        }

        const QStringList output = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), status);
        QCOMPARE(output.size(), lines.size());
        // Each record must start with the expected one, and the count must match exactly.
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(output[i].startsWith(lines[i]), qPrintable(output.join(u'\n')));
        // After a successful run APP_PATH holds the folder.
        if (!removeDatabase)
            QCOMPARE(UserSettings::get(executableName(), Options, AppPath), folder.path());
    }
};

int main(int argc, char **argv)
{
    // The flag is checked before any QApplication exists, so in child mode this function never
    // constructs the test's QApplication.
    if (argc > 1 && qstrcmp(argv[1], "--run-gavelry") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
