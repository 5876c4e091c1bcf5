// What each sale earned and what the item it resells cost: the fees a site's
// dated rule gives a sale, a purchase's cost in the currency of the sale that
// resells it, and the one read of sales with their costs that the figures sum.
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "money/PurchaseCosts.h"
#include "money/ResoldPurchase.h"
#include "money/SaleCosts.h"
#include "money/SaleFees.h"
#include "money/SaleLedger.h"

#include <QtTest>

using namespace gavelry;

Q_DECLARE_METATYPE(gavelry::AuctionCurrency)

namespace {

Money money(const QString &text)
{
    return *Money::parse(text);
}

AuctionCurrency currency(const QString &code, const QString &rate)
{
    return code.isEmpty() ? AuctionCurrency() : AuctionCurrency{code, *ExchangeRate::parse(rate)};
}

} // namespace

class SaleCostsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestAppFolder> m_folder;
    std::shared_ptr<Database> m_db;

    void insert(const QString &table, const Parameters &columns) { test::insertRow(*m_db, table, columns); }

private Q_SLOTS:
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

    // The rule that held on the day the sale closed gives its fees; the
    // day it was paid counts only without a close date. A site's name is
    // matched as the user types it, case and spaces aside.
    void feesByRule_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QDate>("closed");
        QTest::addColumn<QDate>("paid");
        QTest::addColumn<QString>("fees"); // "site|payment", empty for none
        const QDate may31(2024, 5, 31), june1(2024, 6, 1), june5(2024, 6, 5);
        // Old rule: 10 % + 0.30, payment 2.9 % of 110 + 0.30 = 3.19 + 0.30.
        QTest::newRow("closed under the old rule, paid under the new") << "Bidly" << may31 << june5 << "10.3|3.49";
        QTest::newRow("closed on the new rule's first day") << "Bidly" << june1 << june5 << "12|2.2";
        QTest::newRow("no close date: the payment day") << "Bidly" << QDate() << june5 << "12|2.2";
        QTest::newRow("no close date, paid under the old rule") << "Bidly" << QDate() << may31 << "10.3|3.49";
        QTest::newRow("site typed in another case, with spaces") << " bIDLY " << june1 << QDate() << "12|2.2";
        QTest::newRow("before the site's first rule") << "Bidly" << QDate(2023, 12, 31) << june5 << "";
        QTest::newRow("no date at all") << "Bidly" << QDate() << QDate() << "";
        QTest::newRow("a site without rules") << "Gavel Hall" << june1 << june5 << "";
    }

    void feesByRule()
    {
        QFETCH(QString, site);
        QFETCH(QDate, closed);
        QFETCH(QDate, paid);
        QFETCH(QString, fees);
        FeeRule old;
        old.site = QStringLiteral("Bidly");
        old.from = QDate(2024, 1, 1);
        old.percent = money("10");
        old.fixed = money("0.30");
        old.paymentPercent = money("2.9");
        old.paymentFixed = money("0.30");
        FeeRule current;
        current.site = QStringLiteral("Bidly");
        current.from = QDate(2024, 6, 1);
        current.percent = money("12");
        current.paymentPercent = money("2");
        const FeeRules rules({old, current});

        const auto got = SaleFees::byRule(rules, site, closed, paid, money("100"), money("10"));
        QCOMPARE(got ? got->site.toPlainText() + u'|' + got->payment.toPlainText() : QString(), fees);
    }

    // An amount goes from one auction's currency to another's through the
    // home currency, each step rounded half to even to four decimals.
    // Worked by hand, home USD, EUR at 1.0853, GBP at 1.2718:
    //   134.80 EUR x 1.0853 = 146.29844      -> 146.2984 USD
    //   146.2984 USD / 1.2718 = 115.032552.. -> 115.0326 GBP
    void convert_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<AuctionCurrency>("from");
        QTest::addColumn<AuctionCurrency>("to");
        QTest::addColumn<QString>("converted");
        const AuctionCurrency euro = currency("EUR", "1.0853"), pound = currency("GBP", "1.2718");
        QTest::newRow("EUR to GBP") << "134.8" << euro << pound << "115.0326";
        QTest::newRow("EUR to home") << "134.8" << euro << AuctionCurrency() << "146.2984";
        QTest::newRow("home to GBP") << "146.2984" << AuctionCurrency() << pound << "115.0326";
        QTest::newRow("home to home") << "0.0001" << AuctionCurrency() << AuctionCurrency() << "0.0001";
        // Through the home currency 0.0001 at 0.5 would come back as nought.
        QTest::newRow("the same currency is left as it is")
            << "0.0001" << currency("EUR", "0.5") << currency("EUR", "0.5") << "0.0001";
    }

    void convert()
    {
        QFETCH(QString, amount);
        QFETCH(AuctionCurrency, from);
        QFETCH(AuctionCurrency, to);
        QFETCH(QString, converted);
        QCOMPARE(ResoldPurchase::convert(money(amount), from, to).toPlainText(), converted);
    }

    // A purchase's item cost is everything it cost (bid, shipping, tax and
    // payment fees), in the reselling sale's currency.
    void itemCostOfAPurchase_data()
    {
        QTest::addColumn<bool>("withCosts");
        QTest::addColumn<AuctionCurrency>("sale");
        QTest::addColumn<QString>("cost");
        QTest::newRow("EUR purchase, GBP sale") << true << currency("GBP", "1.2718") << "115.0326";
        QTest::newRow("EUR purchase, home sale") << true << AuctionCurrency() << "146.2984";
        QTest::newRow("purchase without costs, home sale") << false << AuctionCurrency() << "112.5";
    }

    void itemCostOfAPurchase()
    {
        QFETCH(bool, withCosts);
        QFETCH(AuctionCurrency, sale);
        QFETCH(QString, cost);
        insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("B1")},
                                          {QStringLiteral("bid"), Value(money("100"))},
                                          {QStringLiteral("Shipping Cost"), Value(money("12.5"))}});
        if (withCosts)
            PurchaseCosts::write(*m_db, QStringLiteral("B1"),
                                 {money("19"), money("3.3"), currency("EUR", "1.0853")});
        QCOMPARE(ResoldPurchase::itemCost(*m_db, QStringLiteral("B1"), sale)->toPlainText(), cost);
        QCOMPARE(ResoldPurchase::itemCost(*m_db, QStringLiteral("B2"), sale), std::nullopt);
    }

    // The purchases a sale may resell: the latest to close first, only
    // those with an ID, at most as many as asked.
    void purchasesOffered()
    {
        const auto add = [&](const char *id, const char *item, const char *closed) {
            insert(QStringLiteral("buying"), {{QStringLiteral("ID"), id ? Value(id) : Value::null()},
                                              {QStringLiteral("Item"), Value(item)},
                                              {QStringLiteral("Close Date"), Value(closed)}});
        };
        add("B1", "Lamp", "2024-03-01 10:00:00");
        add("B2", "Clock", "2024-05-01 10:00:00");
        add(nullptr, "No ID", "2024-06-01 10:00:00");
        add("", "Empty ID", "2024-06-02 10:00:00");
        add("B3", "Radio", "2024-04-01 10:00:00");
        QStringList offered;
        for (const auto &purchase : ResoldPurchase::candidates(*m_db, 10))
            offered << purchase.id + u'=' + purchase.item;
        QCOMPARE(offered, (QStringList{"B2=Clock", "B3=Radio", "B1=Lamp"}));
        QCOMPARE(ResoldPurchase::candidates(*m_db, 2).size(), 2);
    }

    // The ledger reads every sale with its costs beside it, a sale without
    // a costs row as one without costs, and gives each net in its own and in
    // the home currency, marking those that went through a rate.
    void ledger()
    {
        const auto sale = [&](const char *id, const char *closed, const Value &price, const Value &shipping) {
            insert(QStringLiteral("selling"), {{QStringLiteral("ID"), Value(id)},
                                               {QStringLiteral("Item"), Value(QStringLiteral("Item ") + id)},
                                               {QStringLiteral("Auctioneer"), Value("Bidly")},
                                               {QStringLiteral("Close Date"), Value(closed)},
                                               {QStringLiteral("Sold Price"), price},
                                               {QStringLiteral("Shipping Cost"), shipping}});
        };
        sale("S2", "2024-02-01 10:00:00", Value(money("100")), Value(money("0")));
        sale("S1", "2024-01-01 10:00:00", Value(money("50")), Value(money("5")));
        sale("S3", "2024-03-01 10:00:00", Value(money("20")), Value::null());
        sale("S4", "2024-04-01 10:00:00", Value::null(), Value::null());
        SaleCosts home;
        home.siteFees = money("5");
        home.paymentFees = money("2");
        home.postagePaid = money("4");
        home.packing = money("1");
        home.itemCost = money("10");
        SaleCosts::write(*m_db, QStringLiteral("S1"), home);
        SaleCosts pounds;
        pounds.siteFees = money("10");
        pounds.currency = currency("GBP", "1.2718");
        SaleCosts::write(*m_db, QStringLiteral("S2"), pounds);
        // Costs whose sale is gone are not a sale.
        SaleCosts::write(*m_db, QStringLiteral("gone"), home);

        QStringList read;
        for (const auto &s : SaleLedger::read(*m_db))
            read << QStringLiteral("%1 %2 %3 %4%5")
                        .arg(s.id, s.net.toPlainText(), s.homeNet.toPlainText(), s.costs.currency.code,
                             s.converted ? QStringLiteral(" converted") : QString());
        QCOMPARE(read, (QStringList{"S1 33 33 ", "S2 90 114.462 GBP converted", "S3 20 20 ", "S4 0 0 "}));

        const auto first = SaleLedger::read(*m_db).first();
        QCOMPARE(first.costs, home);
        QCOMPARE(first.item, QStringLiteral("Item S1"));
        QCOMPARE(first.site, QStringLiteral("Bidly"));
        QCOMPARE(first.closeDate.toWallClock().date, QDate(2024, 1, 1));
        QVERIFY(first.paymentDate.isNull());

        QStringList chosen;
        for (const auto &s : SaleLedger::read(*m_db, QStringLiteral("s.[Close Date] >= :from"),
                                              {{QStringLiteral("from"), Value("2024-02-15 00:00:00")}}))
            chosen << s.id;
        QCOMPARE(chosen, (QStringList{"S3", "S4"}));
    }
};

QTEST_MAIN(SaleCostsTest)
#include "tst_salecosts.moc"
