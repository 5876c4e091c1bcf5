// Reading CSV files of spreadsheets and other tools into our tables: what
// is accepted and what is refused (with its line and reason), what our own
// export writes coming back byte for byte, and a cancelled import writing
// nothing.

#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "backup/TableExport.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "importing/CsvReader.h"
#include "importing/FileText.h"
#include "importing/ImportJob.h"
#include "importing/Importer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace gavelry;
using test::fileBytes;
using test::insertRow;
using test::TestAppFolder;

// Registers Duplicates so it can be a column type in test data and be read back with QFETCH.
Q_DECLARE_METATYPE(gavelry::Duplicates)

namespace {

// The plan the window starts from: everything detected and guessed.
ImportPlan guessedPlan(Database &db, const QByteArray &file, const QString &table,
                       Duplicates duplicates = Duplicates::Skip)
{
    // The caller chooses the table and duplicate rule; the preview fills in the rest.
    ImportPlan plan;
    plan.table = table;
    plan.duplicates = duplicates;
    // The preview reads the file against the table's columns to give its encoding, delimiter,
    // column targets and formats.
    const ImportPreview preview = Importer::preview(file, plan, db.tableColumns(table));
    plan.encoding = preview.encoding;
    plan.delimiter = preview.delimiter;
    plan.targets = preview.targets;
    plan.formats = preview.formats;
    return plan;
}

QString scalar(Database &db, const QString &sql)
{
    // The query must give at least one row; the first field of the first row is returned as text.
    return db.openRecordSet(sql, RecordSetType::Snapshot)->field(0).toText();
}

qint64 rowCount(Database &db, const QString &table)
{
    // The table name is bracket-quoted, so names with spaces work too.
    return db.openRecordSet(QStringLiteral("SELECT count(*) FROM [%1]").arg(table), RecordSetType::Snapshot)
        ->field(0)
        .toInt64();
}

// The table's indexes as declared: an import that sets them aside while it
// writes puts every one back, whether it commits or not.
QString indexSql(Database &db, const QString &table)
{
    // Ordering by name makes the joined CREATE statements comparable whatever order SQLite keeps
    // them in.
    return db
        .openRecordSet(QStringLiteral("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                                      "WHERE type = 'index' AND tbl_name = '%1' ORDER BY name)")
                           .arg(table),
                       RecordSetType::Snapshot)
        ->field(0)
        .displayText();
}

QByteArray exported(const std::shared_ptr<Database> &db, const QString &table, const QString &path)
{
    TableExport exporter(db, table, path);
    // Calls writeMore with 1000 until it returns true, then reads the whole file back.
    while (!exporter.writeMore(1000)) {
    }
    return fileBytes(path);
}

} // namespace

class ImporterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every row, so a hook left by cancelWritesNothing cannot reach other tests.
    void init() { Importer::setBeforeRowForTests({}); }

    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("quoted delimiter and line break")
            << QStringLiteral("a,\"b,\r\nc\",d\r\ne,f,g") << QStringLiteral(",")
            << QList<QStringList>{{"a", "b,\r\nc", "d"}, {"e", "f", "g"}} << QList<int>{1, 3};
        QTest::newRow("doubled quotes, empty quoted field")
            << QStringLiteral("\"say \"\"hi\"\"\",\"\",x\n") << QStringLiteral(",")
            << QList<QStringList>{{"say \"hi\"", "", "x"}} << QList<int>{1};
        QTest::newRow("semicolons, blank lines passed over")
            << QStringLiteral("a;b\n\n\nc;\n") << QStringLiteral(";")
            << QList<QStringList>{{"a", "b"}, {"c", ""}} << QList<int>{1, 4};
        // A lone CR ends a record as LF does.
        QTest::newRow("tabs, lone CR ends a record")
            << QStringLiteral("a\tb\rc\td") << QStringLiteral("\t")
            << QList<QStringList>{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2};
        // The pipe is detected although commas appear inside fields.
        QTest::newRow("pipes, commas inside")
            << QStringLiteral("a|b|c\n1,5|x|y,z\n") << QStringLiteral("|")
            << QList<QStringList>{{"a", "b", "c"}, {"1,5", "x", "y,z"}} << QList<int>{1, 2};
    }
    void records()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        // Detection on the same text must pick the row's delimiter.
        QCOMPARE(CsvReader::detectDelimiter(text), delimiter.front());
        CsvReader reader(text, delimiter.front());
        CsvLine record;
        QList<QStringList> read;
        QList<int> readLines;
        // next fills record and returns false once the text is used up.
        while (reader.next(record)) {
            read << record.fields;
            readLines << record.line;
        }
        QCOMPARE(read, records);
        QCOMPARE(readLines, lines);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << int(TextEncoding::Utf8)
                                        << QStringLiteral("café");
        QTest::newRow("UTF-8 without") << QByteArray("\xE2\x82\xAC 5") << int(TextEncoding::Utf8)
                                       << QStringLiteral("€ 5");
        QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80 \x96\x9C") << int(TextEncoding::Windows1252)
                                      << QStringLiteral("café € –œ");
        // Bytes rejected as UTF-8 are decoded as Windows-1252 instead.
        QTest::newRow("overlong UTF-8 is not UTF-8") << QByteArray("\xC0\xAF") << int(TextEncoding::Windows1252)
                                                     << QStringLiteral("À¯");
        // A multibyte sequence cut off at the end also means the file is not UTF-8.
        QTest::newRow("cut-off UTF-8 is not UTF-8") << QByteArray("ab\xC3") << int(TextEncoding::Windows1252)
                                                    << QStringLiteral("abÃ");
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, text);
        // The encoding is kept as an int in the data table and cast back here.
        QCOMPARE(int(FileText::detect(bytes)), encoding);
        QCOMPARE(FileText::decode(bytes, TextEncoding(encoding)), text);
    }

    void amountsAndDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("point");  // as read with a decimal point; "-" when it does not read
        QTest::addColumn<QString>("comma");
        QTest::newRow("plain") << "12.5" << "12.5" << "-";
        QTest::newRow("decimal comma") << "12,50" << "-" << "12.5";
        QTest::newRow("thousands, point") << "$1,234.50" << "1234.5" << "-";
        QTest::newRow("thousands, comma") << "1.234,50 €" << "-" << "1234.5";
        // Read with a decimal point, the comma is a thousands mark, giving 1234; read with a
        // decimal comma it gives 1.234.
        QTest::newRow("thousands, either") << "1,234" << "1234" << "1.234";
        QTest::newRow("blank thousands") << "1 234,5" << "-" << "1234.5";
        // Parentheses mean minus. With a decimal comma the point would be a thousands mark
        // followed by two digits only, so it does not read.
        QTest::newRow("parentheses") << "(3.25)" << "-3.25" << "-";
        QTest::newRow("sign after currency") << "USD -7" << "-7" << "-7";
        // Four decimal places are kept in full.
        QTest::newRow("smallest") << "0.0001" << "0.0001" << "-";
        QTest::newRow("not an amount") << "12abc" << "-" << "-";
    }
    void amountsAndDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, point);
        QFETCH(QString, comma);
        // Plain text of the parsed amount, or "-" when it does not read.
        const auto read = [&](DecimalMark mark) {
            const auto m = FieldFormat::parseAmount(text, mark);
            return m ? m->toPlainText() : QStringLiteral("-");
        };
        QCOMPARE(read(DecimalMark::Point), point);
        QCOMPARE(read(DecimalMark::Comma), comma);
    }

    // Each column's format comes from all of its values: one day above 12
    // settles the order; dots mean day first; only amounts whose comma is
    // followed by other than three digits make it a decimal comma.
    void guessedFormats_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("dates");
        QTest::addColumn<int>("decimals");
        // 15 cannot be a month, so day-first is settled for the whole column.
        QTest::newRow("day first") << QStringList{"01/02/2026", "15/12/2026 14:30"} << int(DateOrder::DayMonthYear)
                                   << int(DecimalMark::Point);
        QTest::newRow("month first") << QStringList{"01/02/2026", "12/15/2026"} << int(DateOrder::MonthDayYear)
                                     << int(DecimalMark::Point);
        QTest::newRow("dots") << QStringList{"01.02.2026", "03.04.2026"} << int(DateOrder::DayMonthYear)
                              << int(DecimalMark::Point);
        // ISO dates settle nothing, so the month-first order is kept.
        QTest::newRow("ISO") << QStringList{"2026-12-15 14:30:00", "2026-01-02"} << int(DateOrder::MonthDayYear)
                             << int(DecimalMark::Point);
        // "12,50" has two digits after its comma, which makes it a decimal comma; "1,234" alone
        // would leave it open.
        QTest::newRow("decimal comma") << QStringList{"1,234", "12,50"} << int(DateOrder::MonthDayYear)
                                       << int(DecimalMark::Comma);
        // A point in "12.50" makes the comma in "1,234" a thousands mark.
        QTest::newRow("decimal point") << QStringList{"1,234", "12.50"} << int(DateOrder::MonthDayYear)
                                       << int(DecimalMark::Point);
    }
    void guessedFormats()
    {
        QFETCH(QStringList, values);
        QFETCH(int, dates);
        QFETCH(int, decimals);
        FormatGuess guess;
        for (const QString &v : values)
            guess.add(v);
        QCOMPARE(int(guess.format().dates), dates);
        QCOMPARE(int(guess.format().decimals), decimals);
    }

    // Awkward files imported with the guessed mapping and formats into a
    // table that holds one purchase, ID X1, already.
    void files_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Duplicates>("duplicates");
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("updated");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("value");

        const QString buying = QStringLiteral("buying");
        // Headings map by meaning: Item No to ID, Title to Item, Final price to bid. The quoted
        // field keeps its semicolon and CRLF, and 12,50 is stored as 12.5.
        QTest::newRow("semicolons, decimal comma, line break in quotes")
            << buying << QByteArray("Item No;Title;Final price\r\n1;\"Lamp;\r\nbrass\";12,50\r\n2;Vase;3\r\n")
            << Duplicates::Skip << 2 << 0 << 0 << QStringList()
            << "SELECT [Item] || '|' || [bid] FROM buying WHERE ID = '1'" << "Lamp;\r\nbrass|12.5";
        // The BOM is not part of the first heading, so "ID" still maps.
        QTest::newRow("BOM before the headings")
            << buying << QByteArray("\xEF\xBB\xBFID,Item\n7,Caf\xC3\xA9\n") << Duplicates::Skip << 1 << 0 << 0
            << QStringList() << "SELECT [Item] FROM buying WHERE ID = '7'" << "Café";
        QTest::newRow("8-bit code page")
            << buying << QByteArray("ID,Item,Price\n1,Caf\xE9 \x80 5,5\n") << Duplicates::Skip << 1 << 0 << 0
            << QStringList() << "SELECT [Item] FROM buying WHERE ID = '1'" << "Café € 5";
        // End date maps to Close Date, stored as year-month-day text.
        QTest::newRow("dates with dots")
            << buying << QByteArray("ID,End date\n1,15.12.2026\n2,01.02.2026 14:30\n") << Duplicates::Skip << 2 << 0
            << 0 << QStringList() << "SELECT [Close Date] || '' FROM buying WHERE ID = '2'" << "2026-02-01 14:30:00";
        QTest::newRow("dates month first")
            << buying << QByteArray("ID,Closing date\n1,12/15/2026\n2,02/01/2026 2:30 PM\n") << Duplicates::Skip << 2
            << 0 << 0 << QStringList() << "SELECT [Close Date] || '' FROM buying WHERE ID = '2'" << "2026-02-01 14:30:00";
        QTest::newRow("a date that is none")
            << buying << QByteArray("ID,Close Date\n1,31.02.2026\n2,15.02.2026\n") << Duplicates::Skip << 1 << 0 << 0
            << QStringList{"Line 2: Close Date '31.02.2026' is not a date"}
            << "SELECT count(*) FROM buying WHERE ID = '1'" << "0";
        const QByteArray title51(51, 'x');
        QTest::newRow("51-character title")
            << buying << QByteArray("ID,Item\n1,") + QByteArray(50, 'y') + "\n2," + title51 + "\n" << Duplicates::Skip
            << 1 << 0 << 0 << QStringList{"Line 3: Item is 51 characters long, more than the 50 it holds"}
            << "SELECT count(*) FROM buying WHERE ID IN ('1', '2')" << "1";
        // Skip: the first 5 goes in; the second 5 and X1 are skipped. In rowid order the items
        // read "Old,A".
        QTest::newRow("ID twice and in the table, skipped")
            << buying << QByteArray("ID,Item\n5,A\n5,B\nX1,New\n") << Duplicates::Skip << 1 << 0 << 2 << QStringList()
            << "SELECT group_concat([Item]) FROM (SELECT [Item] FROM buying WHERE ID IN ('5', 'X1') ORDER BY rowid)" << "Old,A";
        // Update: the first 5 is inserted, then the second 5 overwrites it with B and X1 becomes
        // New, giving 1 imported and 2 updated.
        QTest::newRow("ID twice and in the table, updated")
            << buying << QByteArray("ID,Item\n5,A\n5,B\nX1,New\n") << Duplicates::Update << 1 << 2 << 0
            << QStringList() << "SELECT group_concat([Item]) FROM (SELECT [Item] FROM buying WHERE ID IN ('5', 'X1') ORDER BY rowid)" << "New,B";
        // Keep both: all three rows go in beside the existing X1, giving 4 rows.
        QTest::newRow("ID twice and in the table, both kept")
            << buying << QByteArray("ID,Item\n5,A\n5,B\nX1,New\n") << Duplicates::KeepBoth << 3 << 0 << 0
            << QStringList() << "SELECT count(*) FROM buying WHERE ID IN ('5', 'X1')" << "4";
        // "abc" is no amount and 70000 is too large for Quantity. The quoted "$1,234.50" keeps its
        // comma, and 2.5 is stored as 2.
        QTest::newRow("amounts and quantities refused")
            << buying << QByteArray("ID,bid,Qty\n1,abc,1\n2,3,70000\n3,\"$1,234.50\",2.5\n") << Duplicates::Skip << 1
            << 0 << 0
            << QStringList{"Line 2: bid 'abc' is not an amount", "Line 3: Quantity '70000' is too large"}
            << "SELECT [bid] || '|' || [Quantity] FROM buying WHERE ID = '3'" << "1234.5|2";
        // In the selling table, Sale price maps to Sold Price and Carrier to Ship Company; tabs
        // are detected.
        QTest::newRow("selling, tabs, price is the sold price")
            << QStringLiteral("selling") << QByteArray("Item No\tTitle\tSale price\tCarrier\n9\tX\t9.99\tUPS\n")
            << Duplicates::Skip << 1 << 0 << 0 << QStringList()
            << "SELECT [Sold Price] || '|' || [Ship Company] FROM selling WHERE ID = '9'" << "9.99|UPS";
        // Contacts are keyed by name, so the second Ann is skipped.
        QTest::newRow("contacts by name")
            << QStringLiteral("Contacts") << QByteArray("Full name|E-mail|Postcode\nAnn|a@x|12345\nAnn|b@x|\n")
            << Duplicates::Skip << 1 << 0 << 1 << QStringList()
            << "SELECT [Email] || '|' || [Zip] FROM Contacts WHERE Name = 'Ann'" << "a@x|12345";
    }
    void files()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, file);
        QFETCH(Duplicates, duplicates);
        QFETCH(int, imported);
        QFETCH(int, updated);
        QFETCH(int, skipped);
        QFETCH(QStringList, refused);
        QFETCH(QString, query);
        QFETCH(QString, value);

        // A fresh application folder for each row.
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        // X1 is put into buying even for rows on other tables; the counts are always taken on the
        // row's own table.
        insertRow(*db, QStringLiteral("buying"), {{QStringLiteral("ID"), Value("X1")}, {QStringLiteral("Item"), Value("Old")}});
        const qint64 before = rowCount(*db, table);

        // Checked first: the same counts, nothing written.
        const ImportPlan plan = guessedPlan(*db, file, table, duplicates);
        // With false the run is a check: it counts as a real run would but writes nothing.
        const ImportResult check = Importer::run(db, file, plan, false);
        QCOMPARE(rowCount(*db, table), before);
        QVERIFY(!check.written);

        const ImportResult result = Importer::run(db, file, plan, true);
        QVERIFY(result.written);
        QStringList reasons;
        for (const RefusedRow &row : result.refused)
            reasons << row.reason;
        QCOMPARE(reasons, refused);
        QCOMPARE(result.imported, imported);
        QCOMPARE(result.updated, updated);
        QCOMPARE(result.skipped, skipped);
        QCOMPARE(check.imported, imported);
        QCOMPARE(check.updated, updated);
        QCOMPARE(check.skipped, skipped);
        QCOMPARE(check.refused.size(), refused.size());
        // Only imported rows add to the count; updated ones replace rows already there.
        QCOMPARE(rowCount(*db, table), before + imported);
        QCOMPARE(scalar(*db, query), value);
    }

    // A column of the table chosen for two of the file's is refused before
    // anything is read.
    void columnMappedTwice()
    {
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        const QByteArray file("ID,Title,Item\n1,a,b\n");
        ImportPlan plan = guessedPlan(*db, file, QStringLiteral("buying"));
        // The guess sends Title to Item, so the later Item heading is left unmapped.
        QCOMPARE(plan.targets[2], -1); // the second heading for Item is left out
        // Two file columns now target one table column.
        plan.targets[2] = plan.targets[1];
        try {
            Importer::run(db, file, plan, true);
            // Reaching this line means the run did not throw.
            QFAIL("imported");
        } catch (const RuntimeError &e) {
            QCOMPARE(e.code, ErrorCode::InvalidPropertyValue);
            QVERIFY2(e.description.contains(QStringLiteral("Item")), qPrintable(e.description));
        }
        // The refusal comes before any row is written.
        QCOMPARE(scalar(*db, QStringLiteral("SELECT count(*) FROM buying WHERE ID = '1'")), QStringLiteral("0"));
    }

    // The refused rows as a file: the file's own columns and the reason.
    void refusedFile()
    {
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        const QByteArray file("ID;Close Date\n1;\"31.02.2026\"\n");
        // A check run is enough; the refused rows do not depend on writing.
        const ImportResult result = Importer::run(db, file, guessedPlan(*db, file, QStringLiteral("buying")), false);
        // The refused file is comma-separated with CRLF line ends and a Reason column, whatever
        // delimiter the source used; the source's quotes are gone.
        QCOMPARE(Importer::refusedFile(result),
                 QByteArray("\xEF\xBB\xBFID,Close Date,Reason\r\n1,31.02.2026,Line 2: Close Date '31.02.2026' is "
                            "not a date\r\n"));
    }

    // What our export writes imports back unchanged: export, import into
    // an empty table, export again gives the same bytes.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("buying") << QStringLiteral("buying");
        QTest::newRow("selling") << QStringLiteral("selling");
        QTest::newRow("Contacts") << QStringLiteral("Contacts");
    }
    void roundTrip()
    {
        QFETCH(QString, table);
        try {
            // Turns a RuntimeError into a failure that shows its code and description.
            roundTripOf(table);
        } catch (const RuntimeError &e) {
            QFAIL(qPrintable(QStringLiteral("%1 %2").arg(e.code).arg(e.description)));
        }
    }
    // Cancel while the rows are being written: nothing of them stays, and
    // the file can be written to at once.
    void cancelWritesNothing()
    {
        TestAppFolder folder;
        auto db = folder.openAsApplication();
        const qint64 before = rowCount(*db, QStringLiteral("buying"));
        const QString indexes = indexSql(*db, QStringLiteral("buying"));
        // The table must have its buying_id index for the index check to mean anything.
        QVERIFY(indexes.contains(QStringLiteral("buying_id")));
        QByteArray file("ID,Item\n");
        // 1000 rows, so the job is still writing when the hook holds it at row 300.
        for (int i = 0; i < 1000; ++i)
            file += QByteArray::number(i) + ",Thing\n";

        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        // Called before each row; at row 300 it raises held and waits up to 2000 × 5 ms, 10
        // seconds, for release.
        Importer::setBeforeRowForTests([&](qint64 row) {
            if (row != 300)
                return;
            held = true;
            for (int i = 0; i < 2000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        // The job reaches the database through its path and password.
        ImportJob job(db->path(), QString::fromLatin1(TestAppFolder::Password));
        QSignalSpy imported(&job, &ImportJob::imported);
        QSignalSpy failed(&job, &ImportJob::failed);
        QSignalSpy cancelled(&job, &ImportJob::cancelled);
        job.import(file, guessedPlan(*db, file, QStringLiteral("buying")));
        // The import runs in the background; QTRY_VERIFY processes events until the hook holds it.
        QTRY_VERIFY(held.load());
        // The job is held inside its transaction; Cancel lets it go on to
        // its next check and waits for it.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release = true;
        });
        job.cancel();
        releaser.join();
        // Cleared before the checks, so a failing check cannot leave the hook set.
        Importer::setBeforeRowForTests({});
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!job.busy());
        // Gives any late imported or failed signal time to arrive and be counted.
        QTest::qWait(50);
        QCOMPARE(imported.size(), 0);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(rowCount(*db, QStringLiteral("buying")), before);
        // The indexes set aside during writing are back as they were.
        QCOMPARE(indexSql(*db, QStringLiteral("buying")), indexes);
        // An insert at once shows the cancelled import left nothing holding the database.
        insertRow(*db, QStringLiteral("buying"), {{QStringLiteral("ID"), Value("after")}});
        QCOMPARE(rowCount(*db, QStringLiteral("buying")), before + 1);
    }

