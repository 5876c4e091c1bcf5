// Schema upgrades: an existing database brought up to the program's schema
// by numbered steps, each all or nothing; a file the program cannot upgrade
// refused without being written.
#include "support/ErrorCodeOf.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/schema/SchemaUpgrade.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

using namespace gavelry;
using test::errorCodeOf;
using test::fileBytes;

namespace {

const QString Password = QStringLiteral("Up9rad");

// A file as the first release delivered it: the base schema and its rows,
// no step run.
std::shared_ptr<Database> makeVersion1(const QString &path)
{
    // The base schema and its delivered rows go in as one explicit transaction, so a failure
    // leaves no half-built file; with no step run, the tests then expect userVersion() to read 1.
    auto db = Database::create(path, Password);
    db->executeScript(QStringLiteral("BEGIN;\n") + DeliveredDatabase::schemaSql() + u'\n'
                      + DeliveredDatabase::rowsSql() + QStringLiteral("\nCOMMIT;"));
    // The connection stays open and is handed back, so callers run steps and statements on it
    // directly.
    return db;
}

// readOnly defaults to false; refusesWhatItCannotUpgrade passes true to see how an upgrade treats
// a file it may not write.
std::shared_ptr<Database> reopen(const QString &path, bool readOnly = false)
{
    Database::OpenOptions options;
    options.password = Password;
    options.readOnly = readOnly;
    return Database::open(path, options);
}

QVector<QVector<Value>> rows(Database &db, const QString &sql)
{
    // A snapshot reads every row at once into value vectors, so whole tables can be compared with
    // QCOMPARE.
    return db.openRecordSet(sql, RecordSetType::Snapshot)->getRows();
}

// Names come back in the engine's column order; the tests slice this list at the old width to find
// appended columns, which relies on added columns going at the end.
QStringList columnNames(Database &db, const QString &table)
{
    QStringList names;
    for (const Column &c : db.tableColumns(table))
        names << c.name;
    return names;
}

// Every table, view and index with the statement that made it.
QStringList schemaOf(Database &db)
{
    QStringList objects;
    // Ordering by name lets two files whose objects were made in a different order still compare
    // equal; the sql column holds the exact statement, so any difference in a definition shows.
    for (const auto &row : rows(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")))
        objects << row[0].displayText() + u' ' + row[1].displayText() + u'\n' + row[2].displayText();
    return objects;
}

// A user's data of every kind the tables hold.
void addUserRows(Database &db)
{
    // Text, a host:port value and a NULL on the single userinfo row, so an upgrade that rebuilt
    // the table and lost or changed a cell would show.
    db.execute(QStringLiteral("UPDATE userinfo SET [First Name] = 'Ada', Email = 'ada@example.com', "
                              "SMTPHost = 'mail.example.com:587', EbayPassword = 'e-secret', Zip = NULL"));
    // An ID with a leading zero, which would change if it were ever stored as a number; the close
    // date and alarm flag fill columns that later steps index or read.
    db.execute(QStringLiteral("INSERT INTO buying ([ID], [Item], [bid], [Quantity], [Close Date], [Alarm Enabled]) "
                              "VALUES ('0042', 'Lamp', 12.5, 2, '2024-05-08 18:00:00', 1)"));
    db.execute(QStringLiteral("INSERT INTO selling ([ID], [Item], [Sold Price], [Ad BGColor]) "
                              "VALUES ('7', 'Chair', 99.99, '16777215')"));
    // The doubled quote is SQL escaping for one apostrophe inside the name.
    db.execute(QStringLiteral("INSERT INTO Contacts ([Name], [Email]) VALUES ('O''Brien', 'ob@example.com')"));
    db.execute(QStringLiteral("INSERT INTO themes ([ThemeName], [TitleFontSize]) VALUES ('Plain', '12')"));
    // Removing a delivered row shows whether an upgrade puts delivered rows back.
    db.execute(QStringLiteral("DELETE FROM auctionLinks WHERE [Site] = 'HiBid'"));
}

// The reports' order indexes and how many rows each holds, read through the
// index itself in report order (a missing index fails the statement).
QStringList reportIndexEntries(Database &db)
{
    QStringList entries;
    // Each tuple names an index, its table and the column the report groups by; structured
    // bindings unpack them as C strings.
    for (const auto &[index, table, group] : {std::tuple{"buying_status_close_id", "buying", "Status"},
                                              std::tuple{"selling_auctioneer_close_id", "selling", "Auctioneer"}}) {
        // INDEXED BY makes the statement fail when the named index is absent, so the helper throws
        // instead of quietly scanning the table.
        const auto inOrder = rows(db, QStringLiteral("SELECT [ID] FROM [%1] INDEXED BY [%2] ORDER BY [%3], [Close Date], [ID]")
                                          .arg(QString::fromLatin1(table), QString::fromLatin1(index),
                                               QString::fromLatin1(group)));
        // For example, one buying row gives "buying_status_close_id 1".
        entries << QString::fromLatin1(index) + u' ' + QString::number(inOrder.size());
    }
    return entries;
}

// Tables whose rows must come through every upgrade unchanged; userinfo is left out because steps
// add columns to it, and it is compared by slicing instead.
const QStringList UserTables = {QStringLiteral("buying"), QStringLiteral("selling"), QStringLiteral("Contacts"),
                                QStringLiteral("themes"), QStringLiteral("auctionLinks"),
                                QStringLiteral("shippingLinks"), QStringLiteral("EbayData")};

} // namespace

// Each test builds a version-1 file, brings it to a chosen version with the first steps of
// SchemaUpgrade::steps(), then checks what a full run keeps, adds, refuses or undoes.
class SchemaUpgradeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Every test uses the same file name inside its own temporary folder.
    QString path() const { return m_dir->filePath(QStringLiteral("Biddery.mdb")); }

private Q_SLOTS:
    // A fresh directory for each test function and each data row, so no case sees another's file;
    // cleanup removes it.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    // Nothing of the user's is lost, the new columns carry their defaults,
    // and a second run (the next start-up) does not write the file at all.
    void upgradesOlderFileKeepingItsRows_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("newColumns");
        QTest::addColumn<QVector<Value>>("newValues");
        // The columns one step adds to userinfo, paired by position with the default each must
        // hold on the row already there.
        const QStringList alarmColumns{"AlarmWindow", "AlarmSoundRepeat", "AlarmNotify", "AlarmPush",
                                       "PushServer", "PushTopic", "PushToken", "AlarmMail",
                                       "ClockCheckURL", "CalendarFolder", "LocalZone"};
        const QVector<Value> alarmValues{Value(true), Value(false), Value(false), Value(false), Value(""), Value(""),
                                         Value(""), Value(false), Value(""), Value(""), Value("")};
        const QStringList budgetColumns{"HomeCurrency", "MonthlyBudget"};
        // MonthlyBudget defaults to null, not to zero or an empty string.
        const QVector<Value> budgetValues{Value(""), Value::null()};
        const QStringList paperColumns{"PaymentInstructions", "ShippingRule", "ShippingPerItem"};
        // ShippingPerItem starts as a default-constructed Money value.
        const QVector<Value> paperValues{Value(""), Value("highest plus"), Value(Money())};
        // Lists are joined in the order the steps append them, so the slice after the old width
        // must match exactly; a version-1 file gains twenty columns in all.
        const QStringList columnsSince6 = budgetColumns + paperColumns;
        const QVector<Value> valuesSince6 = budgetValues + paperValues;
        // From version 1 the step to 2 adds the three SMTP columns and the step to 3 adds
        // ImageHostSecurity.
        QTest::newRow("version 1") << 1
                                   << QStringList{"SMTPUser", "SMTPPassword", "SMTPSecurity", "ImageHostSecurity"}
                                          + alarmColumns + columnsSince6
                                   << QVector<Value>{Value(""), Value(""), Value("none"), Value("none")} + alarmValues
                                          + valuesSince6;
        QTest::newRow("version 2") << 2 << QStringList{"ImageHostSecurity"} + alarmColumns + columnsSince6
                                   << QVector<Value>{Value("none")} + alarmValues + valuesSince6;
        // Versions 3 and 4 expect the same columns, so the step from 3 to 4 adds nothing to
        // userinfo.
        QTest::newRow("version 3") << 3 << alarmColumns + columnsSince6 << alarmValues + valuesSince6;
        QTest::newRow("version 4") << 4 << alarmColumns + columnsSince6 << alarmValues + valuesSince6;
        QTest::newRow("version 5") << 5 << columnsSince6 << valuesSince6;
        // A file at version 6 gains only the three columns of the paperwork step.
        QTest::newRow("version 6") << 6 << paperColumns << paperValues;
    }

