// The delivered database: every table and column the program reads and
// writes, the stored query the alarms use, the delivered rows, the
// encryption, and the setup tool that makes the file.
#include "support/ErrorCodeOf.h"
#include "support/TestData.h"

#include "support/TestAppFolder.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/schema/SchemaUpgrade.h"
#include "core/settings/UserFolder.h"
#include "core/values/DateText.h"

#include <QProcess>
#include <QtTest>

#include <latch>
#include <thread>

using namespace gavelry;
using test::errorCodeOf;
using test::fileBytes;

namespace {

// "Name TYPE" or "Name TYPE =default", in table order.
const QHash<QString, QStringList> &expectedTables()
{
    static const QHash<QString, QStringList> tables{
        {QStringLiteral("buying"),
         {"ID TEXT", "Item VARCHAR(50)", "HyperLink TEXT", "Item Location TEXT", "Seller Name TEXT",
          "Seller Email TEXT", "Auctioneer TEXT", "Remarks LONGTEXT", "Status TEXT", "Open Date DATETIME",
          "Close Date DATETIME", "Payment Sent Date DATETIME", "Item Received Date DATETIME", "bid MONEY",
          "Shipping Cost MONEY", "Quantity SMALLINT", "Feedback Left TEXT", "Feedback Received TEXT",
          "Alarm SMALLINT =15", "Alarm Enabled YESNO =0"}},
        {QStringLiteral("selling"),
         {"ID TEXT", "Item VARCHAR(50)", "HyperLink TEXT", "Item Location TEXT", "Buyer Name TEXT",
          "Buyer Email TEXT", "Auctioneer TEXT", "Remarks LONGTEXT", "Open Date DATETIME", "Close Date DATETIME",
          "Payment Received Date DATETIME", "Item Shipped Date DATETIME", "Ship Company TEXT", "Reserve Price MONEY",
          "Sold Price MONEY", "Shipping Cost MONEY", "Quantity SMALLINT", "Ad Description LONGTEXT",
          "AdImage1FileName TEXT", "AdImage2FileName TEXT", "AdImage1FileTitle TEXT", "AdImage2FileTitle TEXT",
          "Ad BGColor TEXT", "Theme TEXT"}},
        {QStringLiteral("userinfo"),
         {"id INTEGER", "First Name VARCHAR(50)", "Last Name VARCHAR(50)", "Email VARCHAR(50)",
          "Address VARCHAR(50)", "Address2 VARCHAR(50)", "City VARCHAR(50)", "State VARCHAR(50)", "Zip VARCHAR(50)",
          "SMTPHost TEXT", "EbayID TEXT", "EbayPassword TEXT", "ImageHost TEXT", "ImageHostUsername TEXT",
          "ImageHostPassword TEXT", "ImageHostDirectory TEXT", "ImageHostURL TEXT", "Browser TEXT",
          "BrowserType TEXT", "SMTPUser TEXT =''", "SMTPPassword TEXT =''", "SMTPSecurity TEXT ='none'",
          "ImageHostSecurity TEXT ='none'", "AlarmWindow YESNO =1", "AlarmSoundRepeat YESNO =0",
          "AlarmNotify YESNO =0", "AlarmPush YESNO =0", "PushServer TEXT =''", "PushTopic TEXT =''",
          "PushToken TEXT =''", "AlarmMail YESNO =0", "ClockCheckURL TEXT =''", "CalendarFolder TEXT =''",
          "LocalZone TEXT =''", "HomeCurrency TEXT =''", "MonthlyBudget MONEY", "PaymentInstructions LONGTEXT =''",
          "ShippingRule TEXT ='highest plus'", "ShippingPerItem MONEY =0"}},
        {QStringLiteral("Contacts"),
         {"Name TEXT", "Email TEXT", "Address TEXT", "Address2 TEXT", "City TEXT", "State TEXT", "Zip TEXT",
          "Comments TEXT", "URL TEXT", "Auction ID TEXT"}},
        {QStringLiteral("themes"),
         {"ThemeName TEXT", "ImageTop TEXT", "ImageBottom TEXT", "ImageLeft TEXT", "ImageRight TEXT",
          "BackgroundImage TEXT", "BackgroundColor TEXT", "TitleFontColor TEXT", "DescriptionFontColor TEXT",
          "TitleFont TEXT", "DescriptionFont TEXT", "TitleFontSize TEXT", "DescriptionFontSize TEXT"}},
        {QStringLiteral("auctionLinks"), {"Site TEXT", "URL TEXT", "Description TEXT"}},
        {QStringLiteral("shippingLinks"), {"Site TEXT", "URL TEXT", "Description TEXT"}},
        {QStringLiteral("EbayData"),
         {"descriptionToken TEXT", "userIDToken TEXT", "titleToken TEXT", "passwordToken TEXT", "locationToken TEXT",
          "startScreenURL TEXT"}},
        {QStringLiteral("buyingAlarms"),
         {"ID TEXT", "Close Zone TEXT", "Zone Close Date DATETIME", "Alarm2 SMALLINT", "Alarm3 SMALLINT"}},
        {QStringLiteral("siteZones"), {"Auctioneer TEXT", "Zone TEXT"}},
        {QStringLiteral("alarmChannels"),
         {"Channel TEXT", "Last Test DATETIME", "Last Test Result TEXT", "Last Delivery DATETIME", "Last Error TEXT",
          "Last Error Date DATETIME"}},
        {QStringLiteral("alarmDeliveries"),
         {"ID TEXT", "Warning SMALLINT", "Due TEXT", "Channel TEXT", "Delivered DATETIME", "Result TEXT"}},
        {QStringLiteral("missedAlarms"),
         {"Noticed DATETIME", "ID TEXT", "Item TEXT", "Due DATETIME", "Cause TEXT"}},
        {QStringLiteral("sellingCosts"),
         {"ID TEXT", "Site Fees MONEY", "Payment Fees MONEY", "Fees By Hand YESNO =0", "Postage Paid MONEY",
          "Packing MONEY", "Item Cost MONEY", "Bought ID TEXT", "Currency TEXT", "Rate TEXT"}},
        {QStringLiteral("buyingCosts"),
         {"ID TEXT", "Tax MONEY", "Payment Fees MONEY", "Currency TEXT", "Rate TEXT", "Want Group INTEGER"}},
        {QStringLiteral("feeRules"),
         {"Auctioneer TEXT", "From Date DATETIME", "Percent MONEY =0", "With Shipping YESNO =0", "Fixed MONEY =0",
          "Payment Percent MONEY =0", "Payment Fixed MONEY =0", "Cap MONEY"}},
        {QStringLiteral("currencyRates"), {"Currency TEXT", "Rate TEXT", "Used DATETIME"}},
        {QStringLiteral("wantDisarmed"), {"ID TEXT"}},
        {QStringLiteral("sellingTracking"), {"ID TEXT", "Tracking Number TEXT"}},
        {QStringLiteral("carriers"), {"Carrier TEXT", "Tracking URL TEXT"}},
        {QStringLiteral("invoices"),
         {"Invoice Number INTEGER", "Invoice Date DATETIME", "Buyer Name TEXT", "Buyer Email TEXT",
          "Buyer Address LONGTEXT", "Seller Name TEXT", "Seller Address LONGTEXT",
          "Seller Email TEXT", "Payment Instructions LONGTEXT", "Shipping Rule TEXT", "Shipping MONEY", "Sent Date DATETIME"}},
        {QStringLiteral("invoiceItems"),
         {"Invoice Number INTEGER", "ID TEXT", "Item TEXT", "Quantity SMALLINT", "Price MONEY",
          "Shipping Cost MONEY"}},
    };
    return tables;
}

QStringList firstColumn(RecordSet &rs)
{
    QStringList values;
    for (const auto &row : rs.getRows())
        values << row.at(0).displayText();
    return values;
}

// Opens with WriteOnly and Truncate, so any existing file at the path is replaced by exactly these
// bytes. A file that cannot be opened is reported as a test failure.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Outcome of one child process. An exitCode of -1 means the program did not start, did not finish
// in time, or did not exit normally. In those cases out and err stay empty.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Allows ten seconds to start and twenty to finish, killing the process on the second timeout. The
// input goes to standard input, and the channel is closed at once so a program that reads until
// end of input, such as the SQLCipher shell, can run its script and exit. Output and error text
// are read only after the process has finished.
Run runProcess(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    // A crashed process counts as -1 even when it leaves an exit code of 0. This way only a normal
    // exit can pass the exit code checks in the tests.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The script arrives on standard input, so each statement runs in the shell's default output mode.
// SQLCIPHER_SHELL is fixed at build time, and the tests skip their shell checks when it is empty.
Run sqlcipherShell(const QString &file, const QString &script)
{
    return runProcess(QStringLiteral(SQLCIPHER_SHELL), {file}, script.toUtf8());
}

// Runs the setup tool with the application folder and the settings template as its only two
// arguments. Standard input is left empty.
Run setupTool(const QString &appFolder, const QString &iniTemplate)
{
    return runProcess(QStringLiteral(GAVELRY_SETUP_EXE), {appFolder, iniTemplate});
}

} // namespace

// Each private slot is one test. init and cleanup run around every one of them, so no test sees
// rows, files or settings left by another.
class SchemaTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestAppFolder> m_folder;
    // Closed in cleanup before the folder is removed. Dropping the folder first would delete a
    // file the database still holds open.
    std::shared_ptr<Database> m_db;

private Q_SLOTS:
    // Every test gets a new folder with the delivered database, opened the same way the
    // application opens it.
    void init()
    {
        m_folder = std::make_unique<test::TestAppFolder>();
        m_db = m_folder->openAsApplication();
    }
    void cleanup()
    {
        m_db.reset();
        m_folder.reset();
    }

