// What the buying has committed this month, and the "want only one" groups
// behind it: the figure from the auctions as stored, the status bar's text,
// when the figure is read again, and groups made, left, and their
// alternatives' alarms turned off on a win and taken back.
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "money/Commitment.h"
#include "money/CommitmentWatch.h"
#include "money/MoneySettings.h"
#include "money/PurchaseCosts.h"
#include "money/WantGroups.h"

#include <QtTest>

using namespace gavelry;

namespace {

// 16 December 2026, noon.
const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0));

Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// One buying auction and its costs, as a case puts it in the file.
struct Auction
{
    // Each field's default is what a case gets when it leaves that field out, so a case names only
    // what it tests.
    const char *id = "";
    // Stored as SQL null, not as empty text; the commitment cases use this null status for an
    // armed auction that is neither won, lost nor pending.
    const char *status = nullptr; // null: never set
    bool paid = false;
    bool armed = false;
    // Two days after Now is 18 December, still inside the month Now falls in, so an armed auction
    // with this default counts among this month's bids.
    QDateTime close = Now.addDays(2);
    // A bid is the price of one item; the commitment cases multiply it by the quantity.
    const char *bid = "0";
    int quantity = 1;
    const char *shipping = "0";
    // Left null together with currency and group, store writes no buyingCosts row, so the auction
    // has no costs beyond its bid and shipping.
    const char *tax = nullptr; // null: no buyingCosts row
    const char *fees = "0";
    const char *currency = nullptr;
    const char *rate = nullptr;
    // Any non-zero number is written as the group in the buyingCosts row; auctions sharing a
    // number are one "want only one" group.
    int group = 0; // 0: none
};

// Writes one buying row for the auction and, only when it has tax, a currency or a group, a
// buyingCosts row with the same ID; fees alone do not bring the second row.
void store(Database &db, const Auction &a)
{
    // A null pointer becomes a SQL null rather than empty text, so an unset status, currency or
    // rate reads back as null.
    const auto text = [](const char *t) { return t ? Value(QString::fromLatin1(t)) : Value::null(); };
    // The Item text is "Item " followed by the id, which disarmAndUndo checks as "Item B".
    test::insertRow(db, QStringLiteral("buying"),
                    {{QStringLiteral("ID"), text(a.id)},
                     {QStringLiteral("Item"), Value(QStringLiteral("Item ") + QString::fromLatin1(a.id))},
                     {QStringLiteral("Status"), text(a.status)},
                     {QStringLiteral("Payment Sent Date"), a.paid ? Value(Now.addDays(-1)) : Value::null()},
                     {QStringLiteral("Alarm Enabled"), Value(a.armed)},
                     {QStringLiteral("Close Date"), Value(a.close)},
                     {QStringLiteral("bid"), Value(money(a.bid))},
                     {QStringLiteral("Quantity"), Value(qint64(a.quantity))},
                     {QStringLiteral("Shipping Cost"), Value(money(a.shipping))}});
    // Without this early return every auction would get a costs row, and the "no buyingCosts row"
    // case could not be stored.
    if (!a.tax && !a.currency && !a.group)
        return;
    // When the row is written only for a currency or a group, Tax is stored as zero, so cost sums
    // still find a number there.
    test::insertRow(db, QStringLiteral("buyingCosts"),
                    {{QStringLiteral("ID"), text(a.id)},
                     {QStringLiteral("Tax"), Value(money(a.tax ? a.tax : "0"))},
                     {QStringLiteral("Payment Fees"), Value(money(a.fees))},
                     {QStringLiteral("Currency"), text(a.currency)},
                     {QStringLiteral("Rate"), text(a.rate)},
                     {QStringLiteral("Want Group"), a.group ? Value(qint64(a.group)) : Value::null()}});
}

// Reads whether one auction's alarm is on; the callers pass only ids they stored, so the record
// set always has a row for moveFirst to land on.
bool armed(Database &db, const QString &id)
{
    const auto rs = db.openRecordSet(QStringLiteral("SELECT [Alarm Enabled] FROM buying WHERE [ID] = :id"),
                                     RecordSetType::Snapshot, {{QStringLiteral("id"), Value(id)}});
    rs->moveFirst();
    return rs->field(0).toBool();
}

