// The report library without windows: definitions and their errors, the
// check against the schema, the groups, sums and order of a run, the page
// layout, and the PDF export read back with pdftotext, cancelled half-way
// too.

#include "ReportFixture.h"
#include "support/FileSizeLimit.h"

#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/settings/AppContext.h"
#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPageJob.h"
#include "reports/ReportPainter.h"
#include "reports/ReportPdfFile.h"
#include "reports/ReportQuery.h"
#include "reports/ReportText.h"

#include <QDir>
#include <QPointer>

#include <limits>
#include <QSignalSpy>
#include <QtTest>

// Lets a Value be a column of the data-driven tests, so that QFETCH(Value, ...) in cellText can
// read it back.
Q_DECLARE_METATYPE(gavelry::Value)

using namespace gavelry;
using test::TestAppFolder;

namespace {

// The fixed print time that every painter here receives; it shows up in the exported text as
// "Printed 6/1/2024", so the expected lines never depend on the clock.
const QDateTime PrintedAt(QDate(2024, 6, 1), QTime(9, 0));

// A definition of the contacts table with the given lines after its head.
QString contactsDefinition(const QString &body)
{
    return QStringLiteral("gavelry-report: 1\ntitle: T\ntable: Contacts\n") + body;
}

// A fresh application folder for each test, with its database opened as the program opens it. The
// delivered definitions buyer.rpt, seller.rpt and contacts.rpt sit in that folder.
struct Fixture
{
    TestAppFolder folder;
    // This initializer uses folder, so folder must stay declared above db. Members are built in
    // declaration order.
    std::shared_ptr<Database> db = folder.openAsApplication();

    ReportData open(const QString &definitionFile) const
    {
        // Loads the definition from the fixture folder and binds it to the database. Definition
        // errors surface here as a RuntimeError.
        return ReportData(db, ReportDefinition::load(folder.file(definitionFile)));
    }
};

// Runs the whole export from the event loop and says how it ended.
ReportPageJob::Outcome exportPdf(const ReportData &data, const QString &path)
{
    // The order of construction follows the dependencies: the layout is built from the data, the
    // painter from both, and the job paints the layout's pages into the file.
    ReportLayout layout(data);
    ReportPainter painter(data, layout, PrintedAt);
    ReportPdfFile file(path, data.definition());
    ReportPageJob job(painter, layout.pageCount(), file);
    // The spy records the single finished(Outcome) emission. It can record it only because
    // initTestCase registered the Outcome type.
    QSignalSpy finished(&job, &ReportPageJob::finished);
    job.start();
    // A job that has not finished within a minute is reported as Failed. A caller cannot tell this
    // apart from a job that really failed.
    if (!finished.wait(60000))
        return ReportPageJob::Outcome::Failed;
    // The Outcome is the first argument of the first finished emission.
    return finished.first().first().value<ReportPageJob::Outcome>();
}

// A report of the buying table printing Item and bid, summing bid.
QString buyingDefinition(const QString &group, const QString &sort)
{
    // Only bid is summed. With the two columns below, Item is column 0 and bid is column 1, which
    // is why the tests read sums[1] and totals()[1].
    QString text = QStringLiteral("gavelry-report: 1\ntitle: T\ntable: buying\ntotals: bid\n");
    if (!group.isEmpty())
        text += QStringLiteral("group: ") + group + u'\n';
    if (!sort.isEmpty())
        text += QStringLiteral("sort: ") + sort + u'\n';
    return text + QStringLiteral("column: Item | Item | 40 | left | text\ncolumn: bid | Bid | 24 | right | money\n");
}

// Bytes put in place before an export. A failed or cancelled export must leave the target holding
// exactly these bytes.
const QByteArray PreviousExport("the previous export");

// The target of an export as an earlier one left it.
bool writePreviousExport(const QString &path)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(PreviousExport) == PreviousExport.size();
}

// The first cell of every row read, which is the Item column in definitions built by
// buyingDefinition.
QStringList items(const ReportData &data)
{
    QStringList names;
    for (const QStringList &cells : data.rowTexts(0, data.rowCount()))
        names << cells.first();
    return names;
}

// Returns the RuntimeError that f throws, or a default-constructed one when f throws nothing. Any
// other exception type passes through to the caller.
RuntimeError errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RuntimeError &e) {
        return e;
    }
    return {};
}

} // namespace

// Tests of the report engine with no windows, run by QTEST_MAIN below. Each slot builds its own
// Fixture, so no two tests share a database.
class ReportEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Definitions.
    void definitionErrors_data();
    void definitionErrors();
    void missingOrUnreadableFile_data();
    void missingOrUnreadableFile();
    void namesMatchWithoutCase();

    // The data of a run.
    void cellText_data();
    void cellText();
    void groupsSumsAndOrder();
    void noRows();
    void rowDeletedAfterOpening();
    void orderIsTheStatementOrder_data();
    void orderIsTheStatementOrder();
    void sumsStayExact_data();
    void sumsStayExact();
    void groupTooLargeForOneStep();
    void firstRowsBeforeTheRest();
    void rowsChangedWhileReading_data();
    void rowsChangedWhileReading();
    void reportOrderReadThroughIndex_data();
    void reportOrderReadThroughIndex();

    // Layout and PDF.
    void pageCountFollowsLineCount_data();
    void pageCountFollowsLineCount();
    void pdfHoldsRowsSubtotalsAndTotals();
    void pdfOfNoRows();
    void exportCancelledHalfWay();
    void exportEndedInItsLastSlice_data();
    void exportEndedInItsLastSlice();
    void exportDoesNotBlockOtherWriters();
    void exportToUnwritableFolderFails();
    void exportToAFullDiskFails_data();
    void exportToAFullDiskFails();
};

void ReportEngineTest::initTestCase()
{
    // QSignalSpy and QVariant::value<Outcome>() can only store and return the finished signal's
    // argument once its type is registered.
    qRegisterMetaType<ReportPageJob::Outcome>();
}

