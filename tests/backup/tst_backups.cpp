// The backups as the user meets them: the one every start takes (before a
// schema upgrade writes, or in the background), a start that cannot make
// one, File > "Restore Backup..." and the number kept in the preferences.

#include "support/CommandsFixture.h"
#include "support/TestData.h"
#include "support/WriteProtect.h"

#include "backup/RestoreBackupWindow.h"
#include "core/backup/BackupJob.h"
#include "core/backup/BackupStore.h"
#include "core/db/RecordSetModel.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/schema/SchemaUpgrade.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/PreferencesDialog.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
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
    // It shows while the restore runs, a while on a busy machine.
    app.unexpected.allow(QStringLiteral("dlgRestoreProgress"));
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

// The restore's progress window while it shows.
QProgressDialog *visibleProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *progress = qobject_cast<QProgressDialog *>(w); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// The message whose text contains `part`, or null.
const ScriptedPlatform::Message *messageWith(const ScriptedPlatform &platform, const QString &part)
{
    for (const ScriptedPlatform::Message &m : platform.messages)
        if (m.text.contains(part))
            return &m;
    return nullptr;
}

// A message the user can read at once: a few short lines, none of the
// integrity check's output.
bool isShort(const QString &text)
{
    return text.count(u'\n') <= 3 && text.size() < 400 && !text.contains(QStringLiteral("***"))
           && !text.contains(QStringLiteral("Page "));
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
    // password is refused with a message and the current file untouched;
    // so is a restore cancelled from its progress window.
    void restoreRefused_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("says");
        QTest::newRow("answered No") << "no" << "";
        QTest::newRow("damaged") << "damaged" << "is damaged and cannot be restored";
        QTest::newRow("another password") << "password" << "it was made with another password";
        QTest::newRow("cancelled") << "cancel" << "has not been restored";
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
        // Cancel, pressed as soon as the progress window shows.
        QTimer canceller;
        canceller.setInterval(2);
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (QProgressDialog *progress = visibleProgress())
                if (auto *cancel = progress->findChild<QPushButton *>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
        });
        if (problem == u"cancel")
            canceller.start();

        restoreFromMenu(app, 0);

        const QStringList texts = app.platform->messageTexts();
        QCOMPARE(texts.size(), says.isEmpty() ? 1 : 2);
        if (!says.isEmpty()) {
            QVERIFY2(texts[1].contains(says) && texts[1].contains(QStringLiteral("has not been changed")),
                     qPrintable(texts[1]));
            // The engine's words, an integrity check's among them, are
            // behind "Show Details...".
            QVERIFY2(isShort(texts[1]), qPrintable(texts[1]));
            QCOMPARE(app.platform->messages[1].details.isEmpty(), problem == u"cancel");
        }
        QCOMPARE(fileBytes(app.folder.databasePath()), before);
        QCOMPARE(app.count(QStringLiteral("buying")), 2001);
        QCOMPARE(backupsOf(app.folder).size(), 2);
    }

    // A restore of a large backup while the alarm timer runs at its real
    // period and the user scrolls a list: nothing reads the connection
    // while the file under it is replaced (the tick falls due during the
    // restore and is skipped, the list reads no rows), and the file ends up
    // whole and holding exactly the backup's rows.
    void restoreHoldsTheProgramStill()
    {
        RunningApp app(true);
        QVERIFY(app.window);
        QTimer *alarmTimer = app.window->timer1();
        QVERIFY(alarmTimer->isActive());
        // The start-up backup is of the file before these rows: one that
        // copied them too would leave this backup nothing to take.
        BackupJob::wait();
        test::addBuyingRows(*app.db, 100000);
        std::atomic_bool never{false};
        const QString backup = BackupStore(app.folder.databasePath()).take(Password, QDateTime::currentDateTime(), 0, never);
        QVERIFY(!backup.isEmpty());
        const QByteArray backupRows = test::tableDigest(backup, QStringLiteral("buying"));
        app.db->execute(QStringLiteral("UPDATE buying SET [Item] = 'Changed' WHERE rowid % 7 = 0"));
        app.window->requeryLists();
        auto *view = app.window->grid(2)->findChild<QTableView *>();
        QVERIFY(view);

        int ticksWhileRestoring = 0;
        connect(alarmTimer, &QTimer::timeout, this, [&] {
            if (visibleProgress())
                ++ticksWhileRestoring;
        });
        int scrollsWhileRestoring = 0;
        int cellsReadWhileRestoring = 0;
        QTimer scroller;
        scroller.setInterval(20);
        connect(&scroller, &QTimer::timeout, this, [&] {
            if (!visibleProgress())
                return;
            ++scrollsWhileRestoring;
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 5 * view->verticalScrollBar()->pageStep());
            view->viewport()->repaint();
            if (view->model()->index(view->rowAt(0), 0).data().isValid())
                ++cellsReadWhileRestoring;
        });
        scroller.start();

        // Started a moment before the next tick, which then falls due while
        // the restore runs.
        QElapsedTimer aligning;
        aligning.start();
        while (alarmTimer->remainingTime() > 400 || alarmTimer->remainingTime() < 150) {
            QVERIFY(aligning.elapsed() < 12000);
            QTest::qWait(5);
        }
        // An auction whose warning the tick would show: a tick that read the
        // file during the restore would beep and open it.
        app.addBuying(QStringLiteral("ALARM"), test::closeIn(15), 15, true);
        app.platform->setNextAnswer(MsgAnswer::Yes);
        QElapsedTimer restoring;
        restoring.start();
        restoreFromMenu(app, 0);
        const qint64 restoreMs = restoring.elapsed();
        scroller.stop();

        qInfo("restore of 100,000 rows: %lld ms, %d ticks and %d scrolls while it ran", restoreMs,
              ticksWhileRestoring, scrollsWhileRestoring);
        QVERIFY(ticksWhileRestoring >= 1);
        QVERIFY(scrollsWhileRestoring >= 1);
        QCOMPARE(cellsReadWhileRestoring, 0);
        QCOMPARE(app.platform->beeps, 0);
        const QStringList texts = app.platform->messageTexts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[1].contains(QStringLiteral("has been restored")), qPrintable(texts[1]));
        QCOMPARE(test::integrityCheck(app.folder.databasePath()), QStringLiteral("ok"));
        QCOMPARE(test::tableDigest(app.folder.databasePath(), QStringLiteral("buying")), backupRows);
        // The list reads the restored rows again.
        QCOMPARE(listedRows(app), 100000);
        QCOMPARE(app.window->grid(2)->model()->index(0, 0).data().toString(), QStringLiteral("B0000000"));
    }

    // A damaged database is what a restore is for: it is kept aside as it
    // is (marked damaged, not offered as a backup), the user is told where,
    // and the backup is restored.
    void restoreOverADamagedDatabase()
    {
        RunningApp app;
        QVERIFY(app.window);
        BackupJob::wait(); // as above
        test::addBuyingRows(*app.db, 3000);
        std::atomic_bool never{false};
        const QString backup = BackupStore(app.folder.databasePath()).take(Password, QDateTime::currentDateTime(), 0, never);
        const QByteArray backupRows = test::tableDigest(backup, QStringLiteral("buying"));
        test::zeroMiddle(app.folder.databasePath());
        const QByteArray damagedBytes = fileBytes(app.folder.databasePath());
        app.platform->setNextAnswer(MsgAnswer::Yes);

        restoreFromMenu(app, 0);

        const QStringList texts = app.platform->messageTexts();
        QCOMPARE(texts.size(), 2);
        const QString told = texts[1];
        QVERIFY2(told.contains(QStringLiteral("has been restored")) && told.contains(QStringLiteral("damaged")), qPrintable(told));
        QVERIFY2(isShort(told), qPrintable(told));
        const QStringList damaged = QDir(BackupStore(app.folder.databasePath()).folder()).entryList({QStringLiteral("*amaged*")});
        QCOMPARE(damaged.size(), 1);
        const QString damagedCopy = QDir(BackupStore(app.folder.databasePath()).folder()).filePath(damaged[0]);
        QVERIFY2(told.contains(QDir::toNativeSeparators(damagedCopy)), qPrintable(told));
        QCOMPARE(fileBytes(damagedCopy), damagedBytes);
        for (const BackupEntry &entry : backupsOf(app.folder))
            QVERIFY2(!entry.file.contains(QStringLiteral("amaged")), qPrintable(entry.file));
        QCOMPARE(test::integrityCheck(app.folder.databasePath()), QStringLiteral("ok"));
        QCOMPARE(test::tableDigest(app.folder.databasePath(), QStringLiteral("buying")), backupRows);
        QCOMPARE(listedRows(app), 3000);
    }

    // A start on a damaged database: two lines that say so and point to
    // File > Restore Backup...; the check's output behind "Show Details...".
    void damagedDatabaseAtStartIsToldInBrief()
    {
        TestAppFolder folder;
        {
            auto db = folder.openSecondConnection();
            test::addBuyingRows(*db, 3000);
        }
        test::zeroMiddle(folder.databasePath());

        ManualStart start(folder);

        const ScriptedPlatform::Message *told = messageWith(*start.platform, QStringLiteral("is damaged"));
        QVERIFY2(told, qPrintable(start.platform->messageTexts().join(QStringLiteral("\n--\n"))));
        QVERIFY2(isShort(told->text), qPrintable(told->text));
        QVERIFY2(told->text.contains(QDir::toNativeSeparators(folder.databasePath())), qPrintable(told->text));
        QVERIFY2(told->text.contains(QStringLiteral("File > Restore Backup...")), qPrintable(told->text));
        QVERIFY2(told->details.contains(QStringLiteral("*** in database main ***")), qPrintable(told->details));
        QCOMPARE(told->icon, MsgIcon::Exclamation);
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