// Keeps the order the list came in, so comparing its result also checks the order a WantGroups
// call returned.
QStringList ids(const QList<WantGroups::Auction> &auctions)
{
    QStringList list;
    for (const auto &a : auctions)
        list << a.id;
    return list;
}

} // namespace

// Lets QList<Auction> be a QTest data column; without it addColumn and QFETCH for the auction
// lists would not compile.
Q_DECLARE_METATYPE(QList<Auction>)

class BudgetTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestAppFolder> m_folder;
    std::shared_ptr<Database> m_db;

    // One entry per given id, in the same order, holding the id's group or nothing when it is in
    // none, so a whole layout is compared in one QCOMPARE.
    QList<std::optional<qint64>> groups(const QStringList &auctionIds)
    {
        QList<std::optional<qint64>> found;
        for (const QString &id : auctionIds)
            found << WantGroups::groupOf(*m_db, id);
        return found;
    }

private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so every case starts from a
    // new, empty application folder.
    void init()
    {
        m_folder = std::make_unique<test::TestAppFolder>();
        m_db = m_folder->openAsApplication();
    }
    void cleanup()
    {
        // The connection is released before the folder it was opened from.
        m_db.reset();
        m_folder.reset();
    }

    // Amounts are compared as plain text; leftOut counts the group alternatives passed over
    // because a higher bid in their group was counted.
    void commitment_data()
    {
        QTest::addColumn<QList<Auction>>("auctions");
        QTest::addColumn<QString>("wonUnpaid");
        QTest::addColumn<int>("wonCount");
        QTest::addColumn<QString>("bids");
        QTest::addColumn<int>("bidCount");
        QTest::addColumn<int>("leftOut");

        QTest::newRow("nothing") << QList<Auction>{} << "0" << 0 << "0" << 0 << 0;
        // Won and unpaid counts bid, shipping, tax and fees: 100 + 10.5 + 7.25 + 3.1 = 120.85.
        QTest::newRow("won unpaid: bid, shipping, tax and payment fees")
            << QList<Auction>{{.id = "W", .status = "Auction Won", .bid = "100", .shipping = "10.5", .tax = "7.25",
                               .fees = "3.1"}}
            << "120.85" << 1 << "0" << 0 << 0;
        // A won, unpaid auction counts whenever it closed; only armed bids are limited to the
        // month.
        QTest::newRow("won last year and still unpaid: owed now")
            << QList<Auction>{{.id = "W", .status = "Auction Won", .close = Now.addYears(-1), .bid = "40"}}
            << "40" << 1 << "0" << 0 << 0;
        QTest::newRow("won and paid")
            << QList<Auction>{{.id = "W", .status = "Auction Won", .paid = true, .bid = "40"}} << "0" << 0 << "0" << 0 << 0;
        // Being won takes the auction out of the bids, so it is counted once, with its shipping:
        // 40 + 5 = 45.
        QTest::newRow("won, with its alarm still on: counted once, as won")
            << QList<Auction>{{.id = "W", .status = "Auction Won", .armed = true, .bid = "40", .shipping = "5"}}
            << "45" << 1 << "0" << 0 << 0;
        // An armed bid counts without its shipping: 25.5, not 34.5.
        QTest::newRow("armed, closing this month: its bid")
            << QList<Auction>{{.id = "A", .armed = true, .bid = "25.5", .shipping = "9"}} << "0" << 0 << "25.5" << 1 << 0;
        // This case and the next fix the month's end as exclusive: 23:59:59 on 31 December is in,
        // midnight on 1 January is out.
        QTest::newRow("armed, closing at the month's last second")
            << QList<Auction>{{.id = "A", .armed = true, .close = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                               .bid = "25"}}
            << "0" << 0 << "25" << 1 << 0;
        QTest::newRow("armed, closing as next month begins")
            << QList<Auction>{{.id = "A", .armed = true, .close = QDateTime(QDate(2027, 1, 1), QTime(0, 0)), .bid = "25"}}
            << "0" << 0 << "0" << 0 << 0;
        QTest::newRow("armed, closed already")
            << QList<Auction>{{.id = "A", .armed = true, .close = Now.addSecs(-60), .bid = "25"}} << "0" << 0 << "0" << 0 << 0;
        QTest::newRow("not armed") << QList<Auction>{{.id = "A", .bid = "25"}} << "0" << 0 << "0" << 0 << 0;
        // A lost status takes an armed auction out; the next case shows a pending one stays in.
        QTest::newRow("armed but lost")
            << QList<Auction>{{.id = "A", .status = "Auction Lost", .armed = true, .bid = "25"}} << "0" << 0 << "0" << 0 << 0;
        QTest::newRow("armed, pending")
            << QList<Auction>{{.id = "A", .status = "Pending", .armed = true, .bid = "25"}} << "0" << 0 << "25" << 1 << 0;
        // 10 × 3 = 30 for A, and B's quantity of nought is taken as one, giving 7; 30 + 7 = 37
        // from two auctions.
        QTest::newRow("a bid is for each item; a quantity of nought buys one")
            << QList<Auction>{{.id = "A", .armed = true, .bid = "10", .quantity = 3},
                              {.id = "B", .armed = true, .bid = "7", .quantity = 0}}
            << "0" << 0 << "37" << 2 << 0;
        // Amounts are multiplied by their row's rate: (100 + 10 + 0) × 1.27 = 139.7, and 15000 ×
        // 0.00641234 = 96.1851.
        QTest::newRow("in another currency, converted")
            << QList<Auction>{{.id = "W", .status = "Auction Won", .bid = "100", .shipping = "10", .tax = "0",
                               .currency = "GBP", .rate = "1.27"},
                              {.id = "A", .armed = true, .bid = "15000", .tax = "0", .currency = "JPY",
                               .rate = "0.00641234"}}
            << "139.7" << 1 << "96.1851" << 1 << 0;
        // Group 1 counts only B's 55, and D's 5 is added: 60 from two counted entries, with A and
        // C the two left out.
        QTest::newRow("a group once, at its highest bid")
            << QList<Auction>{{.id = "A", .armed = true, .bid = "40", .group = 1},
                              {.id = "B", .armed = true, .bid = "55", .group = 1},
                              {.id = "C", .armed = true, .bid = "30", .group = 1},
                              {.id = "D", .armed = true, .bid = "5"}}
            << "0" << 0 << "60" << 2 << 2;
        // A's 100 EUR at 1.1 is 110 and beats B's 105; compared as stored, 100 would have lost to
        // 105.
        QTest::newRow("a group's highest bid in the home currency")
            << QList<Auction>{{.id = "A", .armed = true, .bid = "100", .tax = "0", .currency = "EUR", .rate = "1.1",
                               .group = 4},
                              {.id = "B", .armed = true, .bid = "105", .group = 4}}
            << "0" << 0 << "110" << 1 << 1;
        // Group 1 gives 20 and group 2 gives 30, so 50 from two entries, with A and D left out.
        QTest::newRow("two groups, each once")
            << QList<Auction>{{.id = "A", .armed = true, .bid = "10", .group = 1},
                              {.id = "B", .armed = true, .bid = "20", .group = 1},
                              {.id = "C", .armed = true, .bid = "30", .group = 2},
                              {.id = "D", .armed = true, .bid = "3", .group = 2}}
            << "0" << 0 << "50" << 2 << 2;
        // B closes next month, so it is neither counted nor left out; the group gives only A's 10.
        QTest::newRow("a group member out of this month is not counted")
            << QList<Auction>{{.id = "A", .armed = true, .bid = "10", .group = 1},
                              {.id = "B", .armed = true, .close = Now.addMonths(1), .bid = "90", .group = 1}}
            << "0" << 0 << "10" << 1 << 0;
    }

    void commitment()
    {
        QFETCH(QList<Auction>, auctions);
        QFETCH(QString, wonUnpaid);
        QFETCH(int, wonCount);
        QFETCH(QString, bids);
        QFETCH(int, bidCount);
        QFETCH(int, leftOut);
        // Every auction of the case is in the file before Commitment::of reads it.
        for (const Auction &auction : auctions)
            store(*m_db, auction);
        const Commitment c = Commitment::of(*m_db, Now);
        QCOMPARE(c.wonUnpaid.toPlainText(), wonUnpaid);
        QCOMPARE(c.wonUnpaidCount, wonCount);
        QCOMPARE(c.bids.toPlainText(), bids);
        QCOMPARE(c.bidCount, bidCount);
        QCOMPARE(c.alternativesLeftOut, leftOut);
        // Whatever the case, the total is exactly the won and bid parts added.
        QCOMPARE(c.total(), c.wonUnpaid + c.bids);
    }

    // Exact to the ten-thousandth however many amounts are added: a
    // floating-point sum of these would be off.
    void commitmentIsExact()
    {
        // A hundred rows of 0.1 are stored, all under the id "A"; the expected 10 shows all
        // hundred are counted.
        for (int i = 0; i < 100; ++i)
            store(*m_db, {.id = "A", .armed = true, .bid = "0.1"});
        QCOMPARE(Commitment::of(*m_db, Now).bids, money("10"));
    }

    // over and shown are the flags the status bar needs besides its text.
    void statusText_data()
    {
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("budget"); // empty: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("shown");
        // Amounts show with two decimals and a thousands separator, and the home currency's name
        // after them.
        QTest::newRow("within the budget") << "312.4" << "USD" << "500" << "Committed this month: 312.40 of 500.00 USD"
                                           << false << true;
        // Equal to the budget is not over it: the comparison is strict.
        QTest::newRow("exactly the budget") << "500" << "USD" << "500" << "Committed this month: 500.00 of 500.00 USD"
                                            << false << true;
        // The excess is the figure less the budget: 1612.40 − 500.00 = 1112.40.
        QTest::newRow("over the budget")
            << "1612.4" << "USD" << "500" << "Committed this month: 1,612.40 of 500.00 USD, 1,112.40 over budget" << true
            << true;
        QTest::newRow("no budget") << "312.4" << "USD" << "" << "Committed this month: 312.40 USD" << false << true;
        // With no home currency named the text ends at the amount, with no currency after it.
        QTest::newRow("no home currency named") << "312.4" << "" << "" << "Committed this month: 312.40" << false
                                                << true;
        // Only with no budget and nothing committed is the text not worth showing; the next case
        // shows a budget keeps it shown at zero.
        QTest::newRow("no budget, nothing committed") << "0" << "USD" << "" << "Committed this month: 0.00 USD"
                                                      << false << false;
        QTest::newRow("a budget, nothing committed") << "0" << "EUR" << "250" << "Committed this month: 0.00 of 250.00 EUR"
                                                     << false << true;
    }

    void statusText()
    {
        QFETCH(QString, committed);
        QFETCH(QString, home);
        QFETCH(QString, budget);
        QFETCH(QString, text);
        QFETCH(bool, over);
        QFETCH(bool, shown);
        // Only bids is set; the won part stays at its default, so the figure compared is the
        // committed amount alone.
        Commitment c;
        c.bids = *Money::parse(committed);
        // An empty budget text stands for no budget and becomes nullopt; any other is parsed as an
        // amount.
        const MoneySettings settings{home, budget.isEmpty() ? std::nullopt : Money::parse(budget)};
        QCOMPARE(c.statusText(settings), text);
        QCOMPARE(c.isOverBudget(settings), over);
        QCOMPARE(c.isWorthShowing(settings), shown);
    }

    // The tooltip names the parts and the groups counted once.
    void partsText()
    {
        // W is won and unpaid at 12; A and B form one group whose higher bid, 55, is the only bid
        // counted.
        store(*m_db, {.id = "W", .status = "Auction Won", .bid = "12"});
        store(*m_db, {.id = "A", .armed = true, .bid = "40", .group = 1});
        store(*m_db, {.id = "B", .armed = true, .bid = "55", .group = 1});
        const Commitment c = Commitment::of(*m_db, Now);
        // The settings are a home currency and a monthly budget, in that order, as in statusText.
        QCOMPARE(c.partsText({QStringLiteral("USD"), money("100")}),
                 QStringLiteral("Won, not yet paid: 12.00 USD (1 auction)\n"
                                "Bids on armed auctions closing this month: 55.00 USD (1 auction)\n"
                                "\"Want only one\" groups counted once, at their highest bid: 1 (1 left out)\n"
                                "Monthly budget: 100.00 USD"));
    }

    // The figure is read again only when the data changed, an armed auction
    // closed, the month turned, or the clock went back; not on every ask.
    void watchReadsAgainOnlyWhenNeeded()
    {
        // A closes an hour after Now, within the month, so it counts until then.
        const QDateTime close = Now.addSecs(3600);
        store(*m_db, {.id = "A", .armed = true, .close = close, .bid = "40"});
        CommitmentWatch watch;
        // The first refresh always reads, and returns true because it did.
        QVERIFY(watch.refresh(*m_db, Now));
        QCOMPARE(watch.commitment().bids, money("40"));
        // Ten seconds on, nothing has changed and no armed auction has closed, so refresh returns
        // false and reads nothing.
        QVERIFY(!watch.refresh(*m_db, Now.addSecs(10)));
        // One second before A closes is still no reason to read again.
        QVERIFY(!watch.refresh(*m_db, close.addSecs(-1)));

        // A new row is a change in the data, so the next refresh reads again: 40 + 2 = 42.
        store(*m_db, {.id = "B", .armed = true, .close = Now.addDays(3), .bid = "2"});
        QVERIFY(watch.refresh(*m_db, Now.addSecs(20)));
        QCOMPARE(watch.commitment().bids, money("42"));

        // Writing the money settings also counts as a change, and the watch then holds the new
        // budget.
        MoneySettings::write(*m_db, {QStringLiteral("USD"), money("30")});
        QVERIFY(watch.refresh(*m_db, Now.addSecs(30)));
        QCOMPARE(watch.settings().monthlyBudget, money("30"));

        // A closed, with no write in between.
        QVERIFY(watch.refresh(*m_db, close));
        QCOMPARE(watch.commitment().bids, money("2"));
        // A day on, B is still open, so nothing is read.
        QVERIFY(!watch.refresh(*m_db, Now.addDays(1)));
        // B closes on the 19th; then nothing until the month turns.
        QVERIFY(watch.refresh(*m_db, Now.addDays(4)));
        // From then to the month's last second no armed auction closes and nothing is written.
        QVERIFY(!watch.refresh(*m_db, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))));
        // Midnight on 1 January turns the month, which forces a read.
        QVERIFY(watch.refresh(*m_db, QDateTime(QDate(2027, 1, 1), QTime(0, 0))));
        // Going back to Now is a clock going backwards, which also forces a read.
        QVERIFY(watch.refresh(*m_db, Now));

        // Another program's write.
        auto other = m_folder->openSecondConnection();
        // Opening that connection writes nothing, so no read follows.
        QVERIFY(!watch.refresh(*m_db, Now.addSecs(1)));
        // C, with the default close two days on, is written through the other connection only.
        store(*other, {.id = "C", .armed = true, .bid = "1"});
        // The watch still sees that write; at Now plus two seconds A, B and C are all open: 40 + 2
        // + 1 = 43.
        QVERIFY(watch.refresh(*m_db, Now.addSecs(2)));
        QCOMPARE(watch.commitment().bids, money("43"));
    }

    // A group is exactly the auctions made one; those taken from another
    // group leave it, and a group left with one auction is none.
    void groupsMadeAndLeft()
    {
        // Five plain auctions with no costs rows, so every group below is made from nothing.
        for (const char *id : {"A", "B", "C", "D", "E"})
            store(*m_db, {.id = id});
        const QStringList all{"A", "B", "C", "D", "E"};
        // One call puts all three in the same new group.
        WantGroups::makeGroup(*m_db, {"A", "B", "C"});
        const auto first = WantGroups::groupOf(*m_db, "A");
        QVERIFY(first);
        QCOMPARE(groups(all), (QList<std::optional<qint64>>{first, first, first, {}, {}}));
        // The others of B are the rest of its group, without B itself, in the order shown.
        QCOMPARE(ids(WantGroups::othersOf(*m_db, "B")), (QStringList{"A", "C"}));

        // D and C: C leaves A's group, which keeps A and B.
        WantGroups::makeGroup(*m_db, {"D", "C", "C", ""});
        const auto second = WantGroups::groupOf(*m_db, "D");
        // A new group gets its own number, not the one A and B keep.
        QVERIFY(second && second != first);
        QCOMPARE(groups(all), (QList<std::optional<qint64>>{first, first, second, second, {}}));

        // B leaves: A is alone, so in no group.
        WantGroups::leave(*m_db, {"B"});
        QCOMPARE(groups(all), (QList<std::optional<qint64>>{{}, {}, second, second, {}}));
        // An auction in no group has no others.
        QCOMPARE(WantGroups::othersOf(*m_db, "A"), QList<WantGroups::Auction>());

        // One auction makes no group: it leaves the one it was in.
        WantGroups::makeGroup(*m_db, {"C"});
        QCOMPARE(groups(all), (QList<std::optional<qint64>>{{}, {}, {}, {}, {}}));
    }

    // The group is written beside the purchase's costs, never over them.
    void groupKeepsThePurchaseCosts()
    {
        // A has a full costs row, B none, so the group must be written beside existing costs for
        // one and into a new row for the other.
        store(*m_db, {.id = "A", .tax = "4.5", .fees = "1.2", .currency = "EUR", .rate = "1.1"});
        store(*m_db, {.id = "B"});
        // A's costs as they stand before any grouping.
        const PurchaseCosts before = PurchaseCosts::read(*m_db, "A");
        WantGroups::makeGroup(*m_db, {"A", "B"});
        // Making the group must not change A's tax, fees, currency or rate.
        QCOMPARE(PurchaseCosts::read(*m_db, "A"), before);
        WantGroups::leave(*m_db, {"A", "B"});
        // Leaving the group must not change them either, though it clears the group.
        QCOMPARE(PurchaseCosts::read(*m_db, "A"), before);
        QCOMPARE(groups({"A", "B"}), (QList<std::optional<qint64>>{{}, {}}));
    }

    // The auctions one may pick: not won or lost, not closed.
    void openAuctions()
    {
        // Later and soon are open; closed has passed its close; won and lost are settled; the last
        // has an empty id.
        store(*m_db, {.id = "later", .close = Now.addDays(5)});
        store(*m_db, {.id = "soon", .status = "Pending", .close = Now.addSecs(60)});
        store(*m_db, {.id = "closed", .close = Now.addSecs(-60)});
        store(*m_db, {.id = "won", .status = "Auction Won"});
        store(*m_db, {.id = "lost", .status = "Auction Lost"});
        store(*m_db, {.id = ""});
        // Soon comes first though stored second and though its id sorts after later; it is the one
        // that closes first.
        QCOMPARE(ids(WantGroups::openAuctions(*m_db, Now)), (QStringList{"soon", "later"}));
    }

    // A win turns off the armed alarms of the rest of its group; Undo arms
    // again exactly those, unless something wrote their alarm since.
    void disarmAndUndo_data()
    {
        // Run after the first disarm and before Undo; the marker "SELECT 'other'" is handled in
        // the test instead of being run.
        QTest::addColumn<QString>("meanwhile"); // SQL run between the disarm and Undo, or empty
        QTest::addColumn<QStringList>("armedAfterUndo");
        QTest::addColumn<QStringList>("rearmed");
        // Nothing written in between: Undo arms B and C again, and E was never turned off.
        QTest::newRow("nothing touched") << QString() << QStringList{"B", "C", "E"} << QStringList{"B", "C"};
        // B's alarm written since the disarm means Undo leaves B as it is and returns only C.
        QTest::newRow("re-armed by the user meanwhile")
            << "UPDATE buying SET [Alarm Enabled] = 1 WHERE [ID] = 'B'" << QStringList{"B", "C", "E"}
            << QStringList{"C"};
        // Written on and off again still counts as written: B stays off and only C is armed by
        // Undo.
        QTest::newRow("re-armed and disarmed again by the user")
            << "UPDATE buying SET [Alarm Enabled] = 1 WHERE [ID] = 'B';"
               "UPDATE buying SET [Alarm Enabled] = 0 WHERE [ID] = 'B'"
            << QStringList{"C", "E"} << QStringList{"C"};
        // Any write to the alarm since counts, here the alarm window, so C stays off.
        QTest::newRow("its alarm window applied, still off")
            << "UPDATE buying SET [Alarm] = 10, [Alarm Enabled] = 0 WHERE [ID] = 'C'" << QStringList{"B", "E"}
            << QStringList{"B"};
        // A deleted auction is not armed again, and Undo returns only B.
        QTest::newRow("deleted meanwhile") << "DELETE FROM buying WHERE [ID] = 'C'" << QStringList{"B", "E"}
                                           << QStringList{"B"};
        // Once another win has disarmed alarms since, Undo of the earlier disarm arms nothing.
        QTest::newRow("another win disarmed since") << "SELECT 'other'" << QStringList{"E"} << QStringList{};
    }

    void disarmAndUndo()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, armedAfterUndo);
        QFETCH(QStringList, rearmed);
        // A is won; B and C are armed alternatives, D an unarmed one; E is
        // armed in no group, F in another group with armed G.
        store(*m_db, {.id = "A", .status = "Auction Won", .group = 1});
        store(*m_db, {.id = "B", .armed = true, .group = 1});
        store(*m_db, {.id = "C", .armed = true, .group = 1});
        store(*m_db, {.id = "D", .group = 1});
        store(*m_db, {.id = "E", .armed = true});
        store(*m_db, {.id = "F", .status = "Auction Won", .group = 2});
        store(*m_db, {.id = "G", .group = 2});

        // Only armed alternatives are turned off and returned: B and C, not unarmed D, nor E
        // outside the group.
        const auto disarmed = WantGroups::disarmOthers(*m_db, "A");
        QCOMPARE(ids(disarmed), (QStringList{"B", "C"}));
        // Each returned auction carries its item text as well as its id.
        QCOMPARE(disarmed.first().item, QStringLiteral("Item B"));
        QVERIFY(!armed(*m_db, "B") && !armed(*m_db, "C") && armed(*m_db, "E"));

        if (meanwhile == u"SELECT 'other'") {
            // G is armed directly so F's win has something to turn off.
            m_db->execute(QStringLiteral("UPDATE buying SET [Alarm Enabled] = 1 WHERE [ID] = 'G'"));
            QCOMPARE(ids(WantGroups::disarmOthers(*m_db, "F")), QStringList{"G"});
        } else if (!meanwhile.isEmpty()) {
            // Run as a script so one case can hold two statements.
            m_db->executeScript(meanwhile);
        }
        // Undo is given the ids of A's disarm and returns those it armed again.
        QCOMPARE(WantGroups::undoDisarm(*m_db, ids(disarmed)), rearmed);
        QStringList armedNow;
        // Every armed row, read in id order to match the expected lists.
        for (const auto &row : m_db->openRecordSet(QStringLiteral("SELECT [ID] FROM buying WHERE [Alarm Enabled] = 1 "
                                                                  "ORDER BY [ID]"),
                                                   RecordSetType::Snapshot)
                                   ->getRows())
            armedNow << row[0].displayText();
        QCOMPARE(armedNow, armedAfterUndo);
        // Taken back once: a second Undo arms nothing.
        QCOMPARE(WantGroups::undoDisarm(*m_db, ids(disarmed)), QStringList());
    }

    // A won auction alone, or whose alternatives are not armed, turns off
    // nothing.
    void disarmWithNothingArmed()
    {
        // A won auction in no group has no alternatives to turn off.
        store(*m_db, {.id = "A", .status = "Auction Won"});
        QCOMPARE(WantGroups::disarmOthers(*m_db, "A"), QList<WantGroups::Auction>());
        // B is won in group 1 with only C, whose alarm is off, so there is nothing to turn off.
        store(*m_db, {.id = "B", .status = "Auction Won", .group = 1});
        store(*m_db, {.id = "C", .group = 1});
        QCOMPARE(WantGroups::disarmOthers(*m_db, "B"), QList<WantGroups::Auction>());
    }
};

// Builds the program's main, which runs every test slot of BudgetTest in order.
QTEST_MAIN(BudgetTest)
#include "tst_budget.moc"