void ReportEngineTest::definitionErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // One valid column, reused by the rows that need a column that exists before the faulty
    // setting.
    const QString column = QStringLiteral("column: Name | Name | 40 | left | text\n");
    QTest::newRow("missing column")
        << contactsDefinition(column + QStringLiteral("column: Phone | Phone | 20 | left | text\n"))
        << ErrorCode::ItemNotFound
        << "The report definition 'case.rpt' names the column 'Phone', which the table 'Contacts' does not have.";
    QTest::newRow("missing sort column") << contactsDefinition(column + QStringLiteral("sort: Name, Phone desc\n"))
                                         << ErrorCode::ItemNotFound << "names the column 'Phone'";
    QTest::newRow("missing group column") << contactsDefinition(column + QStringLiteral("group: Country\n"))
                                          << ErrorCode::ItemNotFound << "names the column 'Country'";
    // The table is checked before the columns. Here the error names the missing table and not the
    // column Name.
    QTest::newRow("missing table")
        << QStringLiteral("gavelry-report: 1\ntable: Orders\n") + column << ErrorCode::TableNotFound
        << "The report definition 'case.rpt' names the table 'Orders', which is not in the database.";
    // A view named as the table is refused with the same code as a table that does not exist.
    QTest::newRow("a view is no table") << QStringLiteral("gavelry-report: 1\ntable: AuctionsEnding\n"
                                                          "column: ID | ID | 20 | left | text\n")
                                        << ErrorCode::TableNotFound << "names the table 'AuctionsEnding'";
    // Statement text in a name finds no column; brackets are refused at once.
    QTest::newRow("statement as a name")
        << contactsDefinition(QStringLiteral("column: Name FROM Contacts; DELETE FROM buying; -- | N | 40 | left | text\n"))
        << ErrorCode::ItemNotFound << "names the column 'Name FROM Contacts; DELETE FROM buying; --'";
    // Names are put inside square brackets in the statements (see the ORDER BY texts further
    // down), so a ']' could end the name early. It is refused while parsing, with the line number,
    // before the schema is looked at.
    QTest::newRow("bracket in a name")
        << contactsDefinition(QStringLiteral("column: Name] FROM buying; -- | N | 40 | left | text\n"))
        << ErrorCode::InvalidPropertyValue << "(line 4): the name 'Name] FROM buying; --' contains a bracket.";
    // The passwords of the online services are never printed, nor used
    // to sort or group what is.
    const QString userinfo = QStringLiteral("gavelry-report: 1\ntable: userinfo\n");
    // A password column is reported with the same code as a missing column, and its message says
    // why.
    QTest::newRow("password column")
        << userinfo + QStringLiteral("column: SMTPPassword | P | 40 | left | text\n") << ErrorCode::ItemNotFound
        << "The report definition 'case.rpt' names the column 'SMTPPassword' of the table 'userinfo', which holds a "
           "password and is never printed.";
    // Table and column names match without regard to case, and the message quotes them as the
    // definition wrote them.
    QTest::newRow("password column, other case")
        << QStringLiteral("gavelry-report: 1\ntable: USERINFO\ncolumn: ebaypassword | P | 40 | left | text\n")
        << ErrorCode::ItemNotFound << "names the column 'ebaypassword' of the table 'USERINFO', which holds a password";
    QTest::newRow("sorted by a password")
        << userinfo + QStringLiteral("column: First Name | N | 40 | left | text\nsort: ImageHostPassword\n")
        << ErrorCode::ItemNotFound << "names the column 'ImageHostPassword' of the table 'userinfo'";
    QTest::newRow("grouped by a password")
        << userinfo + QStringLiteral("column: First Name | N | 40 | left | text\ngroup: EbayPassword\n")
        << ErrorCode::ItemNotFound << "names the column 'EbayPassword' of the table 'userinfo'";
    // An empty text is an empty file, and it fails before any version check.
    QTest::newRow("empty file") << QString() << ErrorCode::InvalidPropertyValue << "the file is empty.";
    QTest::newRow("other format") << QStringLiteral("[Report]\ntable=Contacts\n") << ErrorCode::InvalidPropertyValue
                                  << "(line 1): a setting is written as 'name: value'.";
    // A version above 1 is refused. The message names both the version found and the one this
    // program reads.
    QTest::newRow("newer version") << QStringLiteral("gavelry-report: 2\n") << ErrorCode::InvalidPropertyValue
                                   << "format version 2 is not known to this program (it reads version 1).";
    QTest::newRow("unknown setting") << contactsDefinition(column + QStringLiteral("query: SELECT 1\n"))
                                     << ErrorCode::InvalidPropertyValue << "(line 5): 'query' is no setting";
    QTest::newRow("unknown format") << contactsDefinition(QStringLiteral("column: Name | N | 40 | left | euro\n"))
                                    << ErrorCode::InvalidPropertyValue << "the format 'euro' is none of";
    QTest::newRow("row count neither yes nor no")
        << contactsDefinition(column + QStringLiteral("row-count: off\n")) << ErrorCode::InvalidPropertyValue
        << "(line 5): row-count is yes or no.";
    QTest::newRow("four fields") << contactsDefinition(QStringLiteral("column: Name | N | 40 | left\n"))
                                 << ErrorCode::InvalidPropertyValue << "a column has five fields";
    QTest::newRow("total of text") << contactsDefinition(column + QStringLiteral("totals: Name\n"))
                                   << ErrorCode::InvalidPropertyValue
                                   << "the total 'Name' is neither a money nor an integer column.";
    QTest::newRow("total not printed") << contactsDefinition(column + QStringLiteral("totals: Zip\n"))
                                       << ErrorCode::InvalidPropertyValue
                                       << "the total 'Zip' is not one of the report's columns.";
    // A single 400 mm column is refused; the message gives the summed width of the columns.
    QTest::newRow("too wide") << contactsDefinition(QStringLiteral("column: Name | N | 400 | left | text\n"))
                              << ErrorCode::InvalidPropertyValue << "the columns are 400 mm wide";
    // A head followed by no column line at all.
    QTest::newRow("no column") << contactsDefinition(QString()) << ErrorCode::InvalidPropertyValue
                               << "there is no column.";
}

// Every fault is named with the file; schema faults are found before
// anything is read.
void ReportEngineTest::definitionErrors()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, message);
    Fixture f;
    // Parsing finds the syntax faults and the ReportData constructor finds the schema faults.
    // Running both inside the lambda lets one check cover every row of the table.
    const RuntimeError e = errorOf([&] { ReportData(f.db, ReportDefinition::parse(text, QStringLiteral("case.rpt"))); });
    QCOMPARE(e.code, code);
    // The expected message only has to be a part of the description. On failure, the whole
    // description is printed.
    QVERIFY2(e.description.contains(message), qPrintable(e.description));
    QVERIFY2(e.description.contains(u"case.rpt"), qPrintable(e.description));
}

