// Backups of the encrypted database: a consistent, verified copy that opens
// with the same password, kept only while it differs from the newest one,
// pruned to the number kept; refused at restore when damaged or made with
// another password; put in the open database's place in one rename, also
// over a damaged file, and never half-way when the restore is killed.

#include "support/ErrorCodeOf.h"
#include "support/FileSizeLimit.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"
#include "support/WriteProtect.h"

#include "core/backup/BackupStore.h"
#include "core/backup/RestoreJob.h"
#include "core/db/Database.h"
#include "core/db/DatabaseBackup.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>


using namespace gavelry;
using test::fileBytes;
using test::errorCodeOf;
using test::TestAppFolder;

namespace {

const QString Password = QString::fromLatin1(TestAppFolder::Password);
const std::atomic_bool NoCancel{false};

QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 12, 15), QTime(9, minute, 0));
}

void addBuying(Database &db, const QString &id)
{
    db.execute(QStringLiteral("INSERT INTO buying ([ID], [Item]) VALUES (:id, 'Tin robot')"),
               {{QStringLiteral("id"), Value(id)}});
}

// Enough rows for the file to have many pages, in one commit.
void addBuyingRows(Database &db, int rows)
{
    db.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < rows; ++i)
        addBuying(db, QStringLiteral("B%1").arg(i));
    db.execute(QStringLiteral("COMMIT"));
}

qint64 count(Database &db, const QString &table)
{
    return db.openRecordSet(QStringLiteral("SELECT count(*) FROM ") + table, RecordSetType::Snapshot)
        ->field(0)
        .toInt64();
}

qint64 countIn(const QString &file, const QString &table)
{
    Database::OpenOptions options;
    options.readOnly = true;
    options.password = Password;
    return count(*Database::open(file, options), table);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Flips bytes in the middle of the file: a page other than the first.
void damage(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.seek(file.size() / 2);
    file.write(QByteArray(64, '\x5a'));
}

} // namespace

class BackupStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A backup of a file with rows: encrypted as the file is, opening with
    // the same password, the same rows, its facts recorded, nothing partial
    // left; taken while another connection holds uncommitted rows, which it
    // does not contain.
    void backupIsAVerifiedCopy()
    {
        TestAppFolder folder;
        auto db = folder.openSecondConnection();
        addBuyingRows(*db, 300);
        db->execute(QStringLiteral("INSERT INTO Contacts ([Name]) VALUES ('Ann')"));
        db->execute(QStringLiteral("BEGIN"));
        addBuying(*db, QStringLiteral("uncommitted"));

        BackupStore store(folder.databasePath());
        const QString backup = store.take(Password, at(0), 10, NoCancel);
        db->execute(QStringLiteral("COMMIT"));

        QCOMPARE(QFileInfo(backup).fileName(), QStringLiteral("Biddery-2026-12-15_090000.mdb"));
        QCOMPARE(filesIn(store.folder()),
                 QStringList({QStringLiteral("Biddery-2026-12-15_090000.ini"), QStringLiteral("Biddery-2026-12-15_090000.mdb")}));
        QFile raw(backup);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.read(16).startsWith("SQLite format 3"));
        QCOMPARE(countIn(backup, QStringLiteral("buying")), 300);
        QCOMPARE(countIn(backup, QStringLiteral("Contacts")), 1);

        const QList<BackupEntry> entries = store.list();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].taken, at(0));
        QCOMPARE(entries[0].rows.value(QStringLiteral("buying")), 300);
        QCOMPARE(entries[0].rows.value(QStringLiteral("selling")), 0);
        QCOMPARE(entries[0].rows.value(QStringLiteral("Contacts")), 1);
        QCOMPARE(entries[0].bytes, QFileInfo(backup).size());
    }

    // A file unchanged since the newest backup is not copied again, so the
    // kept backups stay distinct states; any write makes the next one.
    void unchangedFileIsNotCopiedAgain()
    {
        TestAppFolder folder;
        BackupStore store(folder.databasePath());
        QVERIFY(!store.take(Password, at(0), 10, NoCancel).isEmpty());
        QVERIFY(store.take(Password, at(1), 10, NoCancel).isEmpty());
        addBuying(*folder.openSecondConnection(), QStringLiteral("B1"));
        QVERIFY(!store.take(Password, at(2), 10, NoCancel).isEmpty());
        QCOMPARE(store.list().size(), 2);
    }

    // The newest `keep` stay; older ones go with their facts files, and so
    // does a partial copy a crash left behind. Two backups in one second
    // keep their order.
    void pruneKeepsTheNewest()
    {
        TestAppFolder folder;
        auto db = folder.openSecondConnection();
        BackupStore store(folder.databasePath());
        QVERIFY(QDir().mkpath(store.folder()));
        QFile leftover(QDir(store.folder()).filePath(QStringLiteral("Biddery-2026-12-14_080000.mdb.part")));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        for (int i = 0; i < 6; ++i) {
            addBuying(*db, QStringLiteral("B%1").arg(i));
            QVERIFY(!store.take(Password, at(i < 5 ? i : 4), 4, NoCancel).isEmpty());
        }

        const QList<BackupEntry> entries = store.list();
        QCOMPARE(entries.size(), 4);
        QList<qint64> rows;
        for (const BackupEntry &entry : entries)
            rows << entry.rows.value(QStringLiteral("buying"));
        QCOMPARE(rows, QList<qint64>({6, 5, 4, 3}));
        QCOMPARE(QFileInfo(entries[0].file).fileName(), QStringLiteral("Biddery-2026-12-15_090400-2.mdb"));
        QCOMPARE(filesIn(store.folder()).size(), 8);
    }

    // The program saves while the copy runs: the save goes through at once
    // (the copy holds the file only for a moment at a time), and the copy
    // that comes out is one verified state of the file: the one after the
    // save, since the copy starts again once another connection commits.
    void saveWhileCopying_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::newRow("new row through a record set") << true;
        QTest::newRow("row edited through a record set") << false;
    }

    void saveWhileCopying()
    {
        QFETCH(bool, newRow);
        TestAppFolder folder;
        auto live = folder.openAsApplication();
        addBuyingRows(*live, 20000);
        QVERIFY2(QFileInfo(folder.databasePath()).size() > 2 << 20, "the copy must take more than one step");
        BackupStore store(folder.databasePath());

        // The copy waits after its first step until the save has been made.
        std::atomic_bool copying{false};
        std::atomic_bool saved{false};
        QString backup;
        RuntimeError failure;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            try {
                backup = store.take(Password, at(0), 10, NoCancel, [&](qint64 done, qint64 total) {
                    if (done == total || copying.exchange(true))
                        return;
                    const QDeadlineTimer deadline(10000);
                    while (!saved && !deadline.hasExpired())
                        QThread::msleep(1);
                });
            } catch (const RuntimeError &e) {
                failure = e;
            }
        }));
        worker->start();
        const QDeadlineTimer started(10000);
        while (!copying && !started.hasExpired())
            QThread::msleep(1);
        QVERIFY(copying);

        QElapsedTimer saving;
        saving.start();
        const int code = errorCodeOf([&] {
            const auto rs = live->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
            if (newRow) {
                rs->addNew();
                rs->setField(QStringLiteral("ID"), Value(QStringLiteral("saved")));
            } else {
                rs->edit();
            }
            rs->setField(QStringLiteral("Item"), Value(QStringLiteral("Tin car")));
            rs->update();
        });
        const qint64 savingMs = saving.elapsed();
        saved = true;
        worker->wait();

        QCOMPARE(code, 0);
        QVERIFY2(savingMs < 500, qPrintable(QStringLiteral("the save took %1 ms").arg(savingMs)));
        QCOMPARE(failure.code, 0);
        QCOMPARE(countIn(backup, QStringLiteral("buying")), newRow ? 20001 : 20000);
        Database::OpenOptions options;
        options.readOnly = true;
        options.password = Password;
        QCOMPARE(count(*Database::open(backup, options), QStringLiteral("buying WHERE [Item] = 'Tin car'")), 1);
        // Its facts are those of the state it holds: the file is unchanged since.
        QVERIFY(store.take(Password, at(1), 10, NoCancel).isEmpty());
    }

    // The order backups were taken in, whatever the clock said: a copy
    // taken after the clock ran ahead, or in the repeated hour of the change
    // to winter time, is still the newest. It is kept, and it is what the
    // next start compares the file with. Backups from before the numbering
    // rank below the numbered ones, among themselves by their time.
    void orderIsTheOrderTaken_data()
    {
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<int>("unnumbered"); // the first n facts files lose their number
        QTest::addColumn<int>("keep");
        QTest::addColumn<QList<qint64>>("rows"); // of the backups kept, newest first

        const QDate day(2026, 12, 15);
        const auto time = [](const QDate &date, int hour, int minute) { return QDateTime(date, QTime(hour, minute)); };
        QTest::newRow("clock ahead, then right again")
            << QList<QDateTime>{time(day, 10, 0), time(day, 11, 1), time(day, 9, 2)} << 0 << 2
            << QList<qint64>{3, 2};
        const QDate winterTime(2026, 11, 1); // 1:00 to 1:59 twice in New York
        QTest::newRow("the repeated hour")
            << QList<QDateTime>{time(winterTime, 1, 50), time(winterTime, 1, 10)} << 0 << 1 << QList<qint64>{2};
        QTest::newRow("clock set back to the same second")
            << QList<QDateTime>{time(day, 9, 0), time(day, 9, 0), time(day, 9, 0)} << 0 << 3
            << QList<qint64>{3, 2, 1};
        QTest::newRow("after backups from before the numbering")
            << QList<QDateTime>{time(day, 9, 5), time(day, 9, 0), time(day, 8, 0)} << 2 << 2
            << QList<qint64>{3, 1};
    }

    void orderIsTheOrderTaken()
    {
        QFETCH(QList<QDateTime>, times);
        QFETCH(int, unnumbered);
        QFETCH(int, keep);
        QFETCH(QList<qint64>, rows);
        TestAppFolder folder;
        auto db = folder.openSecondConnection();
        BackupStore store(folder.databasePath());

        QString last;
        for (int i = 0; i < times.size(); ++i) {
            addBuying(*db, QStringLiteral("B%1").arg(i));
            last = store.take(Password, times[i], keep, NoCancel);
            QVERIFY2(QFileInfo::exists(last), qPrintable(last));
            if (i < unnumbered) {
                QSettings facts(QFileInfo(last).path() + u'/' + QFileInfo(last).completeBaseName() + QStringLiteral(".ini"),
                                QSettings::IniFormat);
                QVERIFY(facts.contains(QStringLiteral("sequence")));
                facts.remove(QStringLiteral("sequence"));
            }
        }

        const QList<BackupEntry> entries = store.list();
        QList<qint64> kept;
        QStringList names;
        for (const BackupEntry &entry : entries) {
            kept << entry.rows.value(QStringLiteral("buying"));
            names << QFileInfo(entry.file).fileName();
        }
        QCOMPARE(kept, rows);
        QCOMPARE(entries[0].file, last);
        QCOMPARE(names.removeDuplicates(), 0);
        QVERIFY(store.take(Password, times.last().addSecs(1), keep, NoCancel).isEmpty());
    }

    // A backups folder that cannot be written, or a disk that fills up:
    // one error naming the place, the database untouched, nothing partial.
    void unwritableFolderFailsCleanly_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("write-protected folder") << false;
        QTest::newRow("disk full") << true;
    }

    void unwritableFolderFailsCleanly()
    {
        QFETCH(bool, fullDisk);
        TestAppFolder folder;
        addBuying(*folder.openSecondConnection(), QStringLiteral("B1"));
        BackupStore store(folder.databasePath());
        QVERIFY(QDir().mkpath(store.folder()));
        const QByteArray before = fileBytes(folder.databasePath());

        RuntimeError error;
        {
            std::unique_ptr<test::WriteProtect> protect;
            std::unique_ptr<test::FileSizeLimit> limit;
            if (fullDisk)
                limit = std::make_unique<test::FileSizeLimit>(8192);
            else
                protect = std::make_unique<test::WriteProtect>(store.folder());
            try {
                store.take(Password, at(0), 10, NoCancel);
            } catch (const RuntimeError &e) {
                error = e;
            }
        }

        QCOMPARE(error.code, ErrorCode::PathFileAccess);
        QVERIFY2(error.description.contains(store.folder()), qPrintable(error.description));
        QCOMPARE(filesIn(store.folder()), QStringList());
        QCOMPARE(fileBytes(folder.databasePath()), before);
    }

    // A cancelled backup leaves nothing behind.
    void cancelLeavesNothing()
    {
        TestAppFolder folder;
        BackupStore store(folder.databasePath());
        const std::atomic_bool cancel{true};
        QCOMPARE(errorCodeOf([&] { store.take(Password, at(0), 10, cancel); }), ErrorCode::PathFileAccess);
        QCOMPARE(filesIn(store.folder()), QStringList());
    }

    // What a restore refuses before it touches anything.
    void verifyRefuses_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("code");
        QTest::newRow("damaged page") << "damaged" << ErrorCode::DatabaseDamaged;
        QTest::newRow("truncated") << "truncated" << ErrorCode::DatabaseDamaged;
        QTest::newRow("another password") << "password" << ErrorCode::NotADatabase;
        QTest::newRow("not a database") << "text" << ErrorCode::NotADatabase;
    }

    void verifyRefuses()
    {
        QFETCH(QString, problem);
        QFETCH(int, code);
        TestAppFolder folder;
        auto db = folder.openSecondConnection();
        addBuyingRows(*db, 2000);
        db.reset();
        BackupStore store(folder.databasePath());
        const QString backup = store.take(Password, at(0), 10, NoCancel);
        if (problem == u"damaged")
            damage(backup);
        if (problem == u"truncated")
            QVERIFY(QFile::resize(backup, QFileInfo(backup).size() / 2));
        if (problem == u"password") {
            auto other = Database::open(backup, {false, false, Password});
            other->execute(QStringLiteral("PRAGMA rekey = 'another'"));
        }
        if (problem == u"text") {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        }

        QCOMPARE(errorCodeOf([&] { DatabaseBackup::verify(backup, Password, BackupStore::countedTables()); }), code);
    }

    // The restore replaces the open connection's file in one go: rows
    // added since are gone, rows deleted since are back, another connection
    // sees the same, and a record set opened before reads the restored rows
    // once it is requeried.
    void restoreReplacesTheOpenDatabase()
    {
        TestAppFolder folder;
        auto live = folder.openAsApplication();
        addBuyingRows(*live, 500);
        BackupStore store(folder.databasePath());
        const QString backup = store.take(Password, at(0), 10, NoCancel);
        live->execute(QStringLiteral("DELETE FROM buying WHERE [ID] < 'B3'"));
        addBuying(*live, QStringLiteral("later"));
        const auto list = live->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        QVERIFY(list->recordCount() < 500);

        const QString staged = DatabaseBackup::stageRestore(folder.databasePath(), backup, Password, NoCancel);
        DatabaseBackup::replaceWithStaged(*live, staged, Password);

        QCOMPARE(count(*live, QStringLiteral("buying")), 500);
        QCOMPARE(live->openRecordSet(QStringLiteral("SELECT count(*) FROM buying WHERE [ID] = 'later'"))->field(0).toInt64(),
                 0);
        QCOMPARE(count(*folder.openSecondConnection(), QStringLiteral("buying")), 500);
        list->requery();
        list->moveLast();
        QCOMPARE(list->recordCount(), 500);
        QVERIFY(!QFile::exists(staged));
    }

    // A file too damaged to make a backup of is kept as it is, marked
    // damaged and left out of the list; a sound one gives a backup.
    void keepBeforeRestore_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound") << false;
        QTest::newRow("damaged") << true;
    }

    void keepBeforeRestore()
    {
        QFETCH(bool, damaged);
        TestAppFolder folder;
        addBuyingRows(*folder.openSecondConnection(), 2000);
        if (damaged)
            test::zeroMiddle(folder.databasePath());
        const QByteArray bytes = fileBytes(folder.databasePath());
        BackupStore store(folder.databasePath());

        const BackupStore::KeptCopy kept = store.keepBeforeRestore(Password, at(0), NoCancel);

        QCOMPARE(kept.damaged, damaged);
        QCOMPARE(QFileInfo(kept.file).fileName().startsWith(QStringLiteral("Damaged-Biddery-")), damaged);
        QCOMPARE(fileBytes(kept.file), bytes);
        QCOMPARE(store.list().size(), damaged ? 0 : 1);
        store.prune(1);
        QVERIFY(QFile::exists(kept.file));
    }

    // A restore killed at any moment leaves the database whole, opening
    // with its password, and either as it was or as the backup: never a
    // mixture.
    void killedRestoreLeavesOneWholeFile_data()
    {
        QTest::addColumn<QString>("killWhen");
        QTest::newRow("copying the backup") << "copying";
        QTest::newRow("keeping the current file") << "keeping";
        QTest::newRow("the file replaced") << "replaced";
    }

    void killedRestoreLeavesOneWholeFile()
    {
        QFETCH(QString, killWhen);
        TestAppFolder folder;
        const QString database = folder.databasePath();
        test::addBuyingRows(*folder.openSecondConnection(), 30000);
        const QString backup = BackupStore(database).take(Password, at(0), 10, NoCancel);
        {
            auto db = folder.openSecondConnection();
            db->execute(QStringLiteral("UPDATE buying SET [Item] = 'Changed' WHERE rowid % 3 = 0"));
            addBuying(*db, QStringLiteral("later"));
        }
        const QByteArray oldRows = test::tableDigest(database, QStringLiteral("buying"));
        const QByteArray backupRows = test::tableDigest(backup, QStringLiteral("buying"));
        const QString backups = BackupStore(database).folder();
        const auto inode = [&database] {
            struct stat info {};
            return ::stat(QFile::encodeName(database).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        const auto originalFile = inode();
        const auto reached = [&]() -> bool {
            if (killWhen == u"copying")
                return QFileInfo(DatabaseBackup::restoreStagingFile(database)).size() > 0;
            if (killWhen == u"keeping") {
                const QFileInfoList parts = QDir(backups).entryInfoList({QStringLiteral("*.part")}, QDir::Files);
                return !parts.isEmpty() && parts.first().size() > 0;
            }
            return inode() != originalFile;
        };

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--restore-child"), database, backup});
        QVERIFY(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!reached() && child.state() == QProcess::Running && waited.elapsed() < 30000)
            QThread::usleep(200);
        const bool killedHalfWay = child.state() == QProcess::Running;
        child.kill();
        child.waitForFinished();
        qInfo("%s: reached after %lld ms, killed half-way: %d", qPrintable(killWhen), waited.elapsed(), killedHalfWay);
        if (killWhen != u"replaced")
            QVERIFY2(killedHalfWay, "the restore ended before it could be killed there");

        QCOMPARE(test::integrityCheck(database), QStringLiteral("ok"));
        const QByteArray rows = test::tableDigest(database, QStringLiteral("buying"));
        QVERIFY(rows == oldRows || rows == backupRows);
        QCOMPARE(rows, killWhen == u"replaced" ? backupRows : oldRows);
    }

    // A damaged backup fails the restore without changing the open file.
    void restoreOfADamagedBackupChangesNothing()
    {
        TestAppFolder folder;
        auto live = folder.openAsApplication();
        addBuyingRows(*live, 2000);
        BackupStore store(folder.databasePath());
        const QString backup = store.take(Password, at(0), 10, NoCancel);
        damage(backup);
        addBuying(*live, QStringLiteral("later"));
        const QByteArray before = fileBytes(folder.databasePath());

        QCOMPARE(errorCodeOf([&] { DatabaseBackup::stageRestore(folder.databasePath(), backup, Password, NoCancel); }),
                 ErrorCode::DatabaseDamaged);

        QCOMPARE(fileBytes(folder.databasePath()), before);
        QVERIFY(!QFile::exists(DatabaseBackup::restoreStagingFile(folder.databasePath())));
        QCOMPARE(count(*live, QStringLiteral("buying")), 2001);
    }
};

// The restore as the program runs it, in a process of its own that the
// test kills half-way (tst_backupstore --restore-child DATABASE BACKUP).
int restoreChild(const QString &databaseFile, const QString &backup)
{
    Database::OpenOptions options;
    options.password = Password;
    RestoreJob job(Database::open(databaseFile, options), backup, Password, QDateTime::currentDateTime());
    QEventLoop loop;
    QObject::connect(&job, &RestoreJob::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.restored() ? 0 : 1;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--restore-child") == 0)
        return restoreChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    BackupStoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backupstore.moc"
