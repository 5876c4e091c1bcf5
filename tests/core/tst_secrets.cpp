// The database password and the files around it: every folder gets a
// password of its own, a folder still keyed with the former template
// password is moved off it (also when the move is killed half-way), no
// database is ever made or opened without a password, the files holding
// the password or the data are owner-only, and no write into the
// application folder goes through a symbolic link planted there.
#include "backup/TableExport.h"
#include "core/backup/BackupStore.h"
#include "core/db/Database.h"
#include "core/db/DatabaseBackup.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"
#include "core/settings/DatabaseKey.h"
#include "core/settings/UserFolder.h"
#include "reports/ReportPdfFile.h"
#include "studio/ListingPreview.h"
#include "studio/SellForm.h"
#include "studio/ThemeImages.h"
#include "support/ErrorCodeOf.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <sys/stat.h>

using namespace gavelry;
using namespace gavelry::test;

namespace {

const QString Settings = QStringLiteral("Gavelry.ini");
const QString DatabaseName = QStringLiteral("Biddery.mdb");

// The permission bits of the file itself (a link is not followed).
int modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool isLink(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool opensWith(const QString &database, const QString &password)
{
    Database::OpenOptions options;
    options.password = password;
    return errorCodeOf([&] { Database::open(database, options); }) == 0;
}

// A file umask for the life of the object: the modes checked are the ones
// the program sets, not the ones a strict umask would give anyway.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }

private:
    mode_t m_before;
};

// An application folder as the build laid it out before this release,
// keyed with the template password that every such folder shared, with
// `rows` auctions. Made once per test process and size, copied per case.
QString templateKeyedFolder(int rows)
{
    static QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("app%1").arg(rows));
    if (!QFileInfo::exists(folder)) {
        const QString former = DatabaseKey::formerTemplatePassword();
        QDir().mkpath(folder);
        writeFile(QDir(folder).filePath(Settings), "[Database]\nPassword=" + former.toUtf8() + "\n");
        const QString database = QDir(folder).filePath(DatabaseName);
        DeliveredDatabase::create(database, former);
        Database::OpenOptions options;
        options.password = former;
        addBuyingRows(*Database::open(database, options), rows);
    }
    return folder;
}