void ReportEngineTest::missingOrUnreadableFile_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("code");
    QTest::newRow("missing") << false << ErrorCode::FileNotFound;
    QTest::newRow("unreadable (a folder)") << true << ErrorCode::PathFileAccess;
}

void ReportEngineTest::missingOrUnreadableFile()
{
    QFETCH(bool, present);
    QFETCH(int, code);
    Fixture f;
    const QString path = f.folder.file(QStringLiteral("contacts.rpt"));
    // The fixture folder starts out holding contacts.rpt, so the removal has to succeed. A folder
    // with the same name then makes the path present but unreadable.
    QVERIFY(QFile::remove(path));
    if (present)
        QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("contacts.rpt")));
    const RuntimeError e = errorOf([&] { ReportDefinition::load(path); });
    QCOMPARE(e.code, code);
    QVERIFY2(e.description.contains(path), qPrintable(e.description));
    // The other definitions still load.
    QCOMPARE(ReportDefinition::load(f.folder.file(QStringLiteral("buyer.rpt"))).table, QStringLiteral("buying"));
}

void ReportEngineTest::namesMatchWithoutCase()
{
    Fixture f;
    test::insertContact(*f.db, QStringLiteral("Ann"), QStringLiteral("ann@example.com"), QStringLiteral("Oslo"));
    const ReportData data(f.db, ReportDefinition::parse(QStringLiteral("gavelry-report: 1\ntable: contacts\n"
                                                                       "sort: NAME\n"
                                                                       "column: city | City | 40 | left | text\n"),
                                                        QStringLiteral("case.rpt")));
    // "contacts", "NAME" and "city" all find Contacts, Name and City. The single row comes back as
    // the one City cell.
    QCOMPARE(data.rowTexts(0, 1), QVector<QStringList>{{QStringLiteral("Oslo")}});
}

void ReportEngineTest::cellText_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    const int money = int(ReportFormat::Money), date = int(ReportFormat::Date), integer = int(ReportFormat::Integer),
              text = int(ReportFormat::Text);
    // Money is kept in ten-thousandths, so 125000 units are 12.5000. Zeros beyond the second
    // decimal are dropped, which gives "12.50".
    QTest::newRow("money, two decimals") << Value(Money::fromUnits(125000)) << money << "12.50";
    // 12345678000 units are 1234567.8000. That prints with thousands separators and two decimals
    // as "1,234,567.80".
    QTest::newRow("money, thousands") << Value(Money::fromUnits(12345678000)) << money << "1,234,567.80";
    // 5 units are 0.0005. Decimals beyond the second are kept when they are not zero.
    QTest::newRow("money, four decimals kept") << Value(Money::fromUnits(5)) << money << "0.0005";
    QTest::newRow("money, negative") << Value(Money::fromUnits(-500)) << money << "-0.05";
    // The smallest qint64 prints in full, without wrapping around when its sign is handled.
    QTest::newRow("money, most negative") << Value(Money::fromUnits(std::numeric_limits<qint64>::min())) << money
                                          << "-922,337,203,685,477.5808";
    // A plain integer in a money column counts as whole currency: 3 is "3.00", not 3
    // ten-thousandths.
    QTest::newRow("money from a whole number") << Value(qint64(3)) << money << "3.00";
    // A date prints as month/day/year without leading zeros, and the time of day is dropped.
    QTest::newRow("date") << Value(QDateTime(QDate(2024, 5, 1), QTime(22, 5))) << date << "5/1/2024";
    QTest::newRow("integer") << Value(qint64(-7)) << integer << "-7";
    QTest::newRow("text in a money column, as stored") << Value("n/a") << money << "n/a";
    QTest::newRow("text in a date column, as stored") << Value("soon") << date << "soon";
    // Line breaks and tabs each become one space, so a cell stays on one line.
    QTest::newRow("line breaks") << Value("two\nlines\tand a tab") << text << "two lines and a tab";
    // A null prints as an empty cell in any format.
    QTest::newRow("null") << Value::null() << money << "";
}

// A cell is one line of plain text; a value of another kind than its column
// is shown as stored, never dropped.
void ReportEngineTest::cellText()
{
    QFETCH(Value, value);
    QFETCH(int, format);
    QFETCH(QString, text);
    QCOMPARE(ReportText::cell(value, ReportFormat(format)), text);
}

// Groups in the stored order of their values (no status first), rows in
// close-date order within them, sums exact.
void ReportEngineTest::groupsSumsAndOrder()
{
    Fixture f;
    test::insertBoughtItems(*f.db);
    const ReportData data = f.open(QStringLiteral("buyer.rpt"));

    // insertBoughtItems wrote five rows, and all of them are read.
    QCOMPARE(data.rowCount(), 5);
    QStringList groups;
    for (int g = 0; g < data.groups().size(); ++g)
        groups << QStringLiteral("%1 %2+%3").arg(data.groupLabel(g)).arg(data.groups()[g].firstRow).arg(data.groups()[g].rowCount);
    // A group is written as "label firstRow+rowCount". The row without a status comes first and
    // its label is "(none)". Auction Won starts at row 1 with two rows, and Pending starts at row
    // 3 with two rows.
    QCOMPARE(groups, (QStringList{"(none) 0+1", "Auction Won 1+2", "Pending 3+2"}));

    QStringList ids;
    for (const QStringList &cells : data.rowTexts(0, 5))
        ids << cells[1];
    // Column 1 is the ID. Within each group the rows follow Close Date: 1001 (May 1) comes before
    // 1002 (May 3), and 1003 (May 2) before 1004 (May 4).
    QCOMPARE(ids, (QStringList{"1005", "1001", "1002", "1003", "1004"}));
    QCOMPARE(data.rowTexts(1, 1).first(),
             (QStringList{"5/1/2024", "1001", "Brass \"Ship's\" Lamp", "O'Brien & Sons", "12.50", "3.25", "1"}));

    // bid, Shipping Cost, Quantity are columns 4, 5, 6.
    const QVector<Value> &pending = data.groups()[2].sums;
    // Pending bids 1000 + 2000 = 3000 units, that is 0.30.
    QCOMPARE(pending[4].toMoney(), Money::fromUnits(3000));
    QCOMPARE(pending[5].toMoney(), Money::fromUnits(3000));
    // Pending quantities are 3 + 1 = 4.
    QCOMPARE(pending[6].toInt64(), 4);
    // The date column is not summed, so its slot in the sums is empty.
    QVERIFY(pending[0].isEmpty());
    // 125000 + 1001000 + 1000 + 2000 + 10000 = 1139000 units, printed as 113.90. Shipping adds up
    // to 37500 and quantity to 8 in the same way.
    QCOMPARE(data.totals()[4].toMoney(), Money::fromUnits(1139000));
    QCOMPARE(data.totals()[5].toMoney(), Money::fromUnits(37500));
    QCOMPARE(data.totals()[6].toInt64(), 8);
}