private:
    void roundTripOf(const QString &table)
    {
        TestAppFolder source;
        auto db = source.openAsApplication();
        // Emptied so the table holds only the rows made below.
        db->execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        // Awkward text for CSV and spreadsheets: quotes with a line break, formula-like text,
        // leading apostrophes, padding, a tab, both other delimiters, characters outside ASCII,
        // and an empty string.
        const QStringList awkward{
            QStringLiteral("Lamp, \"brass\"\r\nsecond line"), QStringLiteral("=HYPERLINK(\"x\")"),
            QStringLiteral("'=already quoted"), QStringLiteral("''-two"), QStringLiteral("café 漢字 €"),
            QStringLiteral("'tis"), QStringLiteral(" leading and trailing "), QStringLiteral("\tTab"),
            QStringLiteral("semi;colon|pipe"), QString()};
        const QVector<Column> columns = db->tableColumns(table);
        for (int row = 0; row < awkward.size(); ++row) {
            Parameters values;
            for (int c = 0; c < columns.size(); ++c) {
                const Column &column = columns[c];
                // Null falls on every fourth cell along the diagonals, but never in the first
                // column, the key. Row 1 column 3 is null; row 0 column 0 is not.
                const bool null = (row + c) % 4 == 0;
                Value v;
                switch (column.kind) {
                case ColumnKind::Money:
                    // Money cycles through four values, negative and large ones included.
                    v = Money::fromUnits(QList<qint64>{1, -125000, 123456789, 0}.at((row + c) % 4));
                    break;
                case ColumnKind::DateTime:
                    // Alternate rows take midnight or a leap day's last seconds.
                    v = row % 2 ? Value::localDateTime(QDate(2026, 12, 15), QTime(0, 0))
                                : Value::localDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
                    break;
                case ColumnKind::YesNo:
                    v = Value(row % 2 == 0);
                    break;
                case ColumnKind::Integer16:
                case ColumnKind::Integer32:
                    v = Value(qint64(row * 7 - 3));
                    break;
                default:
                    // Text columns take the awkward values shifted by column and cut to the
                    // column's length.
                    v = awkward[(row + c) % awkward.size()];
                    if (column.maxLength > 0)
                        v = v.toText().left(column.maxLength);
                    // An empty value becomes "00" and the row number, for example "009" for row 9
                    // in the first column, which keeps keys distinct.
                    if (v.toText().isEmpty())
                        v = Value(QStringLiteral("00%1").arg(row)); // the key, and an ID's leading zeros
                }
                values.push_back({column.name, null && c > 0 ? Value::null() : v});
            }
            insertRow(*db, table, values);
        }
        QTemporaryDir out;
        const QByteArray first = exported(db, table, out.filePath(QStringLiteral("first.csv")));

        TestAppFolder target;
        auto empty = target.openAsApplication();
        // The target table starts empty, with its indexes recorded before the import.
        empty->execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        const QString indexes = indexSql(*empty, table);
        const ImportPlan plan = guessedPlan(*empty, first, table);
        // Our export writes commas, and the guess must find them.
        QCOMPARE(plan.delimiter, u',');
        // Every column of the export must map; on failure the first unmapped position is shown.
        QVERIFY2(!plan.targets.contains(-1), qPrintable(QString::number(plan.targets.indexOf(-1))));
        const ImportResult result = Importer::run(empty, first, plan, true);
        QCOMPARE(result.refused.size(), 0);
        // All ten awkward rows go in, none refused.
        QCOMPARE(result.imported, awkward.size());
        // Exporting the imported table must give the first export byte for byte.
        QCOMPARE(exported(empty, table, out.filePath(QStringLiteral("second.csv"))), first);
        QCOMPARE(indexSql(*empty, table), indexes);
        // The same file could stand for other texts: the rows themselves
        // are compared as well.
        const QString password = QString::fromLatin1(TestAppFolder::Password);
        QCOMPARE(test::tableDigest(target.databasePath(), table, password),
                 test::tableDigest(source.databasePath(), table, password));
    }
};

// QTEST_GUILESS_MAIN makes a QCoreApplication only; these tests need no widgets.
QTEST_GUILESS_MAIN(ImporterTest)
#include "tst_importer.moc"
