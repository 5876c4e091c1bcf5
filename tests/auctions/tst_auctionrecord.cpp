// The Auction record as loadAuction builds it from a buying row, and the
// contact recorder that fills the address book whenever an auction is saved.
//
// Each case works on the delivered database of a fresh application folder;
// message boxes are recorded by the scripted platform.

#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "contacts/ContactRecorder.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/values/Auction.h"
#include "core/values/DateText.h"

#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::TestAppFolder;
using test::insertRow;
using test::reportedError;

namespace {

// A fresh folder whose database the application has open. `prepare` is run
// on another connection before that, for cases that need a changed schema.
struct Fixture
{
    TestAppFolder folder;
    std::shared_ptr<Database> db;
    ScriptedPlatform *platform = nullptr;

    explicit Fixture(const QString &prepare = QString())
    {
        platform = ScriptedPlatform::install();
        if (!prepare.isEmpty())
            folder.openSecondConnection()->executeScript(prepare);
        db = folder.openAsApplication();
    }

    // Inserts one row with the given columns (values bound as parameters).
    void insert(const QString &table, const std::vector<std::pair<QString, Value>> &columns)
    {
        insertRow(*db, table, columns);
    }
};

Value money(const char *text)
{
    return Value(*Money::parse(QString::fromLatin1(text)));
}

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

QString describe(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Empty: return QStringLiteral("<empty>");
    case Value::Kind::Null: return QStringLiteral("<null>");
    default: return v.displayText();
    }
}

QString describe(const QDateTime &d)
{
    return DateText::stored(d);
}

// Every property of an auction, one "name=value" line each, so that a whole
// record can be compared and a difference shows the property by name.
QStringList describe(const Auction &a)
{
    return {
        QStringLiteral("status=") + a.status,
        QStringLiteral("AlarmEnabled=") + QString::number(a.AlarmEnabled),
        QStringLiteral("Alarm=") + QString::number(a.Alarm),
        QStringLiteral("ItemReceivedDate=") + describe(a.ItemReceivedDate),
        QStringLiteral("PaymentSentDate=") + describe(a.PaymentSentDate),
        QStringLiteral("SellerEmail=") + a.SellerEmail,
        QStringLiteral("SellerName=") + a.SellerName,
        QStringLiteral("bid=") + QString::number(a.bid),
        QStringLiteral("Theme=") + describe(a.Theme),
        QStringLiteral("AdImage2FileName=") + describe(a.AdImage2FileName),
        QStringLiteral("AdImage2FileTitle=") + describe(a.AdImage2FileTitle),
        QStringLiteral("AdImage1FileTitle=") + describe(a.AdImage1FileTitle),
        QStringLiteral("AdImage1Filename=") + describe(a.AdImage1Filename),
        QStringLiteral("AdBGColor=") + a.AdBGColor,
        QStringLiteral("AdDescription=") + a.AdDescription,
        QStringLiteral("FeebackReceived=") + a.FeebackReceived,
        QStringLiteral("FeedbackLeft=") + a.FeedbackLeft,
        QStringLiteral("ItemLocation=") + describe(a.ItemLocation),
        QStringLiteral("ShipCompany=") + a.ShipCompany,
        QStringLiteral("ItemShippedDate=") + describe(a.ItemShippedDate),
        QStringLiteral("PaymentReceivedDate=") + describe(a.PaymentReceivedDate),
        QStringLiteral("Remarks=") + describe(a.Remarks),
        QStringLiteral("Auctioneer=") + describe(a.Auctioneer),
        QStringLiteral("BuyerName=") + describe(a.BuyerName),
        QStringLiteral("BuyerEmail=") + describe(a.BuyerEmail),
        QStringLiteral("AuctionType=") + describe(a.AuctionType),
        QStringLiteral("Quantity=") + QString::number(a.Quantity),
        QStringLiteral("OpenDate=") + describe(a.OpenDate),
        QStringLiteral("ShippingCost=") + QString::number(a.ShippingCost),
        QStringLiteral("ReservePrice=") + a.ReservePrice.toPlainText(),
        QStringLiteral("SoldPrice=") + a.SoldPrice.toPlainText(),
        QStringLiteral("HyperLink=") + a.HyperLink,
        QStringLiteral("CloseDate=") + describe(a.CloseDate),
        QStringLiteral("Item=") + describe(a.Item),
        QStringLiteral("Title=") + describe(a.Title),
        QStringLiteral("Description=") + describe(a.Description),
        QStringLiteral("ID=") + describe(a.ID),
    };
}