void ReportEngineTest::noRows()
{
    Fixture f;
    const ReportData data = f.open(QStringLiteral("buyer.rpt"));
    QCOMPARE(data.rowCount(), 0);
    QVERIFY(data.groups().isEmpty());
    // With no rows, the totals still hold a zero Money for the summed column.
    QCOMPARE(data.totals()[4].toMoney(), Money());
    const ReportLayout layout(data);
    // An empty report still has one page, which carries the totals line.
    QCOMPARE(layout.pageCount(), 1);
    QCOMPARE(layout.linesOfPage(0).size(), 1); // the totals line
    QCOMPARE(layout.linesOfPage(0).first().kind, ReportLayout::Line::Kind::Total);
}

// Rows are read when a page needs them: one deleted meanwhile (by another
// program) leaves an empty line, and the rest are still in place.
void ReportEngineTest::rowDeletedAfterOpening()
{
    Fixture f;
    test::insertBoughtItems(*f.db);
    const ReportData data = f.open(QStringLiteral("buyer.rpt"));
    // The second connection plays another program. The row is deleted after the report opened and
    // before any row text is read.
    f.folder.openSecondConnection()->execute(QStringLiteral("DELETE FROM buying WHERE ID = '1001'"));
    const QVector<QStringList> rows = data.rowTexts(0, 3);
    QCOMPARE(rows[0][1], QStringLiteral("1005"));
    // The deleted row keeps its place as seven empty cells, one for each column of buyer.rpt.
    QCOMPARE(rows[1], QStringList(7, QString()));
    QCOMPARE(rows[2][1], QStringLiteral("1002"));
}

void ReportEngineTest::orderIsTheStatementOrder_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("orderBy");
    // Each row gives the group and sort settings and the ORDER BY that must give the same order.
    // rowid is always appended as the last tie-breaker when the expected order is read.
    QTest::newRow("the delivered index") << "Status" << "Close Date, ID" << "[Status], [Close Date], [ID]";
    QTest::newRow("ties broken by storage order") << "Status" << "Close Date" << "[Status], [Close Date]";
    QTest::newRow("descending, nulls last") << "Status" << "Close Date desc, ID"
                                            << "[Status], [Close Date] DESC, [ID]";
    QTest::newRow("no group, no index") << "" << "ID desc, Close Date" << "[ID] DESC, [Close Date]";
    // With no group and no sort, the order is storage order.
    QTest::newRow("no order at all") << "" << "" << "rowid";
}

// The order read block by block, each block continuing from the last row
// before it, is the order of the one statement, ties and nulls included;
// the groups follow it.
void ReportEngineTest::orderIsTheStatementOrder()
{
    QFETCH(QString, group);
    QFETCH(QString, sort);
    QFETCH(QString, orderBy);
    Fixture f;
    test::insertTiedRows(f.db);
    // FirstRows reads only the first block, so the report is incomplete until readRest() reads the
    // remaining blocks.
    ReportData data(f.db, ReportDefinition::parse(buyingDefinition(group, sort), QStringLiteral("case.rpt")),
                    ReportData::Opening::FirstRows);
    QVERIFY(!data.isComplete());
    data.readRest();

    QStringList expected;
    // The reference order comes from a single statement over the whole table, with rowid breaking
    // any tie the given keys leave.
    for (const auto &row : f.db->openRecordSet(QStringLiteral("SELECT [Item] FROM buying ORDER BY %1, rowid").arg(orderBy),
                                               RecordSetType::Snapshot)->getRows())
        expected << row[0].toText();
    QCOMPARE(items(data), expected);

    if (group.isEmpty())
        return;
    QStringList groups;
    for (const ReportData::Group &g : data.groups())
        groups << QStringLiteral("%1 %2+%3").arg(g.value.displayText()).arg(g.firstRow).arg(g.rowCount);
    // i % 5 == 0 gives 90 rows with no status, and these sort first with an empty label. Of the
    // other 360 rows, the even ones are Lost (180) and the odd ones are Won (180), so the groups
    // are 0+90, 90+180 and 270+180.
    QCOMPARE(groups, (QStringList{" 0+90", "Lost 90+180", "Won 270+180"}));
}

void ReportEngineTest::sumsStayExact_data()
{
    QTest::addColumn<QString>("group");
    QTest::newRow("grouped, from the group and totals index") << "Status";
    QTest::newRow("grouped, no such index: rowid ranges") << "Seller Name";
    QTest::newRow("no groups: rowid ranges") << "";
}

// Sums read group by group or a rowid range at a time add up exactly, also
// over rowids far apart and the largest there is.
void ReportEngineTest::sumsStayExact()
{
    QFETCH(QString, group);
    Fixture f;
    // Explicit rowids, from 1 up to the largest qint64, for the six rows.
    const qint64 rowids[] = {1, 9999, 10000, 10001, 30000, std::numeric_limits<qint64>::max()};
    const qint64 bids[] = {1000, 1, 2, 3, 4, 5}; // 0.1, then ten-thousandths
    for (int i = 0; i < 6; ++i) {
        // The same :group value goes to both Status and Seller Name. Grouping by either column
        // therefore splits the rows the same way: three Won rows and three null ones.
        f.db->execute(QStringLiteral("INSERT INTO buying (rowid, [Item], [Status], [Seller Name], [bid]) "
                                     "VALUES (:rowid, :item, :group, :group, :bid)"),
                      {{QStringLiteral("rowid"), Value(rowids[i])},
                       {QStringLiteral("item"), QStringLiteral("r%1").arg(i)},
                       {QStringLiteral("group"), i < 3 ? Value(QStringLiteral("Won")) : Value::null()},
                       {QStringLiteral("bid"), Value(Money::fromUnits(bids[i]))}});
    }
    ReportData data(f.db, ReportDefinition::parse(buyingDefinition(group, QString()), QStringLiteral("case.rpt")));

    QCOMPARE(data.rowCount(), 6);
    // 1000 + 1 + 2 + 3 + 4 + 5 = 1015 units.
    QCOMPARE(data.totals()[1].toMoney(), Money::fromUnits(1015));
    if (group.isEmpty())
        return;
    QCOMPARE(data.groups().size(), 2);
    QCOMPARE(data.groups()[0].sums[1].toMoney(), Money::fromUnits(12)); // no group: 3 + 4 + 5
    // The Won group comes second because the null group sorts first. It holds 1000 + 1 + 2 = 1003
    // units.
    QCOMPARE(data.groups()[1].sums[1].toMoney(), Money::fromUnits(1003));
}

