// The backups as the user meets them: the one every start takes (before a
// schema upgrade writes, or in the background), a start that cannot make
// one, File > "Restore Backup..." and the number kept in the preferences.

#include "CommandsFixture.h"
#include "support/TestData.h"
#include "support/WriteProtect.h"

#include "core/BackupJob.h"
#include "core/BackupStore.h"
#include "core/DeliveredDatabase.h"
#include "core/SchemaUpgrade.h"
#include "core/ui/PreferencesDialog.h"
#include "main/RestoreBackupWindow.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace gavelry;
using test::fileBytes;
using test::RunningApp;
using test::ScriptedPlatform;
using test::TestAppFolder;

namespace {

const QString Password = QString::fromLatin1(TestAppFolder::Password);

QList<BackupEntry> backupsOf(const TestAppFolder &folder)
{
    BackupJob::wait();
    return BackupStore(folder.databasePath()).list();
}

// Opens File > "Restore Backup...", lets `inWindow` look at it, then
// chooses the backup in `row` and presses Restore.
void restoreFromMenu(RunningApp &app, int row, const std::function<void(RestoreBackupWindow *)> &inWindow = {})
{
    test::onNextModal(QStringLiteral("frmRestoreBackup"), [&](QWidget *w) {
        auto *window = qobject_cast<RestoreBackupWindow *>(w);
        if (inWindow)
            inWindow(window);
        window->lstBackups->setCurrentItem(window->lstBackups->topLevelItem(row));
        QTest::mouseClick(window->cmdRestore, Qt::LeftButton);
        window->reject();
    });
    app.action(QStringLiteral("mnuFileRestore"))->trigger();
}

int listedRows(RunningApp &app)
{
    const auto rs = app.window->dataSource(2)->recordset();
    if (rs->bof() && rs->eof())
        return 0;
    rs->moveLast();
    return rs->recordCount();
}

// A database as the first release made it: schema version 1.
void makeVersionOneDatabase(const TestAppFolder &folder)
{
    QVERIFY(QFile::remove(folder.databasePath()));
    auto old = Database::create(folder.databasePath(), Password);
    old->executeScript(QStringLiteral("BEGIN;\n") + DeliveredDatabase::schemaSql() + u'\n' + DeliveredDatabase::rowsSql()
                       + QStringLiteral("\nCOMMIT;"));
}

int userVersionOf(const QString &file)
{
    Database::OpenOptions options;
    options.password = Password;
    options.readOnly = true;
    return Database::open(file, options)->userVersion();
}

// Start-up on the folder as the program runs it, outside RunningApp;
// `script` prepares the scripted platform's answers first.
class ManualStart
{
public:
    explicit ManualStart(TestAppFolder &folder, const std::function<void(ScriptedPlatform *)> &script = {})
    {
        platform = ScriptedPlatform::install();
        if (script)
            script(platform);
        AppContext::setAppFolder(folder.path());
        window = startUp();
        BackupJob::wait();
        QCoreApplication::processEvents();
    }
    ~ManualStart()
    {
        delete window.data();
        AppContext::instance().reset();
    }
    ScriptedPlatform *platform = nullptr;
    QPointer<MainWindow> window;
};

} // namespace

class BackupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { BackupStore::setKeepCount(BackupStore::DefaultKeep); }

    // Every start keeps a copy; a start on an unchanged file adds none.
    void everyStartKeepsACopy()
    {
        TestAppFolder folder;
        {
            ManualStart start(folder);
            QVERIFY(start.window);
            QCOMPARE(backupsOf(folder).size(), 1);
            start.window->dataSource(2)->recordset(); // the lists are open: the copy did not wait for them
            AppContext::instance().database()->execute(QStringLiteral("INSERT INTO buying ([ID]) VALUES ('B1')"));
        }
        {
            ManualStart start(folder);
            QCOMPARE(start.platform->messageTexts(), QStringList());
        }
        {
            ManualStart start(folder);
        }
        const QList<BackupEntry> entries = backupsOf(folder);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].rows.value(QStringLiteral("buying")), 1);
        QCOMPARE(entries[1].rows.value(QStringLiteral("buying")), 0);
    }

    // A file an upgrade is about to change is copied first, as it was.
    void upgradeIsPrecededByACopy()
    {
        TestAppFolder folder;
        makeVersionOneDatabase(folder);
        ManualStart start(folder);
        QVERIFY(start.window);
        const QList<BackupEntry> entries = backupsOf(folder);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(userVersionOf(entries[0].file), 1);
        QCOMPARE(AppContext::instance().database()->userVersion(), SchemaUpgrade::newestVersion());
    }

    // An upgrade whose copy cannot be made does not start unasked: the user
    // may make room and try again, go on without a copy once warned, or
    // stop, and then the file stays as it was.
    void upgradeWhoseCopyFails_data()
    {
        QTest::addColumn<QList<MsgAnswer>>("answers");
        QTest::addColumn<bool>("makesRoom"); // while the first question is shown
        QTest::addColumn<bool>("upgraded");
        QTest::addColumn<int>("backups");

        QTest::newRow("stops: nothing written") << QList<MsgAnswer>{MsgAnswer::No, MsgAnswer::No} << false << false << 0;
        QTest::newRow("goes on without a copy")
            << QList<MsgAnswer>{MsgAnswer::No, MsgAnswer::Yes} << false << true << 0;
        QTest::newRow("makes room and tries again") << QList<MsgAnswer>{MsgAnswer::Yes} << true << true << 1;
    }

    void upgradeWhoseCopyFails()
    {
        QFETCH(QList<MsgAnswer>, answers);
        QFETCH(bool, makesRoom);
        QFETCH(bool, upgraded);
        QFETCH(int, backups);
        TestAppFolder folder;
        makeVersionOneDatabase(folder);
        const QString backupsFolder = folder.file(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(backupsFolder));
        auto protect = std::make_unique<test::WriteProtect>(backupsFolder);
        const QByteArray before = fileBytes(folder.databasePath());

        {
            ManualStart start(folder, [&](ScriptedPlatform *platform) {
                for (MsgAnswer answer : answers)
                    platform->setNextAnswer(answer);
                platform->onMessage = [&](const ScriptedPlatform::Message &) {
                    if (makesRoom)
                        protect.reset();
                };
            });

            QCOMPARE(bool(start.window), upgraded);
            const QList<ScriptedPlatform::Message> messages = start.platform->messages;
            QCOMPARE(messages.size(), answers.size());
            QVERIFY2(messages[0].text.startsWith(QStringLiteral("Gavelry has to update your database, but could not "
                                                                "back it up first: "))
                         && messages[0].text.contains(backupsFolder),
                     qPrintable(messages[0].text));
            if (messages.size() > 1)
                QVERIFY2(messages[1].text.startsWith(QStringLiteral("Update your database without a backup?")),
                         qPrintable(messages[1].text));
            for (const ScriptedPlatform::Message &message : messages) {
                QCOMPARE(message.buttons, MsgButtons::YesNo);
                QCOMPARE(message.text.count(u'\n'), 1);
            }
        }
        protect.reset();

        QCOMPARE(userVersionOf(folder.databasePath()), upgraded ? SchemaUpgrade::newestVersion() : 1);
        if (!upgraded)
            QCOMPARE(fileBytes(folder.databasePath()), before);
        const QList<BackupEntry> entries = backupsOf(folder);
        QCOMPARE(entries.size(), backups);
        if (backups > 0)
            QCOMPARE(userVersionOf(entries[0].file), 1);
    }

    // A backups folder that cannot be written: one clear message, and the
    // program starts as usual.
    void unwritableBackupsFolderStillStarts()
    {
        TestAppFolder folder;
        const QString backups = folder.file(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(backups));
        test::WriteProtect protect(backups);

        ManualStart start(folder);

        QVERIFY(start.window);
        QVERIFY(start.window->isVisible());
        QCOMPARE(start.platform->messages.size(), 1);
        const QString text = start.platform->messages[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Gavelry could not make its backup of your auctions in '%1'.").arg(backups)),
                 qPrintable(text));
        QCOMPARE(start.platform->messages[0].icon, MsgIcon::Exclamation);
    }

    // The list, the confirmation, the current file kept first, the restored
    // rows in the open lists.
    void restoreFromTheMenu()
    {
        RunningApp app;
        QVERIFY(app.window);
        QCOMPARE(backupsOf(app.folder).size(), 1);
        app.addBuying(QStringLiteral("B1"), QDateTime::currentDateTime().addDays(3), 15, false);
        app.addBuying(QStringLiteral("B2"), QDateTime::currentDateTime().addDays(3), 15, false);
        app.window->requeryLists();
        QCOMPARE(listedRows(app), 2);
        app.platform->setNextAnswer(MsgAnswer::Yes);

        QStringList listed;
        restoreFromMenu(app, 0, [&](RestoreBackupWindow *w) {
            for (int column = 1; column < 4; ++column)
                listed << w->lstBackups->topLevelItem(0)->text(column);
        });

        QCOMPARE(listed, QStringList({"0", "0", "0"}));
        const QStringList texts = app.platform->messageTexts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith(QStringLiteral("Restore the backup of ")), qPrintable(texts[0]));
        QVERIFY2(texts[1].contains(QStringLiteral("has been restored")), qPrintable(texts[1]));
        QCOMPARE(app.count(QStringLiteral("buying")), 0);
        QCOMPARE(listedRows(app), 0);
        const QList<BackupEntry> entries = backupsOf(app.folder);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].rows.value(QStringLiteral("buying")), 2);
    }

    // "No" restores nothing; a damaged backup or one made with another
    // password is refused with a message and the current file untouched.
    void restoreRefused_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("says");
        QTest::newRow("answered No") << "no" << "";
        QTest::newRow("damaged") << "damaged" << "is damaged and cannot be restored";
        QTest::newRow("another password") << "password" << "it was made with another password";
    }

    void restoreRefused()
    {
        QFETCH(QString, problem);
        QFETCH(QString, says);
        RunningApp app;
        QVERIFY(app.window);
        // The start-up backup, which this one must not race, is of the file
        // before these rows (a copy that runs while rows are saved starts again).
        BackupJob::wait();
        app.db->execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 2000; ++i)
            app.db->execute(QStringLiteral("INSERT INTO buying ([ID]) VALUES ('B%1')").arg(i));
        app.db->execute(QStringLiteral("COMMIT"));
        std::atomic_bool never{false};
        const QString backup = BackupStore(app.folder.databasePath()).take(Password, QDateTime::currentDateTime(), 0, never);
        QVERIFY(!backup.isEmpty());
        app.db->execute(QStringLiteral("INSERT INTO buying ([ID]) VALUES ('later')"));
        if (problem == u"damaged") {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(file.size() / 2);
            file.write(QByteArray(64, 'x'));
        }
        if (problem == u"password") {
            Database::OpenOptions options;
            options.password = Password;
            Database::open(backup, options)->execute(QStringLiteral("PRAGMA rekey = 'another'"));
        }
        const QByteArray before = fileBytes(app.folder.databasePath());
        app.platform->setNextAnswer(problem == u"no" ? MsgAnswer::No : MsgAnswer::Yes);

        restoreFromMenu(app, 0);

        const QStringList texts = app.platform->messageTexts();
        QCOMPARE(texts.size(), says.isEmpty() ? 1 : 2);
        if (!says.isEmpty()) {
            QVERIFY2(texts[1].contains(says) && texts[1].contains(QStringLiteral("has not been changed")),
                     qPrintable(texts[1]));
        }
        QCOMPARE(fileBytes(app.folder.databasePath()), before);
        QCOMPARE(app.count(QStringLiteral("buying")), 2001);
        QCOMPARE(backupsOf(app.folder).size(), 2);
    }

    // The number kept is a preference; the next backup prunes to it.
    void keepCountIsAPreference()
    {
        RunningApp app;
        QVERIFY(app.window);
        app.action(QStringLiteral("mnuEditPref"))->trigger();
        PreferencesDialog *dialog = PreferencesDialog::openInstance();
        QVERIFY(dialog);
        auto *count = dialog->findChild<QSpinBox *>(QStringLiteral("backupCountSB"));
        QVERIFY(count);
        QCOMPARE(count->value(), BackupStore::DefaultKeep);
        count->setValue(2);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        dialog->close();
        QCOMPARE(BackupStore::keepCount(), 2);

        std::atomic_bool never{false};
        BackupJob::wait();
        BackupStore store(app.folder.databasePath());
        for (int i = 0; i < 3; ++i) {
            app.db->execute(QStringLiteral("INSERT INTO buying ([ID]) VALUES ('B%1')").arg(i));
            store.take(Password, QDateTime::currentDateTime().addSecs(i + 1), BackupStore::keepCount(), never);
        }
        QCOMPARE(store.list().size(), 2);
    }
};

QTEST_MAIN(BackupsTest)
#include "tst_backups.moc"