    // Both lists are sorted because expectedTables() is a QHash, whose iteration order is
    // unspecified. sqlite_master also lists the view, so the comparison fails on any extra table
    // or view, not only on missing ones. A user_version of 7 that equals newestVersion() means the
    // delivered file needs no upgrade on first use.
    void tablesAndViews()
    {
        auto rs = m_db->openRecordSet(
            QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name"),
            RecordSetType::Snapshot);
        QStringList actual;
        for (const auto &row : rs->getRows())
            actual << row.at(0).toText() + u' ' + row.at(1).toText();
        QStringList expected;
        for (auto it = expectedTables().cbegin(); it != expectedTables().cend(); ++it)
            expected << it.key() + QStringLiteral(" table");
        expected << QStringLiteral("AuctionsEnding view");
        // Kept by SQLite for the invoice numbers that never repeat.
        expected << QStringLiteral("sqlite_sequence table");
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        QCOMPARE(actual, expected);
        QCOMPARE(m_db->userVersion(), 7);
        QCOMPARE(SchemaUpgrade::newestVersion(), 7);
    }

    // Adds one data row per table, named after it. The names are sorted so the rows always run in
    // the same order.
    void columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QStringList names = expectedTables().keys();
        names.sort();
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name << expectedTables().value(name);
    }
    void columns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        auto info = m_db->openRecordSet(QStringLiteral("PRAGMA table_info([%1])").arg(table), RecordSetType::Snapshot);
        QStringList actual;
        for (const auto &row : info->getRows()) {
            QString column = row.at(1).toText() + u' ' + row.at(2).toText();
            if (!row.at(4).isNull())
                column += QStringLiteral(" =") + row.at(4).toText();
            actual << column;
        }
        QCOMPARE(actual, columns);

        // The program reads the same names, in the same order, from a set on
        // the table, and the length limits from the declared types.
        auto rs = m_db->openRecordSet(table);
        QCOMPARE(rs->columnCount(), int(columns.size()));
        for (int i = 0; i < rs->columnCount(); ++i) {
            // The name plus a trailing space must begin the expected entry. For example, "Item
            // Location" matches "Item Location TEXT". The space stops "Item" from matching "Item
            // Location TEXT".
            QVERIFY2(columns[i].startsWith(rs->column(i).name + u' '), qPrintable(rs->column(i).name));
            // Only VARCHAR(50) columns report a limit. "First Name VARCHAR(50)" gives 50, while
            // "Remarks LONGTEXT" or "Status TEXT" gives 0.
            QCOMPARE(rs->column(i).maxLength, columns[i].contains(QStringLiteral("VARCHAR(50)")) ? 50 : 0);
        }
    }

    // Checks the rows the delivered file already holds before any user data is added.
    void deliveredRows()
    {
        auto user = m_db->openRecordSet(QStringLiteral("userinfo"));
        QCOMPARE(user->recordCount(), 1);
        // The key column is declared as "id", and this lookup uses "ID". The lookup has to find it
        // anyway.
        QCOMPARE(user->field(QStringLiteral("ID")).toInt64(), 1);
        // Texts start empty, the security choices at "none"; of the alarm
        // channels only the warning window is on; no monthly budget is set;
        // invoices combine shipping as the highest plus nothing per item.
        for (int i = 1; i < user->columnCount(); ++i) {
            const QString name = user->column(i).name;
            // The order of tests matters. Names ending in "Security" (SMTPSecurity,
            // ImageHostSecurity) are checked first. AlarmWindow is checked before the general
            // "Alarm" prefix so that it alone expects true, while AlarmSoundRepeat, AlarmNotify,
            // AlarmPush and AlarmMail expect false. Every column that falls through, such as
            // "First Name" or "PushToken", expects empty text.
            const Value expected = name.endsWith(u"Security") ? Value(QStringLiteral("none"))
                                   : name == u"AlarmWindow"    ? Value(true)
                                   : name.startsWith(u"Alarm") ? Value(false)
                                   : name == u"MonthlyBudget"  ? Value::null()
                                   : name == u"ShippingRule"   ? Value(QStringLiteral("highest plus"))
                                   : name == u"ShippingPerItem" ? Value(Money())
                                                                : Value(QString());
            QCOMPARE(user->field(i), expected);
        }

        auto ebay = m_db->openRecordSet(QStringLiteral("EbayData"));
        QCOMPARE(ebay->recordCount(), 1);
        // Each token is a fragment of HTML form markup, and only the attribute that identifies its
        // field is checked. The start screen must be an https address.
        QVERIFY(ebay->field(QStringLiteral("descriptionToken")).toText().contains(QStringLiteral("name=\"description\"")));
        QVERIFY(ebay->field(QStringLiteral("userIDToken")).toText().contains(QStringLiteral("name=\"userid\"")));
        QVERIFY(ebay->field(QStringLiteral("titleToken")).toText().contains(QStringLiteral("name=\"title\"")));
        QVERIFY(ebay->field(QStringLiteral("passwordToken")).toText().contains(QStringLiteral("type=\"password\"")));
        QVERIFY(ebay->field(QStringLiteral("locationToken")).toText().contains(QStringLiteral("name=\"location\"")));
        QVERIFY(ebay->field(QStringLiteral("startScreenURL")).toText().startsWith(QStringLiteral("https://")));

        auto auctionSites = m_db->openRecordSet(QStringLiteral("auctionLinks"));
        // The lists are compared in the order the rows come back. A reordered, missing or extra
        // site fails the test.
        QCOMPARE(firstColumn(*auctionSites), (QStringList{"eBay", "eBay Motors", "Catawiki", "ShopGoodwill", "GovDeals",
                                                          "HiBid"}));
        auto shippingSites = m_db->openRecordSet(QStringLiteral("shippingLinks"));
        QCOMPARE(firstColumn(*shippingSites), (QStringList{"USPS", "UPS", "FedEx", "DHL", "Pirate Ship"}));
        // Every link row in both tables needs an https URL in column 1 and a description in column
        // 2.
        for (auto *links : {auctionSites.get(), shippingSites.get()}) {
            for (const auto &row : links->getRows()) {
                QVERIFY2(row.at(1).toText().startsWith(QStringLiteral("https://")), qPrintable(row.at(1).toText()));
                QVERIFY(!row.at(2).toText().isEmpty());
            }
        }

        // The tables that hold the user's own items, contacts and themes are delivered with no
        // rows.
        for (const char *empty : {"buying", "selling", "Contacts", "themes"})
            QCOMPARE(m_db->openRecordSet(QString::fromLatin1(empty))->recordCount(), 0);
    }

    // An unencrypted SQLite file starts with the 16-byte header "SQLite format 3" plus a zero
    // byte. Those same bytes would appear here if the file were not encrypted.
    void fileIsEncrypted()
    {
        const QByteArray head = fileBytes(m_folder->databasePath()).left(16);
        QCOMPARE(head.size(), 16);
        QVERIFY(!head.startsWith("SQLite format 3"));

        Database::OpenOptions options;
        // Three wrong passwords are tried, including none at all. Each must be refused as
        // NotADatabase rather than opening or failing in some other way.
        for (const QString &password : {QString(), QStringLiteral("tst123"), QStringLiteral("Tst1234")}) {
            options.password = password;
            QCOMPARE(errorCodeOf([&] { Database::open(m_folder->databasePath(), options); }),
                     ErrorCode::NotADatabase);
        }

        // Skips the rest of this test when no shell path was built in. The checks above still
        // count.
        if (QStringLiteral(SQLCIPHER_SHELL).isEmpty())
            QSKIP("no sqlcipher shell");
        // The shell with no key set cannot read the file and reports "not a database" on standard
        // error.
        const Run plain = sqlcipherShell(m_folder->databasePath(), QStringLiteral("SELECT count(*) FROM sqlite_master;\n"));
        QVERIFY2(plain.err.contains(QStringLiteral("not a database")), qPrintable(plain.err));
        // With the folder's password as the key, the shell counts one userinfo row. This shows a
        // standard SQLCipher tool can open the file with no help from the program's own code.
        const Run keyed = sqlcipherShell(m_folder->databasePath(),
                                         QStringLiteral("PRAGMA key='%1';\nSELECT count(*) FROM userinfo;\n")
                                             .arg(QString::fromLatin1(test::TestAppFolder::Password)));
        QCOMPARE(keyed.err, QString());
        QCOMPARE(keyed.out.trimmed(), QStringLiteral("1"));
    }

    // Rows are inserted into buying and then read back through the stored AuctionsEnding query.
    void auctionsEndingView()
    {
        // The view works out "now" itself, so close dates are placed against
        // the real clock, half a minute past whole minutes.
        const QDateTime now = QDateTime::currentDateTime();
        // closing(m) is now plus m minutes and 30 seconds. For example, closing(5) is 330 seconds
        // ahead and is expected to show 5 minutes left. The extra half minute keeps the
        // whole-minute count steady if some seconds pass before the view runs.
        const auto closing = [&](int minutes) { return now.addSecs(minutes * 60 + 30); };
        struct Row
        {
            const char *id;
            QDateTime close;
            Value alarm;
            bool enabled;
        };
        // Only D2, A5 and H59 are expected. Each is armed, has alarm minutes, is still open, and
        // closes within its alarm minutes: 2 within 5, 5 within 10, 59 within 60. LATER closes in
        // 180 minutes, beyond its 10.
        const Row rows[] = {
            {"A5", closing(5), Value(10), true},
            {"OFF", closing(3), Value(10), false},        // alarm not armed
            {"NOALARM", closing(4), Value::null(), true}, // no minutes set
            {"H59", closing(59), Value(60), true},
            {"D2", closing(2), Value(5), true},
            {"PAST", closing(-3), Value(10), true},      // already closed
            {"LATER", closing(180), Value(10), true},    // further ahead than any alarm
        };
        for (const Row &r : rows) {
            // Values are bound by name. The bool fills the YESNO column, and a null Value leaves
            // Alarm without minutes.
            m_db->execute(QStringLiteral("INSERT INTO buying ([ID], [Item], [Close Date], [Alarm], [Alarm Enabled]) "
                                         "VALUES (:id, :item, :close, :alarm, :enabled)"),
                          {{QStringLiteral("id"), r.id},
                           {QStringLiteral("item"), QStringLiteral("Item ") + QString::fromLatin1(r.id)},
                           {QStringLiteral("close"), r.close},
                           {QStringLiteral("alarm"), r.alarm},
                           {QStringLiteral("enabled"), r.enabled}});
        }
        // Each entry is ID, timeleft, Item and Alarm joined by "|". The entries are ordered by
        // time left, shortest first.
        const QStringList expected{"D2|2|Item D2|5", "A5|5|Item A5|10", "H59|59|Item H59|60"};

        // Opens the view by name rather than through a SELECT written here.
        auto view = m_db->openStoredQuery(QStringLiteral("AuctionsEnding"));
        QCOMPARE(view->columnNames(), (QStringList{"ID", "timeleft", "Item", "Alarm"}));
        QStringList actual;
        for (const auto &row : view->getRows()) {
            QStringList cells;
            for (const Value &v : row)
                cells << v.displayText();
            actual << cells.join(u'|');
        }
        QCOMPARE(actual, expected);
        // The first row is D2, whose 2 minutes left must also read back as a 32-bit integer.
        QCOMPARE(view->field(QStringLiteral("timeleft")).toInt32(), 2);

        if (QStringLiteral(SQLCIPHER_SHELL).isEmpty())
            QSKIP("no sqlcipher shell");
        // The shell's default list mode separates columns with "|", so its lines must match the
        // expected entries exactly. This shows the view gives the same answer outside the program.
        const Run shell = sqlcipherShell(m_folder->databasePath(),
                                         QStringLiteral("PRAGMA key='%1';\nSELECT * FROM AuctionsEnding;\n")
                                             .arg(QString::fromLatin1(test::TestAppFolder::Password)));
        QCOMPARE(shell.err, QString());
        QCOMPARE(shell.out.split(u'\n', Qt::SkipEmptyParts), expected);
    }

    // The password is read from the application folder's Gavelry.ini exactly
    // as written, whatever characters it holds.
    void deploymentPassword_data()
    {
        // Each row pairs the raw bytes of the settings file with the password it must yield. An
        // empty password means the read must fail.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QByteArray("[Database]\nPassword=Qv7m4T\n") << QStringLiteral("Qv7m4T");
        QTest::newRow("comma and semicolon") << QByteArray("[Database]\nPassword=a,b;c#d\n") << QStringLiteral("a,b;c#d");
        // The section name carries spaces and a different case, the key has a different case and
        // blanks around "=", the value is quoted, and a Password in another section is ignored.
        QTest::newRow("quoted, blanks, comments, other sections")
            << QByteArray("; settings\n[Other]\nPassword=wrong\n\n[ database ]\n  password = \"x y z\" \n")
            << QStringLiteral("x y z");
        // Never an empty key, which would mean an unencrypted file.
        QTest::newRow("no such key") << QByteArray("[Database]\nKey=1\n") << QString();
        // An empty value is treated like a missing key and refused.
        QTest::newRow("empty") << QByteArray("[Database]\nPassword=\n") << QString();
    }

    // Writes the settings file into the test folder, then expects either the exact password or an
    // InvalidPropertyValue error when none is expected.
    void deploymentPassword()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, password);
        writeFile(m_folder->file(QStringLiteral("Gavelry.ini")), ini);
        if (password.isEmpty()) {
            QCOMPARE(errorCodeOf([&] { DeploymentSettings::databasePassword(m_folder->path()); }),
                     ErrorCode::InvalidPropertyValue);
            return;
        }
        QCOMPARE(DeploymentSettings::databasePassword(m_folder->path()), password);
    }

    // Creating the delivered database where any file already exists must fail with CannotOpenFile.
    // It must leave every byte of that file unchanged.
    void createRefusesAnExistingFile()
    {
        const QString path = m_folder->file(QStringLiteral("Existing.mdb"));
        const QByteArray bytes("a user's file that happens to have this name\n");
        writeFile(path, bytes);
        QCOMPARE(errorCodeOf([&] { DeliveredDatabase::create(path, QStringLiteral("x")); }),
                 ErrorCode::CannotOpenFile);
        QCOMPARE(fileBytes(path), bytes);
    }

    // ---- the setup tool --------------------------------------------------

    void setupMakesTheDatabaseOnlyWhenMissing()
    {
        // The app folder does not exist yet, so the setup tool has to create it.
        QTemporaryDir dir;
        const QString app = dir.filePath(QStringLiteral("app"));
        const QString iniTemplate = dir.filePath(QStringLiteral("Gavelry.ini.template"));
        // The template has a comment line and an empty Password. The tool is expected to keep the
        // comment and fill in a generated password.
        writeFile(iniTemplate, QByteArray("; mine\n[Database]\nPassword=\n"));
        const QString database = QDir(app).filePath(QStringLiteral("Biddery.mdb"));

        Run run = setupTool(app, iniTemplate);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The template with a password generated for this folder.
        const QString password = DeploymentSettings::databasePassword(app);
        QCOMPARE(password.size(), 24);
        // The only change from the template is the 24-character password on the Password line.
        const QByteArray ini = "; mine\n[Database]\nPassword=" + password.toUtf8() + '\n';
        QCOMPARE(fileBytes(QDir(app).filePath(QStringLiteral("Gavelry.ini"))), ini);
        {
            Database::OpenOptions options;
            options.password = password;
            auto db = Database::open(database, options);
            QCOMPARE(db->userVersion(), SchemaUpgrade::newestVersion());
            QCOMPARE(db->openRecordSet(QStringLiteral("userinfo"))->recordCount(), 1);
            QCOMPARE(db->openStoredQuery(QStringLiteral("AuctionsEnding"))->columnCount(), 4);
            // The user's own data from now on.
            db->execute(QStringLiteral("INSERT INTO Contacts ([Name]) VALUES ('Pat')"));
        }

        // A second run, even with other settings, leaves both files alone.
        const QByteArray before = fileBytes(database);
        // Both the bytes and the modification time are compared after the next run, so even
        // rewriting identical bytes would fail the test.
        const QDateTime modified = QFileInfo(database).lastModified();
        // A template with a different, non-empty password. It must not replace the settings the
        // first run wrote.
        writeFile(iniTemplate, QByteArray("[Database]\nPassword=Other99\n"));
        run = setupTool(app, iniTemplate);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(fileBytes(database), before);
        QCOMPARE(QFileInfo(database).lastModified(), modified);
        QCOMPARE(fileBytes(QDir(app).filePath(QStringLiteral("Gavelry.ini"))), ini);
    }

    // Here a file named like the database exists, but no Gavelry.ini does.
    void setupLeavesAnyExistingFileAlone()
    {
        QTemporaryDir dir;
        const QString app = dir.filePath(QStringLiteral("app"));
        QVERIFY(QDir().mkpath(app));
        const QString database = QDir(app).filePath(QStringLiteral("Biddery.mdb"));
        const QByteArray notes("not a database, but the user's file\n");
        writeFile(database, notes);
        const QString iniTemplate = dir.filePath(QStringLiteral("Gavelry.ini.template"));
        writeFile(iniTemplate, QByteArray("[Database]\nPassword=\n"));

        // Settings with a new password would lock the existing file out:
        // none are made, and the setup says why.
        const Run run = setupTool(app, iniTemplate);
        // Exit code 1, and the file keeps its bytes. No Gavelry.ini is written.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("settings of the existing database are missing")), qPrintable(run.err));
        QCOMPARE(fileBytes(database), notes);
        QVERIFY(!QFileInfo::exists(QDir(app).filePath(QStringLiteral("Gavelry.ini"))));
    }

    // First starts of an installed program at the same moment (a double
    // click): every round ends with settings whose password opens the
    // database and no half-made file, and every start succeeds.
    void simultaneousFirstStartsAgree()
    {
        // The shared folder stands in for the installation. Its settings name the password
        // "shared", and readme.txt is an extra file that must also reach each user folder.
        QTemporaryDir shared;
        writeFile(shared.filePath(QStringLiteral("Gavelry.ini")), QByteArray("[Database]\nPassword=shared\n"));
        writeFile(shared.filePath(QStringLiteral("readme.txt")), QByteArray("readme\n"));
        // Three starts in each of 20 rounds give the race between them many chances to show.
        constexpr int Starts = 3;
        QStringList failures;
        for (int round = 0; round < 20; ++round) {
            QTemporaryDir user;
            // Every thread waits on the latch, and count_down releases them together so their
            // layOut calls overlap.
            std::latch go(1);
            // Threads only record failures, under the mutex. The checks run on the main thread
            // after all threads have joined.
            QMutex failuresMutex;
            std::vector<std::thread> starts;
            for (int i = 0; i < Starts; ++i) {
                // round is copied for the message. Everything else is captured by reference, which
                // holds because each thread joins before the round's locals go out of scope.
                starts.emplace_back([&, round] {
                    go.wait();
                    try {
                        UserFolder::layOut(user.path(), shared.path());
                    } catch (const RuntimeError &e) {
                        const QMutexLocker lock(&failuresMutex);
                        failures << QStringLiteral("round %1: %2").arg(round).arg(e.description);
                    }
                });
            }
            go.count_down();
            for (std::thread &start : starts)
                start.join();
            // A 24-character password shows the user folder got a generated password, not the
            // six-character one from the shared settings.
            const QString password = DeploymentSettings::databasePassword(user.path());
            QCOMPARE(password.size(), 24);
            Database::OpenOptions options;
            options.password = password;
            const QString database = user.filePath(QStringLiteral("Biddery.mdb"));
            // errorCodeOf returning 0 means the open threw nothing, and the inner QCOMPARE checks
            // that the file is at the newest version.
            QCOMPARE(errorCodeOf([&] { QCOMPARE(Database::open(database, options)->userVersion(),
                                                SchemaUpgrade::newestVersion()); }),
                     0);
            // Hidden files are included, so a leftover temporary or lock file from any start would
            // fail the exact list.
            QCOMPARE(QDir(user.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList({QStringLiteral("Biddery.mdb"), QStringLiteral("Gavelry.ini"),
                                  QStringLiteral("readme.txt")}));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }

    // The same for two runs of the setup tool at once.
    void setupRunTwiceAtOnceMakesOneDatabase()
    {
        // Every round uses a new app folder, so both runs start with no database and no settings.
        QTemporaryDir dir;
        const QString iniTemplate = dir.filePath(QStringLiteral("Gavelry.ini.template"));
        writeFile(iniTemplate, QByteArray("[Database]\nPassword=Setup42\n"));
        for (int round = 0; round < 5; ++round) {
            const QString app = dir.filePath(QStringLiteral("app%1").arg(round));
            // Both processes are started back to back before either is waited on, so their work
            // overlaps.
            QProcess runs[2];
            for (QProcess &run : runs)
                run.start(QStringLiteral(GAVELRY_SETUP_EXE), {app, iniTemplate});
            for (QProcess &run : runs) {
                QVERIFY(run.waitForFinished(20000));
                QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                         run.readAllStandardError().constData());
            }
            Database::OpenOptions options;
            options.password = DeploymentSettings::databasePassword(app);
            QCOMPARE(Database::open(QDir(app).filePath(QStringLiteral("Biddery.mdb")), options)->userVersion(),
                     SchemaUpgrade::newestVersion());
            // Exactly the database and its settings remain, with no second or partial file.
            QCOMPARE(QDir(app).entryList(QDir::Files | QDir::Hidden),
                     QStringList({QStringLiteral("Biddery.mdb"), QStringLiteral("Gavelry.ini")}));
        }
    }

    // Settings already in the folder without a password: no database is
    // made (it would be an unencrypted one).
    void setupWithoutPasswordMakesNothing()
    {
        // The folder already has settings with a [Database] section but no Password key. The
        // template's Password is empty too.
        QTemporaryDir dir;
        const QString app = dir.filePath(QStringLiteral("app"));
        QVERIFY(QDir().mkpath(app));
        writeFile(QDir(app).filePath(QStringLiteral("Gavelry.ini")), QByteArray("[Database]\n"));
        const QString iniTemplate = dir.filePath(QStringLiteral("Gavelry.ini.template"));
        writeFile(iniTemplate, QByteArray("[Database]\nPassword=\n"));
        const Run run = setupTool(app, iniTemplate);
        // The tool fails and names the missing Password. No database file is made.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains(QStringLiteral("Password")));
        QVERIFY(!QFileInfo::exists(QDir(app).filePath(QStringLiteral("Biddery.mdb"))));
    }
};

// Generates a main() that runs every private slot of SchemaTest as a test, with init and cleanup
// around each.
QTEST_MAIN(SchemaTest)
#include "tst_schema.moc"