// A group of more rows than one step may read from the index is summed a
// rowid range at a time, with the other groups, to the same sums.
void ReportEngineTest::groupTooLargeForOneStep()
{
    Fixture f;
    // One recursive statement writes all 60000 rows. Its 0.0001 steps store i % 7 units as the
    // bid.
    f.db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                                 "INSERT INTO buying ([Item], [Status], [bid], [Quantity]) "
                                 "SELECT 'r' || i, CASE WHEN i % 20000 = 0 THEN NULL ELSE 'Won' END, "
                                 "i % 7 * 0.0001, 1 FROM n"));
    ReportData data(f.db, ReportDefinition::parse(buyingDefinition(QStringLiteral("Status"), QString()),
                                                  QStringLiteral("case.rpt")),
                    ReportData::Opening::FirstRows);
    // Reads every remaining block after the first one.
    data.readRest();

    QCOMPARE(data.rowCount(), 60000);
    QCOMPARE(data.groups().size(), 2);
    // The bids are i % 7 units: over 1..60000 that is 8571 runs of 0..6
    // (21 each) and then 1 + 2 + 3; the three multiples of 20000, in the
    // group without a status, have 1, 2 and 3.
    QCOMPARE(data.groups()[0].sums[1].toMoney(), Money::fromUnits(6));
    QCOMPARE(data.groups()[1].sums[1].toMoney(), Money::fromUnits(8571 * 21));
    QCOMPARE(data.totals()[1].toMoney(), Money::fromUnits(8571 * 21 + 6));
}

// Opened for the window, only the first rows' order is read: the first
// page is laid out as it will stay, and the rest (row and page counts, the
// last group's rows, the sums) comes with readMore().
void ReportEngineTest::firstRowsBeforeTheRest()
{
    Fixture f;
    test::insertTiedRows(f.db);
    ReportData data(f.db, ReportDefinition::parse(buyingDefinition(QStringLiteral("Status"), QStringLiteral("Close Date, ID")),
                                                  QStringLiteral("case.rpt")),
                    ReportData::Opening::FirstRows);
    ReportLayout layout(data);
    QVERIFY(!data.isComplete());
    QVERIFY(!layout.pageCountKnown());
    // Only part of the order is known after the first block.
    QVERIFY(data.rowCount() < 450);
    // The last group seen may still gain rows, so it is not marked closed yet.
    QVERIFY(!data.groups().last().closed);
    // Describes each line by its kind, group and row index. Two layouts can then be compared line
    // by line as text.
    const auto describe = [](const QVector<ReportLayout::Line> &lines) {
        QStringList text;
        for (const ReportLayout::Line &l : lines)
            text << QStringLiteral("%1/%2/%3").arg(int(l.kind)).arg(l.group).arg(l.row);
        return text;
    };
    const QStringList firstPage = describe(layout.linesOfPage(0));
    const QStringList firstRows = items(data).mid(0, 20);

    int steps = 0;
    // readMore() returns true once everything is read. steps counts the calls that left more to
    // read.
    while (!data.readMore())
        ++steps;
    // The layout is refreshed after the data is complete, so it knows the page count.
    layout.refresh();
    QVERIFY(steps >= 1);
    QVERIFY(layout.pageCountKnown());
    QCOMPARE(data.rowCount(), 450);
    // Reading the rest does not move anything on the first page.
    QCOMPARE(describe(layout.linesOfPage(0)), firstPage);
    QCOMPARE(items(data).mid(0, 20), firstRows);
    // The Won group has 180 rows, as counted in orderIsTheStatementOrder.
    QCOMPARE(data.groups().last().rowCount, 180);
    QCOMPARE(layout.linesOfPage(layout.pageCount() - 1).last().kind, ReportLayout::Line::Kind::Total);
    // 1 + 2 + ... + 450 ten-thousandths
    QCOMPARE(data.totals()[1].toMoney(), Money::fromUnits(450 * 451 / 2));
}

void ReportEngineTest::rowsChangedWhileReading_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("byAnotherProgram");
    QTest::addColumn<int>("printed");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("pending");
    // "lost1" is among the first rows read, "pending3" is not read yet.
    QTest::newRow("a row read moves to a later group")
        << "UPDATE buying SET [Status] = 'Pending' WHERE [Item] = 'lost1'" << false << 310 << 300 << 10;
    QTest::newRow("the same, by another program")
        << "UPDATE buying SET [Status] = 'Pending' WHERE [Item] = 'lost1'" << true << 310 << 300 << 10;
    // pending3 now sorts before every Lost row, inside the part already read. It is printed
    // nowhere, which leaves 309 rows and 9 Pending.
    QTest::newRow("a row not read yet moves into the part read")
        << "UPDATE buying SET [Status] = 'Auction Lost', [Close Date] = '2000-01-01 00:00:00' WHERE [Item] = 'pending3'"
        << false << 309 << 300 << 9;
    // A new row placed inside the part already read is not printed, so the count stays at 310.
    QTest::newRow("a row is added to the part read")
        << "INSERT INTO buying ([Item], [Status], [Close Date], [bid]) "
           "VALUES ('new', 'Auction Lost', '2000-01-01 00:00:00', 77)"
        << true << 310 << 300 << 10;
    // The deleted row keeps its line, blank and adding nothing to the sums.
    QTest::newRow("a row read is deleted") << "DELETE FROM buying WHERE [Item] = 'lost1'" << false << 310 << 300 << 10;
    QTest::newRow("a row read gets another bid")
        << "UPDATE buying SET [bid] = 1000 WHERE [Item] = 'lost1'" << true << 310 << 300 << 10;
}