// A buying row with every mapped column set; `overrides` replace columns.
std::vector<std::pair<QString, Value>> fullRow(const QString &id,
                                               const std::vector<std::pair<QString, Value>> &overrides = {})
{
    std::vector<std::pair<QString, Value>> row = {
        {QStringLiteral("ID"), Value(id)},
        {QStringLiteral("Item"), Value("Brass \"ship\" lamp")},
        {QStringLiteral("Close Date"), Value(at(2024, 5, 16, 18, 30))},
        {QStringLiteral("HyperLink"), Value("https://auction.example/item/4711")},
        {QStringLiteral("bid"), money("12.50")},
        {QStringLiteral("Open Date"), Value(at(2024, 5, 9, 18, 30))},
        {QStringLiteral("Shipping Cost"), money("3.25")},
        {QStringLiteral("Quantity"), Value(2)},
        {QStringLiteral("Item Location"), Value("Dayton, OH")},
        {QStringLiteral("Seller Name"), Value("Pat O'Neil")},
        {QStringLiteral("Seller Email"), Value("pat@example.com")},
        {QStringLiteral("Auctioneer"), Value("eBay")},
        {QStringLiteral("Remarks"), Value("Paid by check.\nAsk for tracking.")},
        {QStringLiteral("Payment Sent Date"), Value(at(2024, 5, 17))},
        {QStringLiteral("Item Received Date"), Value(at(2024, 5, 21))},
        {QStringLiteral("Feedback Left"), Value("Great seller")},
        {QStringLiteral("Feedback Received"), Value("Prompt payment")},
        {QStringLiteral("Alarm"), Value(30)},
        {QStringLiteral("Alarm Enabled"), Value(true)},
        {QStringLiteral("Status"), Value("Auction Won")},
    };
    for (const auto &[name, value] : overrides) {
        for (auto &column : row) {
            if (column.first == name)
                column.second = value;
        }
    }
    return row;
}

// What loadAuction makes of fullRow(id): the buying properties filled, the
// selling ones at their initial values.
QStringList fullRowAuction(const QString &id)
{
    Auction a;
    a.ID = Value(id);
    a.Item = Value("Brass \"ship\" lamp");
    a.CloseDate = at(2024, 5, 16, 18, 30);
    a.HyperLink = QStringLiteral("https://auction.example/item/4711");
    a.bid = 12;
    a.OpenDate = at(2024, 5, 9, 18, 30);
    a.ShippingCost = 3;
    a.Quantity = 2;
    a.ItemLocation = Value("Dayton, OH");
    a.SellerName = QStringLiteral("Pat O'Neil");
    a.SellerEmail = QStringLiteral("pat@example.com");
    a.Auctioneer = Value("eBay");
    a.Remarks = Value("Paid by check.\nAsk for tracking.");
    a.PaymentSentDate = at(2024, 5, 17);
    a.ItemReceivedDate = at(2024, 5, 21);
    a.FeedbackLeft = QStringLiteral("Great seller");
    a.FeebackReceived = QStringLiteral("Prompt payment");
    a.Alarm = 30;
    a.AlarmEnabled = true;
    a.status = QStringLiteral("Auction Won");
    return describe(a);
}

QStringList replaced(QStringList lines, const QString &property, const QString &value)
{
    for (QString &line : lines) {
        if (line.startsWith(property + u'='))
            line = property + u'=' + value;
    }
    return lines;
}


// The Contacts rows as "name|email|auction id", in insertion order; null
// columns show as "<null>".
QStringList contacts(Database &db)
{
    QStringList rows;
    const auto rs = db.openRecordSet(QStringLiteral("SELECT [Name], [Email], [Auction ID] FROM Contacts ORDER BY rowid"),
                                     RecordSetType::Snapshot);
    for (const auto &row : rs->getRows())
        rows.append(describe(row[0]) + u'|' + describe(row[1]) + u'|' + describe(row[2]));
    return rows;
}

} // namespace

class AuctionRecordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every column of a buying row lands in its property, converted; the
    // selling-only properties keep their initial values. No message.
    void loadsEveryMappedColumn()
    {
        Fixture f;
        f.insert(QStringLiteral("buying"), fullRow(QStringLiteral("4711-A")));
        const auto a = loadAuction(QStringLiteral("4711-A"), QStringLiteral("buying"));
        QVERIFY(a);
        QCOMPARE(describe(*a), fullRowAuction(QStringLiteral("4711-A")));
        QCOMPARE(a->ID.kind(), Value::Kind::Text);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // bid and Shipping Cost become whole numbers, a half going to the even
    // neighbour.
    void roundsAmountsHalfToEven_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("whole");
        QTest::newRow("12.50") << QStringLiteral("12.50") << 12;
        QTest::newRow("13.50") << QStringLiteral("13.50") << 14;
        QTest::newRow("12.51") << QStringLiteral("12.51") << 13;
        QTest::newRow("12.49") << QStringLiteral("12.49") << 12;
        QTest::newRow("0.50") << QStringLiteral("0.50") << 0;
        QTest::newRow("1.50") << QStringLiteral("1.50") << 2;
        QTest::newRow("-2.50") << QStringLiteral("-2.50") << -2;
        QTest::newRow("whole 40") << QStringLiteral("40") << 40;
    }

    void roundsAmountsHalfToEven()
    {
        QFETCH(QString, amount);
        QFETCH(int, whole);
        Fixture f;
        const Value stored(*Money::parse(amount));
        f.insert(QStringLiteral("buying"),
                 {{QStringLiteral("ID"), Value("R1")}, {QStringLiteral("bid"), stored},
                  {QStringLiteral("Shipping Cost"), stored}});
        const auto a = loadAuction(QStringLiteral("R1"), QStringLiteral("buying"));
        QCOMPARE(a->bid, whole);
        QCOMPARE(a->ShippingCost, whole);
    }

    // A row holding nothing but its ID: null columns keep the initial
    // values, variant properties read back as null (not as empty text), the
    // table's defaults come through, and nothing is shown.
    void nullColumnsKeepInitialValuesSilently()
    {
        Fixture f;
        f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("N1")}});
        const auto a = loadAuction(QStringLiteral("N1"), QStringLiteral("buying"));

        QVERIFY(a->Item.isNull());
        QCOMPARE(a->Item.displayText(), QString());
        QStringList expected = describe(Auction());
        expected = replaced(expected, QStringLiteral("ID"), QStringLiteral("N1"));
        for (const char *variant : {"Item", "ItemLocation", "Auctioneer", "Remarks"})
            expected = replaced(expected, QString::fromLatin1(variant), QStringLiteral("<null>"));
        // The delivered table's defaults for a new row.
        expected = replaced(expected, QStringLiteral("Alarm"), QStringLiteral("15"));
        QCOMPARE(describe(*a), expected);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // An empty Close Date (null, or empty text written by another program)
    // gives the zero date; every other property is still filled.
    void emptyCloseDateGivesZeroDate_data()
    {
        QTest::addColumn<bool>("asEmptyText");
        QTest::newRow("null") << false;
        QTest::newRow("empty text") << true;
    }

    void emptyCloseDateGivesZeroDate()
    {
        QFETCH(bool, asEmptyText);
        Fixture f;
        f.insert(QStringLiteral("buying"),
                 fullRow(QStringLiteral("C1"), {{QStringLiteral("Close Date"), asEmptyText ? Value("") : Value::null()}}));
        const auto a = loadAuction(QStringLiteral("C1"), QStringLiteral("buying"));
        QCOMPARE(describe(*a), replaced(fullRowAuction(QStringLiteral("C1")), QStringLiteral("CloseDate"),
                                        describe(Auction::zeroDate())));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Two rows with one ID: the first one stored is loaded.
    void firstOfTwoRowsWithTheSameId()
    {
        Fixture f;
        f.insert(QStringLiteral("buying"), fullRow(QStringLiteral("X9")));
        f.insert(QStringLiteral("buying"),
                 fullRow(QStringLiteral("X9"), {{QStringLiteral("Item"), Value("Second row")},
                                                {QStringLiteral("bid"), money("99")}}));
        const auto a = loadAuction(QStringLiteral("X9"), QStringLiteral("buying"));
        QCOMPARE(a->Item.displayText(), QStringLiteral("Brass \"ship\" lamp"));
        QCOMPARE(a->bid, 12);
    }

    // The ID is bound as text, so IDs with quotes match exactly and an ID
    // matching nothing gives an auction with its initial values and no
    // message.
    void idMatchesExactly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("apostrophe") << QStringLiteral("O'Neil-7") << QStringLiteral("O'Neil-7") << true;
        QTest::newRow("double quote") << QStringLiteral("7\"x") << QStringLiteral("7\"x") << true;
        QTest::newRow("digits") << QStringLiteral("123456") << QStringLiteral("123456") << true;
        QTest::newRow("unknown") << QStringLiteral("123456") << QStringLiteral("654321") << false;
        QTest::newRow("prefix only") << QStringLiteral("123456") << QStringLiteral("1234") << false;
        QTest::newRow("injection text") << QStringLiteral("A1") << QStringLiteral("x' OR '1'='1") << false;
    }

    void idMatchesExactly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        Fixture f;
        f.insert(QStringLiteral("buying"), fullRow(stored));
        const auto a = loadAuction(asked, QStringLiteral("buying"));
        QVERIFY(a);
        QCOMPARE(describe(*a), found ? fullRowAuction(stored) : describe(Auction()));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // A table without some of the mapped columns: those properties keep
    // their initial values, the rest are filled, and the last failure is
    // reported after the load, unless it was a silent null failure.
    void missingColumnsReportTheLastFailure_data()
    {
        QTest::addColumn<bool>("statusNull");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("last column missing is reported")
            << false << QStringList{reportedError(3265) + QStringLiteral("Item not found in this collection.")};
        QTest::newRow("null after the missing ones is silent") << true << QStringList();
    }

    void missingColumnsReportTheLastFailure()
    {
        QFETCH(bool, statusNull);
        QFETCH(QStringList, messages);
        // Status stays (it is mapped last); everything from Close Date to
        // Alarm Enabled is gone.
        Fixture f(QStringLiteral("DROP VIEW AuctionsEnding; DROP TABLE buying;"
                                 "CREATE TABLE buying ([ID] TEXT, [Item] VARCHAR(50), [bid] MONEY, [Status] TEXT);"));
        f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("M1")},
                                            {QStringLiteral("Item"), Value("Lamp")},
                                            {QStringLiteral("bid"), money("4.50")},
                                            {QStringLiteral("Status"), statusNull ? Value::null() : Value("Pending")}});
        const auto a = loadAuction(QStringLiteral("M1"), QStringLiteral("buying"));
        Auction expected;
        expected.ID = Value("M1");
        expected.Item = Value("Lamp");
        expected.bid = 4;
        expected.status = statusNull ? QString() : QStringLiteral("Pending");
        QCOMPARE(describe(*a), describe(expected));
        QCOMPARE(f.platform->messageTexts(), messages);
    }

    // No buying table at all: an auction with its initial values, and the
    // engine's failure reported once.
    void missingTableIsReported()
    {
        Fixture f(QStringLiteral("DROP VIEW AuctionsEnding; DROP TABLE buying;"));
        const auto a = loadAuction(QStringLiteral("A1"), QStringLiteral("buying"));
        QVERIFY(a);
        QCOMPARE(describe(*a), describe(Auction()));
        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.startsWith(reportedError(3078)), qPrintable(f.platform->messages[0].text));
        QVERIFY(f.platform->messages[0].text.contains(QStringLiteral("buying")));
    }

    // recordContact: the partner is added unless that very name and e-mail
    // pair is in the book; nothing happens when both are empty. Seeds are
    // rows present before, "name|email|id".
    void recordContact_data()
    {
        QTest::addColumn<QStringList>("seeds");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("auctionId");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QStringList>("expected");

        const QString jo = QStringLiteral("Jo Smith");
        const QString joMail = QStringLiteral("jo@example.com");
        QTest::newRow("both empty: nothing") << QStringList() << QString() << QString() << QStringLiteral("A1") << 1
                                             << QStringList();
        QTest::newRow("new pair") << QStringList() << jo << joMail << QStringLiteral("A1") << 1
                                  << QStringList{QStringLiteral("Jo Smith|jo@example.com|A1")};
        QTest::newRow("same pair saved twice") << QStringList() << jo << joMail << QStringLiteral("A1") << 2
                                               << QStringList{QStringLiteral("Jo Smith|jo@example.com|A1")};
        QTest::newRow("known pair") << QStringList{QStringLiteral("Jo Smith|jo@example.com|A0")} << jo << joMail
                                    << QStringLiteral("A1") << 1
                                    << QStringList{QStringLiteral("Jo Smith|jo@example.com|A0")};
        QTest::newRow("known name, new email")
            << QStringList{QStringLiteral("Jo Smith|jo@example.com|A0")} << jo << QStringLiteral("jo@work.example")
            << QStringLiteral("A1") << 1
            << QStringList{QStringLiteral("Jo Smith|jo@example.com|A0"), QStringLiteral("Jo Smith|jo@work.example|A1")};
        QTest::newRow("known email, new name")
            << QStringList{QStringLiteral("Jo Smith|jo@example.com|A0")} << QStringLiteral("Joanne Smith") << joMail
            << QStringLiteral("A1") << 1
            << QStringList{QStringLiteral("Jo Smith|jo@example.com|A0"), QStringLiteral("Joanne Smith|jo@example.com|A1")};
        QTest::newRow("known pair with apostrophes")
            << QStringList{QStringLiteral("Dan O'Hara|o'hara@example.com|A0")} << QStringLiteral("Dan O'Hara")
            << QStringLiteral("o'hara@example.com") << QStringLiteral("A1") << 1
            << QStringList{QStringLiteral("Dan O'Hara|o'hara@example.com|A0")};
        QTest::newRow("new pair with quotes")
            << QStringList{QStringLiteral("Dan O'Hara|o'hara@example.com|A0")}
            << QStringLiteral("Dan \"Buzz\" O'Hara") << QStringLiteral("o'hara@example.com") << QStringLiteral("7'\"")
            << 2
            << QStringList{QStringLiteral("Dan O'Hara|o'hara@example.com|A0"),
                           QStringLiteral("Dan \"Buzz\" O'Hara|o'hara@example.com|7'\"")};
        QTest::newRow("name only, twice") << QStringList() << jo << QString() << QStringLiteral("A1") << 2
                                          << QStringList{QStringLiteral("Jo Smith||A1")};
        QTest::newRow("email only, known") << QStringList{QStringLiteral("|jo@example.com|A0")} << QString() << joMail
                                           << QStringLiteral("A1") << 1
                                           << QStringList{QStringLiteral("|jo@example.com|A0")};
        QTest::newRow("empty auction id") << QStringList() << jo << joMail << QString() << 1
                                          << QStringList{QStringLiteral("Jo Smith|jo@example.com|")};
    }

    void recordContact()
    {
        QFETCH(QStringList, seeds);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, auctionId);
        QFETCH(int, calls);
        QFETCH(QStringList, expected);
        Fixture f;
        for (const QString &seed : seeds) {
            const QStringList parts = seed.split(u'|');
            f.insert(QStringLiteral("Contacts"), {{QStringLiteral("Name"), Value(parts[0])},
                                                  {QStringLiteral("Email"), Value(parts[1])},
                                                  {QStringLiteral("Auction ID"), Value(parts[2])}});
        }
        for (int i = 0; i < calls; ++i)
            gavelry::recordContact(name, email, auctionId);
        QCOMPARE(contacts(*f.db), expected);
        // Only name, e-mail and auction ID are written.
        const auto others = f.db->openRecordSet(
            QStringLiteral("SELECT count(*) AS n FROM Contacts WHERE [Address] IS NOT NULL OR [Address2] IS NOT NULL "
                           "OR [City] IS NOT NULL OR [State] IS NOT NULL OR [Zip] IS NOT NULL "
                           "OR [Comments] IS NOT NULL OR [URL] IS NOT NULL"),
            RecordSetType::Snapshot);
        QCOMPARE(others->field(QStringLiteral("n")).toInt64(), 0);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // A database failure is reported and the caller goes on.
    void recordContactReportsFailures()
    {
        Fixture f(QStringLiteral("DROP TABLE Contacts;"));
        gavelry::recordContact(QStringLiteral("Jo"), QStringLiteral("jo@example.com"), QStringLiteral("A1"));
        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.startsWith(reportedError(3078)), qPrintable(f.platform->messages[0].text));
    }
};

QTEST_MAIN(AuctionRecordTest)
#include "tst_auctionrecord.moc"