    void upgradesOlderFileKeepingItsRows()
    {
        QFETCH(int, version);
        QFETCH(QStringList, newColumns);
        QFETCH(QVector<Value>, newValues);
        auto db = makeVersion1(path());
        const auto &all = SchemaUpgrade::steps();
        // Running the first version-1 steps leaves the file at that version; for version 1 the
        // range is empty and nothing runs.
        SchemaUpgrade::run(db, std::vector<SchemaStep>(all.begin(), all.begin() + (version - 1)));
        QCOMPARE(db->userVersion(), version);
        addUserRows(*db);
        // SMTPUser and SMTPSecurity exist only from version 2, so a value set here must survive
        // later steps.
        if (version >= 2)
            db->execute(QStringLiteral("UPDATE userinfo SET SMTPUser = 'ada', SMTPSecurity = 'STARTTLS'"));
        QHash<QString, QVector<QVector<Value>>> before;
        for (const QString &table : UserTables)
            before[table] = rows(*db, QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table));
        const auto userBefore = rows(*db, QStringLiteral("SELECT * FROM userinfo"));
        // Width before the upgrade: the columns a step appends start at this index.
        const qsizetype oldWidth = columnNames(*db, QStringLiteral("userinfo")).size();

        // With one argument, run takes the full list of steps.
        SchemaUpgrade::run(db);