// Rows written while a report reads its order in steps: every row is
// printed once at most, and each group's count and sums, and the totals,
// are those of the rows printed.
void ReportEngineTest::rowsChangedWhileReading()
{
    QFETCH(QString, change);
    QFETCH(bool, byAnotherProgram);
    QFETCH(int, printed);
    QFETCH(int, lost);
    QFETCH(int, pending);
    Fixture f;
    {
        Transaction transaction(f.db);
        // Close dates are one minute apart, so within a status the rows sort by i.
        for (int i = 0; i < 310; ++i) {
            const bool isLost = i < 300;
            f.db->execute(QStringLiteral("INSERT INTO buying ([Item], [Status], [Close Date], [bid]) "
                                         "VALUES (:item, :status, :close, :bid)"),
                          {{QStringLiteral("item"), QStringLiteral("%1%2").arg(isLost ? "lost" : "pending").arg(isLost ? i : i - 300)},
                           {QStringLiteral("status"), isLost ? QStringLiteral("Auction Lost") : QStringLiteral("Pending")},
                           {QStringLiteral("close"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                           {QStringLiteral("bid"), Value(Money::fromUnits(10000 + i))}});
        }
        transaction.commit();
    }
    ReportData data(f.db, ReportDefinition::parse(buyingDefinition(QStringLiteral("Status"), QStringLiteral("Close Date, ID")),
                                                  QStringLiteral("case.rpt")),
                    ReportData::Opening::FirstRows);
    // The first block read at opening is 200 rows.
    QCOMPARE(data.rowCount(), 200);
    if (byAnotherProgram)
        f.folder.openSecondConnection()->execute(change);
    else
        f.db->execute(change);
    data.readRest();

    QCOMPARE(data.rowCount(), printed);
    QStringList names = items(data);
    names.removeAll(QString()); // a deleted row prints blank
    // With blanks removed, no Item is printed twice.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    QCOMPARE(data.groups().size(), 2);
    QCOMPARE(data.groups()[0].rowCount, lost);
    QCOMPARE(data.groups()[1].rowCount, pending);
    qint64 total = 0;
    for (const ReportData::Group &g : data.groups()) {
        qint64 printedSum = 0;
        // rows() gives the stored values. A null bid, as a deleted row leaves, adds nothing, so
        // the sums can be checked against exactly what was printed.
        for (const QVector<Value> &row : data.rows(g.firstRow, g.rowCount))
            printedSum += row[1].isNull() ? 0 : row[1].toMoney().units();
        QCOMPARE(g.sums[1].toMoney().units(), printedSum);
        total += printedSum;
    }
    QCOMPARE(data.totals()[1].toMoney().units(), total);
}

void ReportEngineTest::reportOrderReadThroughIndex_data()
{
    QTest::addColumn<QString>("definition");
    QTest::newRow("Items Bought") << "buyer.rpt";
    QTest::newRow("Items Sold") << "seller.rpt";
    QTest::newRow("Contacts List") << "contacts.rpt";
}

// The delivered reports' order, from the start and from where a block
// ended, is a read of an index: no sort of the whole table before the first
// block, whatever its size.
void ReportEngineTest::reportOrderReadThroughIndex()
{
    QFETCH(QString, definition);
    Fixture f;
    const ReportDefinition d = ReportDefinition::load(f.folder.file(definition));
    const ReportQuery query(*f.db, d);
    // The first condition is empty: the read of the very first block.
    QStringList conditions{QString()};
    for (int depth = 0; depth < query.sortKeyCount(); ++depth) {
        QStringList parts;
        for (int i = 0; i < depth; ++i)
            parts << query.sortColumn(i) + QStringLiteral(" = 'x'");
        // Each condition continues after a block that ended at a given depth. With keys A and B,
        // this gives "A > 'x'" and then "A = 'x' AND B > 'x'".
        parts << query.sortColumn(depth) + QStringLiteral(" > 'x'");
        conditions << parts.join(QStringLiteral(" AND "));
    }
    QStringList equal;
    for (int i = 0; i < query.sortKeyCount(); ++i)
        equal << query.sortColumn(i) + QStringLiteral(" = 'x'");
    // Continuing inside a run of rows whose keys are all equal, ordered by rowid.
    conditions << equal.join(QStringLiteral(" AND ")) + QStringLiteral(" AND rowid > 5");
    for (const QString &condition : conditions) {
        // The block statement of 200 rows is prefixed with EXPLAIN QUERY PLAN. Column 3 of each
        // result row is SQLite's detail text for one step of the plan.
        const auto plan = f.db->openRecordSet(QStringLiteral("EXPLAIN QUERY PLAN ") + query.keySql(condition, 200),
                                              RecordSetType::Snapshot);
        QStringList steps;
        for (const auto &row : plan->getRows())
            steps << row.value(3).toText();
        QVERIFY2(steps.join(u'\n').contains(QStringLiteral("INDEX")), qPrintable(steps.join(u'\n')));
        // A TEMP B-TREE step would mean a sort outside any index.
        QVERIFY2(!steps.join(u'\n').contains(QStringLiteral("TEMP B-TREE")), qPrintable(steps.join(u'\n')));
    }
}

void ReportEngineTest::pageCountFollowsLineCount_data()
{
    QTest::addColumn<int>("contacts");
    QTest::addColumn<int>("pages");
    // Letter portrait, 12 mm margins, 5 mm rows: 51 rows of which 4 frame
    // the page, so 47 contacts a page.
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("a full page") << 47 << 1;
    QTest::newRow("one more") << 48 << 2;
    // 21 pages hold 987 rows, and the last 13 go on a 22nd page.
    QTest::newRow("many") << 1000 << 22;
}

void ReportEngineTest::pageCountFollowsLineCount()
{
    QFETCH(int, contacts);
    QFETCH(int, pages);
    Fixture f;
    for (int i = 0; i < contacts; ++i)
        test::insertContact(*f.db, QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')), QString(), QString());
    const ReportData data = f.open(QStringLiteral("contacts.rpt"));
    const ReportLayout layout(data);
    // Lines per page do not depend on how many contacts there are.
    QCOMPARE(layout.linesPerPage(), 47);
    QCOMPARE(layout.pageCount(), pages);
    const QVector<ReportLayout::Line> last = layout.linesOfPage(pages - 1);
    QCOMPARE(last.last().row, contacts - 1);
    // The last page starts at row (pages - 1) * 47; for 1000 contacts that is row 987.
    QCOMPARE(last.first().row, (pages - 1) * 47);
    QCOMPARE(data.rowTexts(last.last().row, 1).first().first(), QStringLiteral("C%1").arg(contacts - 1, 5, 10, QLatin1Char('0')));
}

void ReportEngineTest::pdfHoldsRowsSubtotalsAndTotals()
{
    Fixture f;
    test::insertBoughtItems(*f.db);
    const QString path = f.folder.file(QStringLiteral("bought.pdf"));
    // Exports the five rows of insertBoughtItems with buyer.rpt.
    QCOMPARE(exportPdf(f.open(QStringLiteral("buyer.rpt")), path), ReportPageJob::Outcome::Done);
    const QStringList lines = test::pdfLines(path);
    // pdfLines squeezes runs of blanks, so cells are separated by single spaces. Auction Won
    // subtotals to 12.50 + 100.10 = 112.60, and the total is 1.00 + 112.60 + 0.30 = 113.90.
    const QStringList expected = {
        "Items Bought",
        "5 rows Printed 6/1/2024",
        "Closed Item No. Item Seller Bid Shipping Qty",
        "Status: (none) (1)",
        "5/5/2024 1005 Clock Zoë 1.00 0.00 1",
        "Subtotal (none) 1.00 0.00 1",
        "Status: Auction Won (2)",
        "5/1/2024 1001 Brass \"Ship's\" Lamp O'Brien & Sons 12.50 3.25 1",
        "5/3/2024 1002 Kaffeemühle Jürgen Weiß 100.10 0.20 2",
        "Subtotal Auction Won 112.60 3.45 3",
        "Status: Pending (2)",
        "5/2/2024 1003 Tea set Ann 0.10 0.10 3",
        "5/4/2024 1004 Plate Ann 0.20 0.20 1",
        "Subtotal Pending 0.30 0.30 4",
        "Total 113.90 3.75 8",
        "Page 1 of 1",
    };
    QCOMPARE(lines, expected);
}

void ReportEngineTest::pdfOfNoRows()
{
    Fixture f;
    const QString path = f.folder.file(QStringLiteral("empty.pdf"));
    // seller.rpt over a selling table with no rows still exports without error.
    QCOMPARE(exportPdf(f.open(QStringLiteral("seller.rpt")), path), ReportPageJob::Outcome::Done);
    const QStringList lines = test::pdfLines(path);
    QVERIFY2(lines.contains(QStringLiteral("No rows to report. Printed 6/1/2024")), qPrintable(lines.join(u'\n')));
    // Two summed money columns, each shown as zero.
    QVERIFY2(lines.contains(QStringLiteral("Total 0.00 0.00")), qPrintable(lines.join(u'\n')));
}

// Cancel between two slices: the target keeps what it held, and no
// temporary file is left beside it.
void ReportEngineTest::exportCancelledHalfWay()
{
    Fixture f;
    {
        Transaction transaction(f.db);
        // One transaction for 2000 contacts; the report will run to many pages.
        for (int i = 0; i < 2000; ++i)
            test::insertContact(*f.db, QStringLiteral("C%1").arg(i), QStringLiteral("c%1@example.com").arg(i), QString());
        transaction.commit();
    }
    const ReportData data = f.open(QStringLiteral("contacts.rpt"));
    const ReportLayout layout(data);
    ReportPainter painter(data, layout, PrintedAt);
    const QString path = f.folder.file(QStringLiteral("contacts.pdf"));
    QVERIFY(writePreviousExport(path));
    // The folder listing taken before the export, target included. Comparing with it after the run
    // finds any file left beside the target.
    const QStringList before = QDir(f.folder.path()).entryList(QDir::Files);

    ReportPdfFile file(path, data.definition());
    ReportPageJob job(painter, layout.pageCount(), file);
    // One-millisecond slices give many progress emissions, so the cancel lands between two slices.
    job.setSliceMs(1);
    QSignalSpy finished(&job, &ReportPageJob::finished);
    // Asks to cancel once at least half of the pages are done. Using the job as receiver ties the
    // connection to its lifetime.
    connect(&job, &ReportPageJob::progress, &job, [&job](int done, int total) {
        if (done >= total / 2)
            job.cancel();
    });
    job.start();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().value<ReportPageJob::Outcome>(), ReportPageJob::Outcome::Cancelled);
    // The job stops between half of the pages and all of them.
    QVERIFY(job.pagesDone() >= layout.pageCount() / 2);
    QVERIFY(job.pagesDone() < layout.pageCount());

    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), before);
    // The target still holds the bytes written before the export.
    QCOMPARE(test::fileBytes(path), PreviousExport);
}

