// The money kept beside each auction: exchange rates exact to eight places,
// a sale's and a purchase's costs read back as written, what a sale earned.
#include "support/TestAppFolder.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "money/ExchangeRate.h"
#include "money/MoneySettings.h"
#include "money/MoneyText.h"
#include "money/PurchaseCosts.h"
#include "money/SaleCosts.h"

#include <QtTest>

using namespace gavelry;

namespace {

// Turns a literal amount into Money. The parse result is dereferenced as given, so callers pass
// only amounts that Money::parse accepts.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// Each test slot gets a fresh application folder: init opens it before every slot and cleanup
// drops it after, so rows one test writes, such as the costs under ID '7', never reach another
// test.
class MoneyTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestAppFolder> m_folder;
    std::shared_ptr<Database> m_db;

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<test::TestAppFolder>();
        m_db = m_folder->openAsApplication();
    }
    void cleanup()
    {
        // Released in the reverse order of init: the database handle first, then the folder it was
        // opened from.
        m_db.reset();
        m_folder.reset();
    }

    // A rate reads what a user types, is stored as plain text and converts
    // both ways rounding half to even at the fourth decimal.
    void exchangeRate_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty stored column marks a row that parse must refuse; the other columns of that row
        // go unused.
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("home");
        QTest::newRow("euro") << "1.0853" << "1.0853" << "100" << "108.53";
        // 12.99 x 1.0853 = 14.098047, which is 14.0980 at four decimals; the plain text drops the
        // trailing nought.
        QTest::newRow("decimal comma") << "1,0853" << "1.0853" << "12.99" << "14.098"; // 14.098047
        // 15000 x 0.00641234 = 96.1851, exact at four places.
        QTest::newRow("yen, eight places") << "0.00641234" << "0.00641234" << "15000" << "96.1851";
        // 0.0005 x 0.5 = 0.00025, which lies halfway between 0.0002 and 0.0003; half to even keeps
        // the even 2.
        QTest::newRow("half to even, down") << "0.5" << "0.5" << "0.0005" << "0.0002"; // 0.00025
        QTest::newRow("half to even, up") << "0.5" << "0.5" << "0.0007" << "0.0004"; // 0.00035
        // 90,000,000 x 150.5 = 13,545,000,000, more than a 32-bit integer holds, yet the result
        // must be exact.
        QTest::newRow("large amount, no overflow") << "150.5" << "150.5" << "90000000" << "13545000000";
        QTest::newRow("trailing zeros dropped") << "2.50000000" << "2.5" << "3" << "7.5";
        // The refused rows are: more than eight decimals, nought, a negative rate, and words.
        QTest::newRow("nine places refused") << "0.006412345" << "" << "" << "";
        QTest::newRow("nought refused") << "0" << "" << "" << "";
        QTest::newRow("negative refused") << "-1.2" << "" << "" << "";
        QTest::newRow("words refused") << "one" << "" << "" << "";
    }

    void exchangeRate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, amount);
        QFETCH(QString, home);
        const auto rate = ExchangeRate::parse(typed);
        QCOMPARE(rate.has_value(), !stored.isEmpty());
        if (!rate)
            return;
        QCOMPARE(rate->toText(), stored);
        // Parsing the stored text gives back an equal rate, so what is written reads back
        // unchanged.
        QCOMPARE(ExchangeRate::parse(rate->toText()), rate);
        const Money converted = rate->toHome(*Money::parse(amount));
        QCOMPARE(converted.toPlainText(), home);
    }

    void moneyText_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "12" << "" << "12.00";
        QTest::newRow("cents") << "1234.5" << "EUR" << "1,234.50 EUR";
        // Amounts finer than a cent are shown to their full precision, not cut to two places.
        QTest::newRow("finer than cents") << "0.0125" << "" << "0.0125";
        QTest::newRow("negative") << "-3.5" << "USD" << "-3.50 USD";
        // In cents this is 9,007,199,254,740,993, one past 2^53, which a double cannot hold
        // exactly; every digit must still come out.
        QTest::newRow("beyond a double's exactness") << "90071992547409.93" << "" << "90,071,992,547,409.93";
    }

    void moneyText()
    {
        QFETCH(QString, amount);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        QCOMPARE(MoneyText::show(*Money::parse(amount), currency), shown);
    }

    void moneyTextToTheCent_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("down") << "6960.2749" << "6,960.27";
        QTest::newRow("up") << "6960.2769" << "6,960.28";
        // 0.125 is halfway between 0.12 and 0.13, and half to even picks 0.12. The fee rules round
        // halves away from nought instead.
        QTest::newRow("half to even, down") << "0.125" << "0.12";
        QTest::newRow("half to even, up") << "0.135" << "0.14";
        // Half to even works the same way on either side of nought: -0.125 becomes -0.12.
        QTest::newRow("negative half") << "-0.125" << "-0.12";
    }

    void moneyTextToTheCent()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        QCOMPARE(MoneyText::showCents(*Money::parse(amount)), shown);
    }

    // What a sale earned, in its own currency.
    void saleNet()
    {
        SaleCosts costs;
        costs.siteFees = money("12.35");
        costs.paymentFees = money("3.21");
        costs.postagePaid = money("6.99");
        costs.packing = money("0.8");
        costs.itemCost = money("40");
        // 99.99 + 8.50 = 108.49; the costs 12.35 + 3.21 + 6.99 + 0.80 + 40.00 come to 63.35;
        // 108.49 - 63.35 = 45.14.
        QCOMPARE(costs.net(money("99.99"), money("8.5")).toPlainText(), QStringLiteral("45.14"));
        // With every cost left at its default, the net is just the price plus the shipping: 10 + 2
        // = 12.
        QCOMPARE(SaleCosts().net(money("10"), money("2")), money("12"));
    }

    // Side rows read back exactly as written; an auction without one has
    // nought costs in the home currency.
    void costsReadBackAsWritten()
    {
        // An ID that has no side row reads as default-constructed costs instead of failing.
        QCOMPARE(SaleCosts::read(*m_db, QStringLiteral("none")), SaleCosts());
        QCOMPARE(PurchaseCosts::read(*m_db, QStringLiteral("none")), PurchaseCosts());

        SaleCosts sale;
        // Four decimals, so a value rounded to the cent on the way through would fail the
        // comparison.
        sale.siteFees = money("1.2345");
        sale.paymentFees = money("0.5");
        sale.feesByHand = true;
        sale.postagePaid = money("4.1");
        sale.packing = money("0.25");
        sale.itemCost = money("17");
        // The leading noughts of the bought ID must come back as they were written.
        sale.boughtId = QStringLiteral("00123");
        sale.currency = {QStringLiteral("EUR"), *ExchangeRate::parse(QStringLiteral("1.0853"))};
        SaleCosts::write(*m_db, QStringLiteral("0042"), sale);
        QCOMPARE(SaleCosts::read(*m_db, QStringLiteral("0042")), sale);

        PurchaseCosts purchase;
        purchase.tax = money("19.01");
        purchase.paymentFees = money("0.35");
        purchase.currency = {QStringLiteral("GBP"), *ExchangeRate::parse(QStringLiteral("1.27"))};
        PurchaseCosts::write(*m_db, QStringLiteral("7"), purchase);
        QCOMPARE(PurchaseCosts::read(*m_db, QStringLiteral("7")), purchase);
        // The file stays readable to the user's own tools.
        const auto stored = m_db->openRecordSet(QStringLiteral("SELECT [Tax], [Rate] FROM buyingCosts WHERE [ID] = '7'"),
                                                RecordSetType::Snapshot)->getRows();
        // The rate column reads back as the text 1.27, the same form the user typed.
        QCOMPARE(stored[0][1].toText(), QStringLiteral("1.27"));
    }

    // The costs of a purchase are written without taking it out of its
    // "want only one" group.
    void purchaseCostsKeepTheGroup()
    {
        // The row exists before the write and already has a group number, so the write has to
        // update that row.
        m_db->execute(QStringLiteral("INSERT INTO buyingCosts ([ID], [Want Group]) VALUES ('7', 3)"));
        PurchaseCosts purchase;
        purchase.tax = money("2");
        PurchaseCosts::write(*m_db, QStringLiteral("7"), purchase);
        const auto rows = m_db->openRecordSet(QStringLiteral("SELECT [Want Group], [Tax] FROM buyingCosts"),
                                              RecordSetType::Snapshot)->getRows();
        // There is still one row: the write did not add a second row for the same ID.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toInt64(), 3);
        QCOMPARE(PurchaseCosts::read(*m_db, QStringLiteral("7")).tax, money("2"));
    }

    void moneySettingsReadBack()
    {
        // A fresh file has no settings stored, and they read as default MoneySettings.
        QCOMPARE(MoneySettings::read(*m_db), MoneySettings());
        const MoneySettings settings{QStringLiteral("EUR"), money("250.5")};
        // The code is written in lower case with spaces around it; it comes back as EUR.
        MoneySettings::write(*m_db, {QStringLiteral(" eur "), money("250.5")});
        QCOMPARE(MoneySettings::read(*m_db), settings);
        // A budget of std::nullopt is written and read back as no budget at all.
        MoneySettings::write(*m_db, {QStringLiteral("EUR"), std::nullopt});
        QCOMPARE(MoneySettings::read(*m_db).monthlyBudget, std::nullopt);
    }
};

// QTEST_MAIN supplies main, which runs each private slot as a test, with init and cleanup around
// each one.
QTEST_MAIN(MoneyTest)
#include "tst_money.moc"