        QCOMPARE(db->userVersion(), SchemaUpgrade::newestVersion());
        for (const QString &table : UserTables)
            QCOMPARE(rows(*db, QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table)), before[table]);
        const auto userAfter = rows(*db, QStringLiteral("SELECT * FROM userinfo"));
        QCOMPARE(userAfter.size(), 1);
        // Cells that were there must be untouched; the new cells must equal the defaults from the
        // data row.
        QCOMPARE(userAfter[0].mid(0, oldWidth), userBefore[0]);
        QCOMPARE(userAfter[0].mid(oldWidth), newValues);
        // The engine sees the new columns at once.
        QCOMPARE(columnNames(*db, QStringLiteral("userinfo")).mid(oldWidth), newColumns);
        // The reports' order indexes, built over the rows already there.
        QCOMPARE(reportIndexEntries(*db), (QStringList{"buying_status_close_id 1", "selling_auctioneer_close_id 1"}));

        // Bytes after the upgrade; a run on the same connection, then one on a fresh connection
        // after this one is dropped, must leave them identical, so a file already at the newest
        // version is not written at all.
        const QByteArray upgraded = fileBytes(path());
        SchemaUpgrade::run(db);
        db.reset();
        SchemaUpgrade::run(reopen(path()));
        QCOMPARE(fileBytes(path()), upgraded);
        QCOMPARE(reopen(path())->userVersion(), SchemaUpgrade::newestVersion());
    }

    // What a side table keeps of an auction (its alarm's zone and further
    // warnings, its costs) goes with the auction: deleted with its last row,
    // renamed with its ID, and kept while another row still has that ID.
    void sideRowsGoWithTheirAuction_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sideTable");
        QTest::addColumn<QString>("sideColumn");
        QTest::addColumn<int>("sinceVersion");
        // sinceVersion is the version at which the side table first exists.
        QTest::newRow("alarm") << "buying" << "buyingAlarms" << "Close Zone" << 5;
        QTest::newRow("purchase costs") << "buying" << "buyingCosts" << "Tax" << 6;
        QTest::newRow("sale costs") << "selling" << "sellingCosts" << "Postage Paid" << 6;
        QTest::newRow("tracking number") << "selling" << "sellingTracking" << "Tracking Number" << 7;
    }

    void sideRowsGoWithTheirAuction()
    {
        QFETCH(QString, table);
        QFETCH(QString, sideTable);
        QFETCH(QString, sideColumn);
        QFETCH(int, sinceVersion);
        auto db = makeVersion1(path());
        const auto &all = SchemaUpgrade::steps();
        // The auctions are older than the table that follows them.
        SchemaUpgrade::run(db, std::vector<SchemaStep>(all.begin(), all.begin() + (sinceVersion - 2)));
        // Two auction rows share ID '0042', so the side row can be seen staying while one of them
        // remains.
        db->execute(QStringLiteral("INSERT INTO [%1] ([ID], [Item]) VALUES ('0042', 'Lamp'), ('0042', 'Lamp again'), "
                                   "('7', 'Vase')").arg(table));
        // The full run then creates the side table over auctions already there.
        SchemaUpgrade::run(db);
        // One side row per ID, added after the upgrade.
        db->execute(QStringLiteral("INSERT INTO [%1] ([ID], [%2]) VALUES ('0042', '1'), ('7', '2')")
                        .arg(sideTable, sideColumn));
        // Re-reads the side table on every call, so each check sees the effect of the statement
        // just run.
        const auto sideIds = [&] {
            QStringList ids;
            for (const auto &row : rows(*db, QStringLiteral("SELECT [ID] FROM [%1] ORDER BY [ID]").arg(sideTable)))
                ids << row[0].displayText();
            return ids;
        };

        // Deletes only the older '0042' row; the side row must stay because the other row still
        // has that ID.
        db->execute(QStringLiteral("DELETE FROM [%1] WHERE rowid = (SELECT min(rowid) FROM [%1] WHERE [ID] = '0042')")
                        .arg(table));
        QCOMPARE(sideIds(), (QStringList{"0042", "7"}));
        // The last '0042' row goes, and its side row with it.
        db->execute(QStringLiteral("DELETE FROM [%1] WHERE [ID] = '0042'").arg(table));
        QCOMPARE(sideIds(), QStringList{"7"});
        // Renaming the auction's ID must carry its side row to '8'.
        db->execute(QStringLiteral("UPDATE [%1] SET [ID] = '8' WHERE [ID] = '7'").arg(table));
        QCOMPARE(sideIds(), QStringList{"8"});
    }

    // An invoice keeps its number for good: a number is never given again,
    // not even after the newest invoice was deleted; its items go with it,
    // follow their auction's renamed ID and stay when the auction is deleted.
    void invoicesKeepTheirNumbersAndItems()
    {
        auto db = makeVersion1(path());
        SchemaUpgrade::run(db);
        db->execute(QStringLiteral("INSERT INTO selling ([ID], [Item]) VALUES ('100', 'Lamp')"));
        // Each call adds an invoice with no number given, reads back the largest number as the new
        // one, and puts one item for auction '100' on it.
        const auto newInvoice = [&] {
            db->execute(QStringLiteral("INSERT INTO invoices ([Invoice Date], [Shipping Rule]) "
                                       "VALUES ('2026-12-16 10:00:00', 'sum')"));
            const qint64 number = rows(*db, QStringLiteral("SELECT max([Invoice Number]) FROM invoices"))[0][0].toInt64();
            db->execute(QStringLiteral("INSERT INTO invoiceItems ([Invoice Number], [ID], [Item]) VALUES (%1, '100', "
                                       "'Lamp')").arg(number));
            return number;
        };
        const auto itemsOf = [&](const QString &where) {
            return rows(*db, QStringLiteral("SELECT count(*) FROM invoiceItems WHERE %1").arg(where))[0][0].toInt64();
        };
        // Numbers start at 1 and rise by one.
        QCOMPARE(newInvoice(), 1);
        QCOMPARE(newInvoice(), 2);
        // Invoice 2 is the newest; deleting it must delete its items too.
        db->execute(QStringLiteral("DELETE FROM invoices WHERE [Invoice Number] = 2"));
        QCOMPARE(itemsOf(QStringLiteral("[Invoice Number] = 2")), 0);
        // A scheme taking the largest number plus one would give 2 again here; the expected 3
        // shows numbers are not reused.
        QCOMPARE(newInvoice(), 3);

        // Both remaining items, on invoices 1 and 3, follow the auction to '101'.
        db->execute(QStringLiteral("UPDATE selling SET [ID] = '101'"));
        QCOMPARE(itemsOf(QStringLiteral("[ID] = '101'")), 2);
        // Deleting the auction keeps its invoice items, so the count stays 2.
        db->execute(QStringLiteral("DELETE FROM selling"));
        QCOMPARE(itemsOf(QStringLiteral("[ID] = '101'")), 2);

        // A few common carriers come filled in, found by name in any case.
        QCOMPARE(rows(*db, QStringLiteral("SELECT [Tracking URL] FROM carriers WHERE [Carrier] = 'ups'"))[0][0].toText(),
                 QStringLiteral("https://www.ups.com/track?tracknum={number}"));
    }

    // One definition of every column: a new file and an upgraded old one
    // have the same schema, statement for statement.
    void upgradedFileMatchesANewOne()
    {
        auto old = makeVersion1(path());
        SchemaUpgrade::run(old);
        const QString fresh = m_dir->filePath(QStringLiteral("new.mdb"));
        DeliveredDatabase::create(fresh, Password);
        // The new file is reached through reopen, with the same password the old one uses.
        auto made = reopen(fresh);

        QCOMPARE(made->userVersion(), SchemaUpgrade::newestVersion());
        QCOMPARE(old->userVersion(), SchemaUpgrade::newestVersion());
        // Comparing statement for statement catches a column defined differently on either path.
        QCOMPARE(schemaOf(*old), schemaOf(*made));
    }

    // Each step is one transaction: a failure anywhere in it undoes the whole
    // step (the engine's column lists too), and the steps before it stay.
    void failingStepRollsBackWhole_data()
    {
        QTest::addColumn<int>("failingStep");
        QTest::addColumn<int>("versionAfter");
        // failingStep is the version the failing step would bring the file to; versionAfter is the
        // version the file must stay at.
        QTest::newRow("first step fails") << 2 << 1;
        QTest::newRow("second step fails") << 3 << 2;
    }

    void failingStepRollsBackWhole()
    {
        QFETCH(int, failingStep);
        QFETCH(int, versionAfter);
        auto db = makeVersion1(path());
        addUserRows(*db);
        const QStringList contactColumns = columnNames(*db, QStringLiteral("Contacts"));
        // Each step adds a column, a row and a change to the existing row, and only then throws,
        // so a rollback must undo all three.
        const auto change = [failingStep](int version) {
            return [version, failingStep](Database &d) {
                d.execute(QStringLiteral("ALTER TABLE Contacts ADD COLUMN [Phone%1] TEXT").arg(version));
                d.execute(QStringLiteral("INSERT INTO Contacts ([Name]) VALUES ('step %1')").arg(version));
                d.execute(QStringLiteral("UPDATE userinfo SET [First Name] = 'changed by %1'").arg(version));
                if (version == failingStep)
                    raise(ErrorCode::EngineGeneric, QStringLiteral("step %1 failed").arg(version));
            };
        };

        // Steps are given as version and function pairs; errorCodeOf gives the code of the error
        // raised.
        const int code = errorCodeOf([&] { SchemaUpgrade::run(db, {{2, change(2)}, {3, change(3)}}); });

        QCOMPARE(code, ErrorCode::EngineGeneric);
        QCOMPARE(db->userVersion(), versionAfter);
        QStringList expectedColumns = contactColumns;
        QStringList expectedNames = {QStringLiteral("O'Brien")};
        QString firstName = QStringLiteral("Ada");
        // When step 2 succeeded, its column, row and name change must all remain.
        if (versionAfter == 2) {
            expectedColumns << QStringLiteral("Phone2");
            expectedNames << QStringLiteral("step 2");
            firstName = QStringLiteral("changed by 2");
        }
        // Column names come from the engine, so the rolled-back column must be gone from its list
        // too.
        QCOMPARE(columnNames(*db, QStringLiteral("Contacts")), expectedColumns);
        QStringList names;
        for (const auto &row : rows(*db, QStringLiteral("SELECT [Name] FROM Contacts ORDER BY rowid")))
            names << row[0].displayText();
        QCOMPARE(names, expectedNames);
        QCOMPARE(rows(*db, QStringLiteral("SELECT [First Name] FROM userinfo"))[0][0].displayText(), firstName);

        // The next start-up takes up where this one stopped.
        SchemaUpgrade::run(db, {{2, change(20)}, {3, change(30)}});
        // Versions 20 and 30 never equal failingStep, so neither step throws; the file ends at 3
        // whether one or both steps still had to run.
        QCOMPARE(db->userVersion(), 3);
    }

    // A file the program cannot bring up to date is refused with a message
    // that says why, and is left exactly as it was.
    void refusesWhatItCannotUpgrade_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        // A file newer than the program is refused whether it was opened for writing or not.
        QTest::newRow("made by a newer Gavelry") << SchemaUpgrade::newestVersion() + 1 << false
                                                 << ErrorCode::NotADatabase << QStringLiteral("newer version of Gavelry");
        QTest::newRow("newer, opened read-only") << SchemaUpgrade::newestVersion() + 1 << true
                                                 << ErrorCode::NotADatabase << QStringLiteral("newer version of Gavelry");
        QTest::newRow("no schema version") << 0 << false << ErrorCode::NotADatabase
                                           << QStringLiteral("no Gavelry schema version");
        // An older file opened read-only cannot be upgraded and is refused with a different code.
        QTest::newRow("older and write-protected") << 1 << true << ErrorCode::CannotOpenFile
                                                   << QStringLiteral("write-protected");
    }

    void refusesWhatItCannotUpgrade()
    {
        QFETCH(int, version);
        QFETCH(bool, readOnly);
        QFETCH(int, code);
        QFETCH(QString, reason);
        {
            // The inner block closes this connection before the file's bytes are taken.
            auto db = makeVersion1(path());
            addUserRows(*db);
            db->execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
        }
        const QByteArray before = fileBytes(path());
        auto db = reopen(path(), readOnly);

        RuntimeError error;
        try {
            // A RuntimeError raised here is copied out so its code and text can be checked after
            // the try.
            SchemaUpgrade::run(db);
        } catch (const RuntimeError &e) {
            error = e;
        }

        QCOMPARE(error.code, code);
        // The message must name the reason, the file's path and say the file was not changed.
        QVERIFY2(error.description.contains(reason), qPrintable(error.description));
        QVERIFY2(error.description.contains(path()), qPrintable(error.description));
        QVERIFY2(error.description.contains(QStringLiteral("has not been changed")), qPrintable(error.description));
        // The connection is dropped before the bytes are read back, which must match those from
        // before the open.
        db.reset();
        QCOMPARE(fileBytes(path()), before);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class lives in this
// .cpp file.
QTEST_MAIN(SchemaUpgradeTest)
#include "tst_schemaupgrade.moc"