void ReportEngineTest::exportEndedInItsLastSlice_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("sliceMs");
    // A 60000 ms slice paints every page in one slice. A 0 ms slice paints one page per slice.
    QTest::newRow("cancelled, one slice") << false << 60000;
    QTest::newRow("cancelled, the last of several slices") << false << 0;
    QTest::newRow("deleted, one slice") << true << 60000;
    QTest::newRow("deleted, the last of several slices") << true << 0;
}

// A handler of the progress may run the event loop (a modal progress
// dialog's setValue() does), and a Cancel click or a closing window may end
// the job, or delete it, there: also in the slice that painted the last
// page. The job then leaves its sink alone: it ends once, as cancelled (or
// not at all when deleted), the target keeps what it held and nothing is
// left beside it.
void ReportEngineTest::exportEndedInItsLastSlice()
{
    QFETCH(bool, deleted);
    QFETCH(int, sliceMs);
    Fixture f;
    {
        Transaction transaction(f.db);
        for (int i = 0; i < 150; ++i)
            test::insertContact(*f.db, QStringLiteral("C%1").arg(i), QString(), QString());
        transaction.commit();
    }
    const ReportData data = f.open(QStringLiteral("contacts.rpt"));
    const ReportLayout layout(data);
    // 150 contacts at 47 a page fill 4 pages.
    QVERIFY(layout.pageCount() >= 3);
    ReportPainter painter(data, layout, PrintedAt);
    const QString path = f.folder.file(QStringLiteral("contacts.pdf"));
    QVERIFY(writePreviousExport(path));
    const QStringList before = QDir(f.folder.path()).entryList(QDir::Files);

    // The job is on the heap, so the handler can delete it, and the QPointer becomes null once it
    // is gone. The job owns its ReportPdfFile.
    QPointer<ReportPageJob> job =
        new ReportPageJob(painter, layout.pageCount(), std::make_unique<ReportPdfFile>(path, data.definition()));
    job->setSliceMs(sliceMs);
    QList<ReportPageJob::Outcome> outcomes;
    // Records every outcome. A second emission, or one after deletion, would show up here.
    connect(job, &ReportPageJob::finished, this, [&](ReportPageJob::Outcome outcome) { outcomes << outcome; });
    int slices = 0;
    bool ended = false;
    connect(job, &ReportPageJob::progress, this, [&](int done, int total) {
        ++slices;
        // Acts only on the progress of the slice that painted the last page.
        if (done < total)
            return;
        ended = true;
        if (deleted)
            delete job.data();
        else
            job->cancel();
    });
    job->start();
    // Runs the event loop until the handler has ended or deleted the job.
    QTRY_VERIFY(ended);
    QTest::qWait(50); // what the job would still do after the slice
    // One progress signal for the single long slice, or one per page for 0 ms slices.
    QCOMPARE(slices, sliceMs ? 1 : layout.pageCount());
    if (deleted) {
        // The deleted job reports no outcome at all.
        QVERIFY(!job);
        QCOMPARE(outcomes, QList<ReportPageJob::Outcome>());
    } else {
        QCOMPARE(outcomes, QList<ReportPageJob::Outcome>{ReportPageJob::Outcome::Cancelled});
        // A cancelled job is no longer running. It has no parent, so the test deletes it.
        QVERIFY(!job->running());
        delete job.data();
    }
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), before);
    QCOMPARE(test::fileBytes(path), PreviousExport);
}