void copyFolder(const QString &from, const QString &to)
{
    QVERIFY(QDir().mkpath(to));
    for (const QString &name : {Settings, DatabaseName})
        QVERIFY(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

QByteArray digestOf(const QString &database, const QString &password)
{
    return tableDigest(database, QStringLiteral("buying"), password);
}

// The change of password as a start makes it, in a process of its own that
// kills itself with SIGKILL when it reaches `step` ("none": never)
// (tst_secrets --change-key-child FOLDER STEP).
int changeKeyChild(const QString &folder, const QString &step)
{
    const QHash<QString, DatabaseKey::Step> steps{{QStringLiteral("pending"), DatabaseKey::Step::PendingStored},
                                                  {QStringLiteral("rekeyed"), DatabaseKey::Step::Rekeyed},
                                                  {QStringLiteral("settled"), DatabaseKey::Step::Settled}};
    if (steps.contains(step)) {
        DatabaseKey::setStepObserver([stop = steps.value(step)](DatabaseKey::Step reached) {
            if (reached == stop)
                ::raise(SIGKILL);
        });
    }
    DatabaseKey::open(folder, QDir(folder).filePath(DatabaseName), {});
    return 0;
}

} // namespace

class SecretsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        AppContext::instance().reset();
        AppContext::setAppFolder(QString());
    }

    // ---- a password of its own for every folder -----------------------

    void templateHoldsNoPassword()
    {
        const QString data = qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/data");
        QCOMPARE(errorCodeOf([&] { DeploymentSettings::databasePassword(data); }), ErrorCode::InvalidPropertyValue);
        QVERIFY(!fileBytes(data + u'/' + Settings).isEmpty());
        QVERIFY(!fileBytes(data + u'/' + Settings).contains(DatabaseKey::formerTemplatePassword().toUtf8()));
    }

    // Each way a folder is laid out gives it a password of its own, in
    // settings only its owner can read, and a database encrypted with it;
    // the folder, the settings and the database are owner-only.
    void newFolderGetsItsOwnPassword_data()
    {
        QTest::addColumn<bool>("setupTool");
        QTest::newRow("gavelry-setup") << true;
        QTest::newRow("per-user folder") << false;
    }

    void newFolderGetsItsOwnPassword()
    {
        QFETCH(bool, setupTool);
        const Umask umask(022);
        QTemporaryDir dir;
        const QString data = qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/data");
        QStringList passwords;
        for (const QString &name : {QStringLiteral("one"), QStringLiteral("two")}) {
            const QString folder = dir.filePath(name);
            if (setupTool) {
                QProcess setup;
                setup.start(QStringLiteral(GAVELRY_SETUP_EXE), {folder, data + u'/' + Settings});
                QVERIFY(setup.waitForFinished(30000));
                QVERIFY2(setup.exitCode() == 0, setup.readAllStandardError().constData());
            } else {
                UserFolder::layOut(folder, data);
            }
            const QString password = DeploymentSettings::databasePassword(folder);
            QCOMPARE(password.size(), 24);
            QVERIFY(password != DatabaseKey::formerTemplatePassword());
            QVERIFY(opensWith(QDir(folder).filePath(DatabaseName), password));
            QCOMPARE(modeOf(folder), 0700);
            QCOMPARE(modeOf(QDir(folder).filePath(Settings)), 0600);
            QCOMPARE(modeOf(QDir(folder).filePath(DatabaseName)), 0600);
            passwords << password;
        }
        QVERIFY(passwords.first() != passwords.last());
    }

    // ---- the move off the former template password ----------------------

    // A folder keyed with the former template password is moved to a
    // generated one with no row lost, and a kill at any point of the move
    // leaves settings whose passwords open the file; the next start then
    // finishes the move.
    // The whole move, and a kill while rekeying, on 100,000 auctions; the
    // kills between the steps on a smaller file.
    void folderKeyedWithTemplatePasswordIsMoved_data()
    {
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<int>("rows");
        QTest::newRow("not stopped") << "none" << 100000;
        QTest::newRow("killed: new password stored") << "pending" << 5000;
        QTest::newRow("killed: rekeying") << "rekeying" << 100000;
        QTest::newRow("killed: rekeyed") << "rekeyed" << 5000;
        QTest::newRow("killed: settings settled") << "settled" << 5000;
    }

    void folderKeyedWithTemplatePasswordIsMoved()
    {
        QFETCH(QString, killAt);
        QFETCH(int, rows);
        const QString former = DatabaseKey::formerTemplatePassword();
        const QString original = templateKeyedFolder(rows);
        const QByteArray before = digestOf(QDir(original).filePath(DatabaseName), former);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("app"));
        copyFolder(original, folder);
        const QString database = QDir(folder).filePath(DatabaseName);
        // As the build left it: readable by everyone.
        QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                    | QFile::ReadOther));
        const QString journal = database + QStringLiteral("-journal");

        QElapsedTimer took;
        took.start();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--change-key-child"), folder, killAt == u"rekeying" ? QStringLiteral("none") : killAt});
        QVERIFY(child.waitForStarted());
        if (killAt == u"rekeying") {
            // Half the file rewritten under the new key: the journal holds
            // the old pages.
            const qint64 half = QFileInfo(database).size() / 2;
            while (QFileInfo(journal).size() < half && child.state() == QProcess::Running && took.elapsed() < 30000)
                QThread::usleep(200);
            QVERIFY2(child.state() == QProcess::Running, "the rekey ended before it could be killed");
            child.kill();
        }
        QVERIFY(child.waitForFinished(30000));
        qInfo("%s: %lld ms", qPrintable(killAt), took.elapsed());
        QCOMPARE(child.exitStatus(), killAt == u"none" ? QProcess::NormalExit : QProcess::CrashExit);

        // One of the stored passwords opens the file as it was left.
        const QStringList stored = DeploymentSettings::databasePasswords(folder);
        QString opening;
        for (const QString &password : stored) {
            if (opening.isEmpty() && opensWith(database, password))
                opening = password;
        }
        QVERIFY2(!opening.isEmpty(), qPrintable(stored.join(u' ')));
        QCOMPARE(integrityCheck(database, opening), QStringLiteral("ok"));

        // The next start finishes the move (or has nothing left to do).
        const DatabaseKey::Opened opened = DatabaseKey::open(folder, database, {});
        QCOMPARE(opened.movedOffTemplatePassword, killAt != u"none" && killAt != u"settled");
        opened.database->execute(QStringLiteral("SELECT 1"));
        const QStringList settled = DeploymentSettings::databasePasswords(folder);
        QCOMPARE(settled, QStringList{opened.password});
        QCOMPARE(opened.password.size(), 24);
        QVERIFY(!opensWith(database, former));
        QCOMPARE(modeOf(QDir(folder).filePath(Settings)), 0600);
        QCOMPARE(modeOf(database), 0600);
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(digestOf(database, opened.password), before);
        qInfo("%s, checked: %lld ms", qPrintable(killAt), took.elapsed());
    }

    // A backup taken before the move still restores: its copy gets the
    // folder's new password.
    void backupFromBeforeTheMoveRestores()
    {
        const QString former = DatabaseKey::formerTemplatePassword();
        QTemporaryDir dir;
        const QString folder = dir.path();
        const QString database = QDir(folder).filePath(DatabaseName);
        writeFile(QDir(folder).filePath(Settings), "[Database]\nPassword=" + former.toUtf8() + "\n");
        DeliveredDatabase::create(database, former);
        const std::atomic_bool noCancel{false};
        const QString backup = BackupStore(database).take(former, QDateTime(QDate(2026, 12, 15), QTime(9, 15)), 10, noCancel);
        // As earlier releases left backups: readable by everyone.
        QVERIFY(QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const DatabaseKey::Opened opened = DatabaseKey::open(folder, database, {});
        QVERIFY(opened.movedOffTemplatePassword);
        QCOMPARE(modeOf(backup), 0600);

        const QString staged = DatabaseBackup::stageRestore(database, backup, opened.password, noCancel);

        QVERIFY(opensWith(staged, opened.password));
        QVERIFY(!opensWith(staged, former));
    }

    // The rest of Gavelry.ini is kept as it was when the passwords change.
    void settingsKeepTheirOtherLines()
    {
        const QByteArray before("; mine\n[Database]\n; the key\nPassword=old\n\n[Listing]\nProductPage=x\n");
        QCOMPARE(DeploymentSettings::withDatabasePasswords(before, QStringLiteral("old"), QStringLiteral("new")),
                 QByteArray("; mine\n[Database]\n; the key\nPassword=old\nPendingPassword=new\n\n[Listing]\nProductPage=x\n"));
        QCOMPARE(DeploymentSettings::withDatabasePasswords(
                     DeploymentSettings::withDatabasePasswords(before, QStringLiteral("old"), QStringLiteral("new")),
                     QStringLiteral("new")),
                 QByteArray("; mine\n[Database]\n; the key\nPassword=new\n\n[Listing]\nProductPage=x\n"));
        QCOMPARE(DeploymentSettings::withDatabasePasswords("[Listing]\nProductPage=x\n", QStringLiteral("p")),
                 QByteArray("[Listing]\nProductPage=x\n[Database]\nPassword=p\n"));
    }

    // ---- never a database without a password -------------------------

    void noPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("code");
        QTest::newRow("open a plain file without a password") << "open plain" << ErrorCode::NotADatabase;
        QTest::newRow("make a database without a password") << "create" << ErrorCode::NotADatabase;
        QTest::newRow("lay out with settings without a password") << "no line" << ErrorCode::InvalidPropertyValue;
        QTest::newRow("lay out with an empty password") << "empty" << ErrorCode::InvalidPropertyValue;
    }

    void noPasswordIsRefused()
    {
        QFETCH(QString, what);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString database = dir.filePath(DatabaseName);
        QString description;
        const int raised = errorCodeOf([&] {
            try {
                if (what == u"open plain") {
                    QProcess python;
                    python.start(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                                 "c.execute('CREATE TABLE userinfo (x)'); c.commit()"),
                                  database});
                    QVERIFY(python.waitForFinished(20000) && python.exitCode() == 0);
                    Database::open(database, {});
                } else if (what == u"create") {
                    Database::create(database, QString());
                } else {
                    const QString shared = dir.filePath(QStringLiteral("shared"));
                    QVERIFY(QDir().mkpath(shared));
                    writeFile(dir.filePath(Settings), what == u"empty" ? "[Database]\nPassword=\n" : "[Database]\n");
                    writeFile(shared + u'/' + Settings, "[Database]\nPassword=\n");
                    UserFolder::layOut(dir.path(), shared);
                }
            } catch (const RuntimeError &error) {
                description = error.description;
                throw;
            }
        });
        QCOMPARE(raised, code);
        if (what == u"open plain")
            return;
        QVERIFY(!QFileInfo::exists(database));
        if (code == ErrorCode::InvalidPropertyValue)
            QVERIFY2(description.contains(dir.filePath(Settings)), qPrintable(description));
    }

    // ---- owner-only files ---------------------------------------------

    // The database's journal and every backup with its facts file are
    // owner-only, whatever the umask, and so is the backups folder.
    void dataFilesAreOwnerOnly()
    {
        const Umask umask(022);
        TestAppFolder folder;
        QVERIFY(QFile::setPermissions(folder.databasePath(), QFile::ReadOwner | QFile::WriteOwner));
        {
            auto db = folder.openSecondConnection();
            db->execute(QStringLiteral("BEGIN"));
            db->execute(QStringLiteral("INSERT INTO Contacts ([Name]) VALUES ('Pat')"));
            QCOMPARE(modeOf(folder.databasePath() + QStringLiteral("-journal")), 0600);
            db->execute(QStringLiteral("COMMIT"));
        }
        BackupStore store(folder.databasePath());
        const std::atomic_bool noCancel{false};
        const QString backup = store.take(QString::fromLatin1(TestAppFolder::Password),
                                          QDateTime(QDate(2026, 12, 15), QTime(9, 15)), 10, noCancel);
        QCOMPARE(modeOf(store.folder()), 0700);
        QCOMPARE(modeOf(backup), 0600);
        QCOMPARE(modeOf(QFileInfo(backup).dir().filePath(QFileInfo(backup).completeBaseName() + QStringLiteral(".ini"))),
                 0600);
        QCOMPARE(store.list().size(), 1);
        QCOMPARE(store.list().first().sequence, 1);
    }

    // ---- no write through a planted link --------------------------------

    // A symbolic link planted where a writer puts its file: the file
    // outside is left exactly as it was (bytes and mode), and the name in
    // the folder becomes a file of its own.
    void writesNeverFollowALink_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("name");
        const QString backupName = QStringLiteral("backups/Biddery-2026-12-15_091500");
        QTest::newRow("writeWholeFile") << "whole" << "notes.txt";
        QTest::newRow("theme picture") << "picture" << "theme/images/top.gif";
        QTest::newRow("listing page") << "listing" << "44321jjKD.htm";
        QTest::newRow("sell form") << "sellform" << "44321jdssjKD.htm";
        QTest::newRow("table export") << "export" << "Contacts.csv";
        QTest::newRow("report as PDF") << "pdf" << "report.pdf";
        QTest::newRow("settings") << "settings" << "Gavelry.ini";
        QTest::newRow("copy of a backup to restore") << "restore" << "Biddery.mdb.restoring";
        QTest::newRow("backup facts") << "backup" << QString(backupName + QStringLiteral(".ini"));
    }

    void writesNeverFollowALink()
    {
        QFETCH(QString, writer);
        QFETCH(QString, name);
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        QTemporaryDir outside;
        const QString victim = outside.filePath(QStringLiteral("victim"));
        const QByteArray victimBytes("someone else's file\n");
        writeFile(victim, victimBytes);
        QVERIFY(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        const QString target = folder.file(name);
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        QFile::remove(target);
        QVERIFY(QFile::link(victim, target));
        const QByteArray victimBefore = fileBytes(victim);
        const int victimMode = modeOf(victim);
        QVERIFY(isLink(target));

        if (writer == u"whole") {
            writeWholeFile(target, "mine\n");
        } else if (writer == u"picture") {
            const QString picture = outside.filePath(QStringLiteral("top.gif"));
            writeFile(picture, "GIF89a");
            ThemeImages::copyIn(picture);
        } else if (writer == u"listing") {
            writePreviewFile(previewFilePath(), QStringLiteral("<html></html>"));
        } else if (writer == u"sellform") {
            writeSellFormFile(sellFormFilePath(), QStringLiteral("<form></form>"), QStringLiteral("UTF-8"));
        } else if (writer == u"export") {
            TableExport exported(db, QStringLiteral("Contacts"), target);
            while (!exported.writeMore(100)) {
            }
        } else if (writer == u"pdf") {
            ReportDefinition definition;
            definition.title = QStringLiteral("Contacts");
            ReportPdfFile pdf(target, definition);
            pdf.begin().drawText(100, 100, QStringLiteral("Contacts"));
            pdf.finish();
            pdf.finishOffThread()();
        } else if (writer == u"settings") {
            DeploymentSettings::storeDatabasePasswords(folder.path(), QString::fromLatin1(TestAppFolder::Password));
        } else if (writer == u"restore") {
            const std::atomic_bool noCancel{false};
            const QString backup = BackupStore(folder.databasePath())
                                       .take(QString::fromLatin1(TestAppFolder::Password),
                                             QDateTime(QDate(2026, 12, 15), QTime(9, 15)), 10, noCancel);
            DatabaseBackup::stageRestore(folder.databasePath(), backup, QString::fromLatin1(TestAppFolder::Password),
                                         noCancel);
        } else if (writer == u"backup") {
            const std::atomic_bool noCancel{false};
            BackupStore(folder.databasePath())
                .take(QString::fromLatin1(TestAppFolder::Password), QDateTime(QDate(2026, 12, 15), QTime(9, 15)), 10,
                      noCancel);
        }

        QCOMPARE(fileBytes(victim), victimBefore);
        QCOMPARE(modeOf(victim), victimMode);
        QVERIFY(!isLink(target));
        QVERIFY(QFileInfo(target).isFile());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--change-key-child") == 0) {
        QCoreApplication app(argc, argv);
        return changeKeyChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    SecretsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secrets.moc"