// Between two slices no statement is open: another program's write goes
// through at once, without waiting for a lock.
void ReportEngineTest::exportDoesNotBlockOtherWriters()
{
    Fixture f;
    {
        Transaction transaction(f.db);
        for (int i = 0; i < 500; ++i)
            test::insertContact(*f.db, QStringLiteral("C%1").arg(i), QString(), QString());
        transaction.commit();
    }
    const ReportData data = f.open(QStringLiteral("contacts.rpt"));
    const ReportLayout layout(data);
    ReportPainter painter(data, layout, PrintedAt);
    ReportPdfFile file(f.folder.file(QStringLiteral("c.pdf")), data.definition());
    ReportPageJob job(painter, layout.pageCount(), file);
    job.setSliceMs(1);
    auto other = f.folder.openSecondConnection();
    // A zero busy timeout makes any write that meets a lock fail at once with a RuntimeError, with
    // no waiting.
    other->setBusyTimeout(0);
    int writes = 0;
    QString failure;
    // The write runs between slices, in the progress handler. A failure keeps its description for
    // the check below.
    connect(&job, &ReportPageJob::progress, &job, [&] {
        try {
            test::insertContact(*other, QStringLiteral("During"), QString(), QString());
            ++writes;
        } catch (const RuntimeError &e) {
            failure = e.description;
        }
    });
    QSignalSpy finished(&job, &ReportPageJob::finished);
    job.start();
    QVERIFY(finished.wait(60000));
    QCOMPARE(failure, QString());
    // At least two writes went through, so more than one gap between slices was tried.
    QVERIFY(writes >= 2);
}

void ReportEngineTest::exportToUnwritableFolderFails()
{
    Fixture f;
    const ReportData data = f.open(QStringLiteral("contacts.rpt"));
    // A path inside a folder that does not exist.
    const QString path = f.folder.file(QStringLiteral("no such folder/contacts.pdf"));
    ReportPdfFile file(path, data.definition());
    // begin() opening the target fails with a RuntimeError whose description names the path.
    const RuntimeError e = errorOf([&] { file.begin(); });
    QCOMPARE(e.code, ErrorCode::PathFileAccess);
    QVERIFY2(e.description.contains(path), qPrintable(e.description));
}

void ReportEngineTest::exportToAFullDiskFails_data()
{
    QTest::addColumn<int>("contacts");
    // 150 contacts give a few pages; 6000 give 128. The limit is hit at a different point in each
    // case.
    QTest::newRow("found when the file is put in place") << 150;
    QTest::newRow("found while the pages are written") << 6000;
}

// A disk that fills up (here a file size limit) fails the export with one
// error naming the file; the previous export stays, and nothing is left
// beside it.
void ReportEngineTest::exportToAFullDiskFails()
{
    QFETCH(int, contacts);
    Fixture f;
    // One recursive statement writes :count contacts.
    f.db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
                                 "INSERT INTO Contacts ([Name], [Email]) SELECT 'C' || i, 'c' || i || '@example.com' FROM n"),
                  {{QStringLiteral("count"), Value(contacts)}});
    const ReportData data = f.open(QStringLiteral("contacts.rpt"));
    const ReportLayout layout(data);
    // Makes sure each data row has the size its name describes: 150 contacts fit in 4 pages and
    // 6000 need 128.
    QVERIFY(contacts < 1000 ? layout.pageCount() < 100 : layout.pageCount() > 100);
    ReportPainter painter(data, layout, PrintedAt);
    const QString path = f.folder.file(QStringLiteral("contacts.pdf"));
    QVERIFY(writePreviousExport(path));
    const QStringList before = QDir(f.folder.path()).entryList(QDir::Files);

    ReportPdfFile file(path, data.definition());
    ReportPageJob job(painter, layout.pageCount(), file);
    QSignalSpy finished(&job, &ReportPageJob::finished);
    {
        // The limit lasts only while the job runs. It is lifted when the block ends, before the
        // files are checked.
        const test::FileSizeLimit limit(6000);
        job.start();
        QVERIFY(finished.wait(60000));
    }
    QCOMPARE(finished.first().first().value<ReportPageJob::Outcome>(), ReportPageJob::Outcome::Failed);
    // A failed job keeps the error that ended it, with the path named in its description.
    QVERIFY(job.error());
    QCOMPARE(job.error()->code, ErrorCode::PathFileAccess);
    QVERIFY2(job.error()->description.contains(path), qPrintable(job.error()->description));
    // The disk error leaves nothing beside the target and does not touch its earlier contents.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), before);
    QCOMPARE(test::fileBytes(path), PreviousExport);
}

// Builds main() from the test class; the moc output included below supplies its Qt slot metadata.
QTEST_MAIN(ReportEngineTest)
#include "tst_reportengine.moc"
