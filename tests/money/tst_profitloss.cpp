// Profit and loss: the figures of a generated year against the sqlcipher
// shell's own integer sums, the periods, and the window by its objectNames
// (computing before the figures, period switches, the PNG export, the
// year's report).
#include "support/MainWindowFixture.h"
#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "main/MainWindow.h"
#include "money/MoneySettings.h"
#include "money/ProfitLoss.h"
#include "money/ProfitLossJob.h"
#include "money/ProfitLossPeriod.h"
#include "money/ProfitLossWindow.h"
#include "reports/ReportData.h"
#include "reports/ui/ReportEngine.h"
#include "reports/ui/ReportWindow.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QImageReader>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <random>
#include <thread>

using namespace gavelry;

namespace {

// A year of trading (2026) and a little either side of it: several sites,
// sales and purchases with and without costs, in the home currency (USD,
// also written as its own code), in euros and in pounds at a rate with
// eight decimals, amounts to the ten-thousandth and missing ones.
class GeneratedYear
{
public:
    // Seeds the generator with a fixed number so each run writes the same rows and the shell
    // comparison is repeatable. Four edge sales come first, then one sale and one purchase per
    // iteration, each with its own random date. The test passes 3000, which gives 6004 rows in
    // all.
    explicit GeneratedYear(Database &db, int rows)
        : m_db(db)
        , m_random(20261216u)
    {
        // All inserts run inside one transaction, which the COMMIT at the end of the constructor
        // closes, so the thousands of rows are committed together.
        m_db.execute(QStringLiteral("BEGIN"));
        // The edges of the year: the first second is in it, the one after
        // its last is not.
        sale(QStringLiteral("2025-12-31 23:59:59"));
        sale(QStringLiteral("2026-01-01 00:00:00"));
        sale(QStringLiteral("2026-12-31 23:59:59"));
        // Both sides filter with from inclusive and to exclusive, so this row and the 2025 one
        // must be left out of 2026. The two 2026 rows must be kept.
        sale(QStringLiteral("2027-01-01 00:00:00"));
        // Dates run a little past both ends of 2026, so some generated rows land outside the year
        // and test the filter as well.
        for (int i = 0; i < rows; ++i) {
            sale(closeDate());
            purchase(closeDate());
        }
        m_db.execute(QStringLiteral("COMMIT"));
    }

private:
    // Uniform over 0 to count - 1 inclusive, so count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    // True for `percent` of the 100 possible picks; for example, chance(20) is true when the pick
    // is 0 to 19.
    bool chance(int percent) { return pick(100) < percent; }

    // 2025-12-15 .. 2027-01-15, at any second.
    QString closeDate()
    {
        // The range is 17 days left in December 2025, plus 365 in 2026, plus 15 in January 2027,
        // which makes 397. The largest pick, 396, lands on 2027-01-15, and the seconds add any
        // time of that day.
        const QDateTime t = QDateTime(QDate(2025, 12, 15), QTime(0, 0))
                                .addSecs(qint64(pick(397)) * 86400 + pick(86400));
        // The format is fixed-width and zero-padded, so comparing the text orders it the same way
        // as time. The period filters rely on this.
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Most to the cent, some to the ten-thousandth (a percentage fee), a
    // few missing.
    Value amount(int maxCents)
    {
        // About one amount in twenty is stored as NULL; the shell's `units` turns it into 0.
        if (chance(5))
            return Value::null();
        const qint64 cents = pick(maxCents);
        // Money units are ten-thousandths, so cents are multiplied by 100. One time in five, up to
        // 99 extra units are added. For example, 1234 cents plus 56 gives 123456 units, which is
        // 12.3456.
        return Value(Money::fromUnits(cents * 100 + (chance(20) ? pick(100) : 0)));
    }
    void currency(Parameters &parameters)
    {
        // Three of the seven entries store NULL for both columns and one stores empty text. Only
        // EUR and GBP are real conversions. GBP carries an eight-decimal rate, and the lowercase
        // home code carries a rate of 1.5 that must not be applied.
        static const std::pair<const char *, const char *> Currencies[] = {
            {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {"", ""},
            {"EUR", "1.0853"},  {"GBP", "1.27345678"}, {"usd", "1.5"}, // the home currency by its code: one
        };
        // A uniform pick over the seven entries, so NULL currency turns up about three times in
        // seven.
        const auto &[code, rate] = Currencies[pick(std::size(Currencies))];
        // A null pointer is bound as SQL NULL; otherwise the Latin-1 text is bound.
        parameters.push_back({QStringLiteral("currency"), code ? Value(QString::fromLatin1(code)) : Value::null()});
        parameters.push_back({QStringLiteral("rate"), rate ? Value(QString::fromLatin1(rate)) : Value::null()});
    }

    // Sold price is under 600.00 and shipping under 30.00. One sale in five gets no costs row, so
    // the shell's LEFT JOIN sees NULL costs and currency and counts them as 0 and unconverted.
    void sale(const QString &close)
    {
        // The null entry leaves the auctioneer as NULL. Together with the four named sites this
        // makes the five site groups the test expects; the shell groups the NULL one under ''.
        static const char *Sites[] = {"eBay", "Catawiki", "ShopGoodwill", "eBay Motors", nullptr};
        // IDs S1, S2 and so on are unique, and the costs row reuses the same ID so the two tables
        // join.
        const QString id = QStringLiteral("S%1").arg(++m_sales);
        const char *site = Sites[pick(std::size(Sites))];
        m_db.execute(QStringLiteral("INSERT INTO selling ([ID], [Item], [Auctioneer], [Close Date], [Sold Price], "
                                    "[Shipping Cost]) VALUES (:id, 'Item', :site, :close, :sold, :shipping)"),
                     {{QStringLiteral("id"), Value(id)},
                      {QStringLiteral("site"), site ? Value(QString::fromLatin1(site)) : Value::null()},
                      {QStringLiteral("close"), Value(close)},
                      {QStringLiteral("sold"), amount(60000)},
                      {QStringLiteral("shipping"), amount(3000)}});
        if (chance(20))
            return;
        Parameters costs{{QStringLiteral("id"), Value(id)},
                         {QStringLiteral("siteFees"), amount(6000)},
                         {QStringLiteral("paymentFees"), amount(2000)},
                         {QStringLiteral("postage"), amount(2500)},
                         {QStringLiteral("packing"), amount(300)},
                         {QStringLiteral("itemCost"), amount(30000)}};
        // Appends the currency and rate parameters to the costs row.
        currency(costs);
        m_db.execute(QStringLiteral("INSERT INTO sellingCosts ([ID], [Site Fees], [Payment Fees], [Postage Paid], "
                                    "[Packing], [Item Cost], [Currency], [Rate]) VALUES (:id, :siteFees, "
                                    ":paymentFees, :postage, :packing, :itemCost, :currency, :rate)"),
                     costs);
    }

    // Every purchase is on eBay. Two of the four statuses are "Auction Won", and only those count
    // on either side. Three in ten purchases get no costs row.
    void purchase(const QString &close)
    {
        static const char *Statuses[] = {"Auction Won", "Auction Won", "Auction Lost", "Pending"};
        const QString id = QStringLiteral("B%1").arg(++m_purchases);
        m_db.execute(QStringLiteral("INSERT INTO buying ([ID], [Item], [Auctioneer], [Status], [Close Date], [bid], "
                                    "[Shipping Cost]) VALUES (:id, 'Item', 'eBay', :status, :close, :bid, :shipping)"),
                     {{QStringLiteral("id"), Value(id)},
                      {QStringLiteral("status"), Value(QString::fromLatin1(Statuses[pick(std::size(Statuses))]))},
                      {QStringLiteral("close"), Value(close)},
                      {QStringLiteral("bid"), amount(50000)},
                      {QStringLiteral("shipping"), amount(2500)}});
        if (chance(30))
            return;
        Parameters costs{{QStringLiteral("id"), Value(id)},
                         {QStringLiteral("tax"), amount(4000)},
                         {QStringLiteral("paymentFees"), amount(1500)}};
        currency(costs);
        m_db.execute(QStringLiteral("INSERT INTO buyingCosts ([ID], [Tax], [Payment Fees], [Currency], [Rate]) "
                                    "VALUES (:id, :tax, :paymentFees, :currency, :rate)"),
                     costs);
    }

    // Used only while the constructor runs.
    Database &m_db;
    // Fixed seed, set in the constructor's initialiser list.
    std::mt19937 m_random;
    // Running counters that give each sale and purchase its S or B number.
    int m_sales = 0;
    int m_purchases = 0;
};

// The shell's figures, worked out in whole ten-thousandths by SQL alone:
// each amount converted with its row's rate (the rate read to eight
// decimals, the product rounded half to even), then summed.
QString shellFiguresScript(const QString &from, const QString &to)
{
    // Gives 0 for rows that are not converted: NULL, empty, or the home code in any case.
    // Otherwise it gives the rate times 1e8 as an integer. For example, "1.27345678" becomes
    // 127345678 and "1.0853" becomes 108530000.
    const auto rate = [](const QString &alias) {
        return QStringLiteral("CASE WHEN %1.[Currency] IS NULL OR %1.[Currency] = '' OR upper(%1.[Currency]) = 'USD' "
                              "THEN 0 ELSE CAST(round(CAST(%1.[Rate] AS REAL) * 100000000) AS INTEGER) END")
            .arg(alias);
    };
    // Turns an amount into whole ten-thousandths, with NULL as 0. For example, 12.3456 becomes
    // 123456.
    const auto units = [](const QString &column) {
        return QStringLiteral("ifnull(CAST(round(%1 * 10000) AS INTEGER), 0)").arg(column);
    };
    // p = u * r; p / 1e8 rounded half to even (u and r are not negative).
    const auto home = [](const QString &u) {
        // p is in units times 1e8. For the generated ranges (under 6,000,000 units, rate under
        // 2e8) it stays well inside 64-bit integers.
        const QString p = QStringLiteral("(%1 * r)").arg(u);
        // Integer division, plus one when the remainder is above half, or exactly half with an odd
        // quotient. Worked example: 150001 × 150000000 = 22500150000000. That gives quotient
        // 225001 and remainder 50000000, exactly half, and the quotient is odd, so the result is
        // 225002. When r is 0 the amount passes through unchanged.
        return QStringLiteral("(CASE WHEN r = 0 THEN %1 ELSE %2 / 100000000 + (CASE WHEN 2 * (%2 % 100000000) > "
                              "100000000 OR (2 * (%2 % 100000000) = 100000000 AND (%2 / 100000000) % 2 = 1) THEN 1 "
                              "ELSE 0 END) END)")
            .arg(u, p);
    };
    // A plain text comparison on the stored close date, which works because of the fixed-width
    // format.
    const QString period = QStringLiteral("[Close Date] >= '%1' AND [Close Date] < '%2'").arg(from, to);
    // One row per sale in the period. The month is the first seven characters (yyyy-MM), and a
    // missing site becomes ''. Cost columns from an absent costs row come out as 0.
    const QString sales =
        QStringLiteral("SELECT ifnull(s.[Auctioneer], '') AS site, substr(s.[Close Date], 1, 7) AS month, "
                       "%1 AS price, %2 AS ship, %3 AS fee1, %4 AS fee2, %5 AS post, %6 AS pack, %7 AS goods, "
                       "%8 AS r FROM selling s LEFT JOIN sellingCosts c ON c.[ID] = s.[ID] WHERE s.%9")
            .arg(units(QStringLiteral("s.[Sold Price]")), units(QStringLiteral("s.[Shipping Cost]")),
                 units(QStringLiteral("c.[Site Fees]")), units(QStringLiteral("c.[Payment Fees]")),
                 units(QStringLiteral("c.[Postage Paid]")), units(QStringLiteral("c.[Packing]")),
                 units(QStringLiteral("c.[Item Cost]")), rate(QStringLiteral("c")), period);
    // Each amount is converted and rounded on its own before any addition. Fees are site plus
    // payment fees, and postage is postage plus packing, as the program is expected to split them.
    const QString saleHome =
        QStringLiteral("SELECT site, month, r, %1 AS price, %2 AS ship, %3 + %4 AS fees, %5 + %6 AS post, "
                       "%7 AS goods FROM (%8)")
            .arg(home(QStringLiteral("price")), home(QStringLiteral("ship")), home(QStringLiteral("fee1")),
                 home(QStringLiteral("fee2")), home(QStringLiteral("post")), home(QStringLiteral("pack")),
                 home(QStringLiteral("goods")), sales);
    // Only won purchases count, so "Auction Lost" and "Pending" rows are left out of both the
    // month lines and the total.
    const QString purchases =
        QStringLiteral("SELECT substr(b.[Close Date], 1, 7) AS month, %1 AS bid, %2 AS ship, %3 AS tax, %4 AS fees, "
                       "%5 AS r FROM buying b LEFT JOIN buyingCosts c ON c.[ID] = b.[ID] "
                       "WHERE b.[Status] = 'Auction Won' AND b.%6")
            .arg(units(QStringLiteral("b.[bid]")), units(QStringLiteral("b.[Shipping Cost]")),
                 units(QStringLiteral("c.[Tax]")), units(QStringLiteral("c.[Payment Fees]")),
                 rate(QStringLiteral("c")), period);
    // The four amounts of a purchase are each converted before they are summed.
    const QString purchaseHome = QStringLiteral("SELECT month, r, %1 + %2 + %3 + %4 AS total FROM (%5)")
                                     .arg(home(QStringLiteral("bid")), home(QStringLiteral("ship")),
                                          home(QStringLiteral("tax")), home(QStringLiteral("fees")), purchases);
    // Column order is count, revenue, shipping, fees, postage and goods, the same order saleLine
    // writes.
    const QString saleSums =
        QStringLiteral("count(*), sum(price), sum(ship), sum(fees), sum(post), sum(goods)");
    return QStringLiteral("PRAGMA key='%1';\n"
                          "CREATE TEMP VIEW sh AS %2;\n"
                          "CREATE TEMP VIEW ph AS %3;\n"
                          "SELECT 'site', site, %4 FROM sh GROUP BY site;\n"
                          "SELECT 'month', month, %4 FROM sh GROUP BY month;\n"
                          "SELECT 'sales', '', %4 FROM sh;\n"
                          "SELECT 'bought', month, count(*), sum(total) FROM ph GROUP BY month;\n"
                          "SELECT 'purchases', '', count(*), ifnull(sum(total), 0) FROM ph;\n"
                          "SELECT 'converted', '', (SELECT count(*) FROM sh WHERE r <> 0) + "
                          "(SELECT count(*) FROM ph WHERE r <> 0);\n")
        .arg(QString::fromLatin1(test::TestAppFolder::Password), saleHome, purchaseHome, saleSums);
}

// One output line per SaleFigures: kind, key, number of sales, then the five amounts in whole
// units, joined by '|'.
QString saleLine(const QString &kind, const QString &key, const SaleFigures &f)
{
    return QStringList{kind,
                       key,
                       QString::number(f.sales),
                       QString::number(f.revenue.units()),
                       QString::number(f.shipping.units()),
                       QString::number(f.fees.units()),
                       QString::number(f.postage.units()),
                       QString::number(f.costOfGoods.units())}
        .join(u'|');
}

// The same lines from the program's figures (months and sites without
// sales have no line in the shell's output).
QStringList programLines(const ProfitLoss &figures)
{
    // The lines are compared in order, so both sides must list the groups in the same order.
    QStringList lines;
    for (auto it = figures.bySite.cbegin(); it != figures.bySite.cend(); ++it)
        lines << saleLine(QStringLiteral("site"), it.key(), it.value());
    for (auto it = figures.byMonth.cbegin(); it != figures.byMonth.cend(); ++it) {
        // byMonth holds all twelve months even when a month has no sales. GROUP BY yields only
        // months with rows, so empty months are skipped here.
        if (it->sales)
            lines << saleLine(QStringLiteral("month"), it.key().toString(QStringLiteral("yyyy-MM")), it.value());
    }
    lines << saleLine(QStringLiteral("sales"), QString(), figures.sales);
    // Purchase months are skipped on the same rule when nothing was bought.
    for (auto it = figures.purchasesByMonth.cbegin(); it != figures.purchasesByMonth.cend(); ++it) {
        if (it->purchases)
            lines << QStringLiteral("bought|%1|%2|%3")
                         .arg(it.key().toString(QStringLiteral("yyyy-MM")))
                         .arg(it->purchases)
                         .arg(it->total.units());
    }
    // Always written. The shell's ifnull(sum(total), 0) gives 0 for a period with no won
    // purchases.
    lines << QStringLiteral("purchases||%1|%2").arg(figures.purchases.purchases).arg(figures.purchases.total.units());
    lines << QStringLiteral("converted||%1").arg(figures.convertedRows);
    return lines;
}

// Feeds the script on standard input and closes it so the shell reaches end of input and exits. A
// failure to start, a timeout or any text on standard error comes back as a one-line list, so the
// test's QCOMPARE shows it as the mismatch.
QStringList runShell(const QString &file, const QString &script)
{
    QProcess shell;
    shell.start(QStringLiteral(SQLCIPHER_SHELL), {file});
    if (!shell.waitForStarted(10000))
        return {QStringLiteral("the shell did not start")};
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    if (!shell.waitForFinished(30000)) {
        // After the 30-second timeout the shell is killed and given a second to end, so no process
        // is left behind.
        shell.kill();
        shell.waitForFinished(1000);
        return {QStringLiteral("the shell did not finish")};
    }
    const QString errors = QString::fromUtf8(shell.readAllStandardError());
    if (!errors.isEmpty())
        return {errors};
    return QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A sale with zero shipping and a costs row holding only site fees. The amount strings are parsed
// and dereferenced, so they must be valid money text.
void addSale(Database &db, const QString &id, const QString &site, const QString &close, const char *sold,
             const char *fees)
{
    db.execute(QStringLiteral("INSERT INTO selling ([ID], [Auctioneer], [Close Date], [Sold Price], [Shipping Cost]) "
                              "VALUES (:id, :site, :close, :sold, 0)"),
               {{QStringLiteral("id"), Value(id)},
                {QStringLiteral("site"), Value(site)},
                {QStringLiteral("close"), Value(close)},
                {QStringLiteral("sold"), Value(*Money::parse(QString::fromLatin1(sold)))}});
    db.execute(QStringLiteral("INSERT INTO sellingCosts ([ID], [Site Fees]) VALUES (:id, :fees)"),
               {{QStringLiteral("id"), Value(id)}, {QStringLiteral("fees"), Value(*Money::parse(QString::fromLatin1(fees)))}});
}

// A won purchase with zero shipping and no costs row, so its total is the bid alone.
void addPurchase(Database &db, const QString &id, const QString &close, const char *bid)
{
    db.execute(QStringLiteral("INSERT INTO buying ([ID], [Status], [Close Date], [bid], [Shipping Cost]) "
                              "VALUES (:id, 'Auction Won', :close, :bid, 0)"),
               {{QStringLiteral("id"), Value(id)},
                {QStringLiteral("close"), Value(close)},
                {QStringLiteral("bid"), Value(*Money::parse(QString::fromLatin1(bid)))}});
}

// The window's fixture: the program at 2026-06-15 with a few sales in
// March and May on two sites, purchases in March, a home currency and a
// monthly budget.
class WindowFixture : public test::MainWindowFixture
{
public:
    // The clock is fixed at 2026-06-15. The data gives March sales of 100 and 250 with fees of
    // 12.5 and 30, a May sale of 40 with fees of 5.2, and March purchases of 120 + 410.5 = 530.5.
    // The data is written before loadMainWindow runs.
    WindowFixture()
        : MainWindowFixture(QDateTime(QDate(2026, 6, 15), QTime(10, 0)))
    {
        // The home currency is USD, and the budget of 300 shows up as the spending chart's line.
        MoneySettings::write(*db, {QStringLiteral("USD"), Money::fromWhole(300)});
        addSale(*db, QStringLiteral("S1"), QStringLiteral("eBay"), QStringLiteral("2026-03-02 10:00:00"), "100", "12.5");
        addSale(*db, QStringLiteral("S2"), QStringLiteral("Catawiki"), QStringLiteral("2026-03-20 10:00:00"), "250", "30");
        addSale(*db, QStringLiteral("S3"), QStringLiteral("eBay"), QStringLiteral("2026-05-09 10:00:00"), "40", "5.2");
        addPurchase(*db, QStringLiteral("B1"), QStringLiteral("2026-03-05 12:00:00"), "120");
        addPurchase(*db, QStringLiteral("B2"), QStringLiteral("2026-03-25 12:00:00"), "410.5");
        loadMainWindow();
    }
    // Deletes any window still open so the next test starts without one.
    ~WindowFixture()
    {
        if (ProfitLossWindow *window = ProfitLossWindow::openInstance())
            delete window;
    }

    // Opens the window through its menu action, found by objectName. The lookup is not checked, so
    // the action must exist.
    ProfitLossWindow *open()
    {
        window->findChild<QAction *>(QStringLiteral("mnuReportsProfitLoss"))->trigger();
        return ProfitLossWindow::openInstance();
    }
};

// Aborts the run with the missing name rather than failing later on a null pointer.
template<typename T>
T *child(QWidget *window, const char *name)
{
    auto *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Reads one column's cells from top to bottom; every cell in it must have an item.
QStringList column(QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// Takes the first horizontal axis as a bar-category axis; a chart with no horizontal axis gives an
// empty list.
QStringList categories(QChartView *view)
{
    const auto axes = view->chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? QStringList() : static_cast<QBarCategoryAxis *>(axes.first())->categories();
}

// Counts the paints of a window.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    // Returns false so the paint still reaches the window.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class ProfitLossTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the compute hook after each test, so a semaphore from one test cannot hold the next
    // one's worker.
    void cleanup() { ProfitLossJob::setBeforeComputeForTests({}); }

    // A month, quarter or year holds the day it is asked for; the end is
    // the first day after it.
    void periods_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("name");
        using K = ProfitLossPeriod::Kind;
        // The end is exclusive, so February ends on 1 March.
        QTest::newRow("month") << int(K::Month) << QDate(2026, 2, 14) << QDate(2026, 2, 1) << QDate(2026, 3, 1)
                               << "February 2026";
        // The last day of the year moves the exclusive end into the next year.
        QTest::newRow("December") << int(K::Month) << QDate(2026, 12, 31) << QDate(2026, 12, 1) << QDate(2027, 1, 1)
                                  << "December 2026";
        // The last day of a quarter still falls in that quarter.
        QTest::newRow("first quarter") << int(K::Quarter) << QDate(2026, 3, 31) << QDate(2026, 1, 1)
                                       << QDate(2026, 4, 1) << "Q1 2026";
        // The first day of a quarter starts it.
        QTest::newRow("last quarter") << int(K::Quarter) << QDate(2026, 10, 1) << QDate(2026, 10, 1)
                                      << QDate(2027, 1, 1) << "Q4 2026";
        QTest::newRow("year") << int(K::Year) << QDate(2026, 7, 4) << QDate(2026, 1, 1) << QDate(2027, 1, 1) << "2026";
        // A one-day custom period ends the next day. Its name shows the inclusive last day twice.
        QTest::newRow("one day") << int(K::Custom) << QDate(2026, 7, 4) << QDate(2026, 7, 4) << QDate(2026, 7, 5)
                                 << "7/4/2026 - 7/4/2026";
    }
    void periods()
    {
        QFETCH(int, kind);
        QFETCH(QDate, day);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, name);
        const auto period = ProfitLossPeriod::containing(ProfitLossPeriod::Kind(kind), day);
        QCOMPARE(period.from, from);
        QCOMPARE(period.to, to);
        QCOMPARE(period.name(), name);
    }

    void customPeriodTakesDatesEitherWay()
    {
        // The dates are given latest first. The period swaps them, makes its end exclusive (1
        // April) and gives back 31 March as the last day.
        const auto period = ProfitLossPeriod::custom(QDate(2026, 3, 31), QDate(2026, 3, 1));
        QCOMPARE(period.from, QDate(2026, 3, 1));
        QCOMPARE(period.to, QDate(2026, 4, 1));
        QCOMPARE(period.lastDay(), QDate(2026, 3, 31));
    }

    // Every figure of a generated year equals the sqlcipher shell's sum of
    // whole ten-thousandths over a copy of the file.
    void generatedYearEqualsShellSums()
    {
        // The shell's path comes from a build macro; when it is empty the test fails with this
        // message.
        QVERIFY2(!QStringLiteral(SQLCIPHER_SHELL).isEmpty(), "the sqlcipher shell is needed for this check");
        test::TestAppFolder folder;
        auto db = folder.openAsApplication();
        // No budget is set, only the home currency.
        MoneySettings::write(*db, {QStringLiteral("USD"), std::nullopt});
        const GeneratedYear year(*db, 3000);
        Q_UNUSED(year);

        // The exclusive end 2027-01-01 keeps the 2027 edge row out.
        const ProfitLoss figures = ProfitLoss::compute(*db, QDate(2026, 1, 1), QDate(2027, 1, 1));
        QCOMPARE(figures.byMonth.size(), 12);
        // Five groups: the four named sites plus the one with no auctioneer.
        QCOMPARE(figures.bySite.size(), 5);
        // Makes sure the converted path is well exercised. The seeded generator makes the count
        // the same on every run.
        QVERIFY(figures.convertedRows > 500);
        // Every figure adds up across the two ways it is split.
        SaleFigures bySite;
        // Adding the per-site figures must give back the overall sales, so no row is lost or
        // counted twice between the two splits.
        for (const SaleFigures &site : figures.bySite)
            bySite += site;
        QCOMPARE(bySite, figures.sales);

        // The shell reads a copy, separate from the file that is still open.
        const QString copy = folder.file(QStringLiteral("copy.mdb"));
        QVERIFY(QFile::copy(folder.databasePath(), copy));
        const QStringList shell = runShell(copy, shellFiguresScript(QStringLiteral("2026-01-01 00:00:00"),
                                                                   QStringLiteral("2027-01-01 00:00:00")));
        // A shell failure shows here as a one-line list that differs from the program's lines.
        QCOMPARE(programLines(figures), shell);
    }

    // A sale converted from another currency: each amount on its own at
    // the row's rate; a rate that cannot be read counts as one; the home
    // currency under its code is not converted.
    void conversionPerAmount_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("revenue");
        QTest::addColumn<QString>("fees");
        QTest::addColumn<int>("converted");
        // 10.0001 * 1.5 = 15.00015 -> 15.0002 (half to even); fees 0.3333 + 0.3333 each 0.49995 -> 0.5 + 0.5
        QTest::newRow("euro") << "EUR" << "1.5" << "15.0002" << "1" << 1;
        // The lowercase home code is not converted, so its 1.5 is ignored and the fees stay 0.3333
        // + 0.3333 = 0.6666.
        QTest::newRow("home by its code") << "usd" << "1.5" << "10.0001" << "0.6666" << 0;
        // Empty strings are bound as NULL for both currency and rate.
        QTest::newRow("no currency") << "" << "" << "10.0001" << "0.6666" << 0;
        // Still counts as a converted row, but at a rate of one, so the amounts keep their values.
        QTest::newRow("unreadable rate") << "EUR" << "abc" << "10.0001" << "0.6666" << 1;
    }
    void conversionPerAmount()
    {
        QFETCH(QString, currency);
        QFETCH(QString, rate);
        QFETCH(QString, revenue);
        QFETCH(QString, fees);
        QFETCH(int, converted);
        test::TestAppFolder folder;
        auto db = folder.openAsApplication();
        MoneySettings::write(*db, {QStringLiteral("USD"), std::nullopt});
        // Only the sold price is set, in April, with a fourth decimal place to test rounding.
        db->execute(QStringLiteral("INSERT INTO selling ([ID], [Auctioneer], [Close Date], [Sold Price]) "
                                   "VALUES ('S1', 'eBay', '2026-04-01 09:00:00', 10.0001)"));
        db->execute(QStringLiteral("INSERT INTO sellingCosts ([ID], [Site Fees], [Payment Fees], [Currency], [Rate]) "
                                   "VALUES ('S1', 0.3333, 0.3333, :currency, :rate)"),
                    {{QStringLiteral("currency"), currency.isEmpty() ? Value::null() : Value(currency)},
                     {QStringLiteral("rate"), rate.isEmpty() ? Value::null() : Value(rate)}});
        // The period is April only, so the one sale falls inside it.
        const ProfitLoss figures = ProfitLoss::compute(*db, QDate(2026, 4, 1), QDate(2026, 5, 1));
        QCOMPARE(figures.sales.revenue.toPlainText(), revenue);
        QCOMPARE(figures.sales.fees.toPlainText(), fees);
        QCOMPARE(figures.convertedRows, converted);
        // The sale has no other costs here, and the test expects net to equal revenue less fees.
        QCOMPARE(figures.sales.net(), figures.sales.revenue - figures.sales.fees);
    }

    // The window paints and says it is computing before any figure is in;
    // it takes a new period meanwhile, and only the newest period's
    // figures are ever shown.
    void computingPaintsFirstAndStaysResponsive()
    {
        // Starts with no permits, so each compute blocks in the hook until a permit is released or
        // 20 seconds pass.
        QSemaphore hold;
        // The hook runs before each compute on the worker, which lets the test see the window
        // while no figures are in.
        ProfitLossJob::setBeforeComputeForTests([&] { hold.tryAcquire(1, 20000); });
        WindowFixture app;
        ProfitLossWindow *window = app.open();
        QVERIFY(window);
        // Releases ten permits on any exit, so a worker still waiting does not outlive a failed
        // check by 20 seconds.
        auto releaseOnExit = qScopeGuard([&] { hold.release(10); });
        PaintCounter counter;
        window->installEventFilter(&counter);
        QSignalSpy shown(window, &ProfitLossWindow::figuresShown);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Forces a paint while the worker is still held.
        window->update();
        QTRY_VERIFY(counter.paints > 0);
        QVERIFY(window->computing());
        // The window opens on the year, and the status names that period before any result
        // arrives.
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(), QStringLiteral("Computing the figures for 2026…"));
        QCOMPARE(child<QTableWidget>(window, "grdByMonth")->rowCount(), 0);
        QVERIFY(!child<QPushButton>(window, "cmdExportChart")->isEnabled());

        // The year is still held on the worker: the window takes a month.
        child<QComboBox>(window, "cboPeriod")->setCurrentIndex(int(ProfitLossPeriod::Kind::Month));
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(),
                 QStringLiteral("Computing the figures for January 2026…"));
        // One permit is for the held year computation and one for the month's.
        hold.release(2);
        QTRY_COMPARE(shown.count(), 1);
        // Waiting 50 ms and seeing the count still at one shows the year's late result was
        // dropped.
        QTest::qWait(50);
        QCOMPARE(shown.count(), 1);
        // The figures on show are the month's, so only the newest request was shown.
        QCOMPARE(window->figures()->from, QDate(2026, 1, 1));
        QCOMPARE(window->figures()->to, QDate(2026, 2, 1));
        // Removes the filter before the counter goes out of scope.
        window->removeEventFilter(&counter);
    }

    // Closing the window while its figures are being computed waits for
    // nothing it cannot stop, and delivers nothing afterwards.
    void closingMidComputation()
    {
        // `started` tells the test the worker has reached the hook; `hold` keeps it there.
        QSemaphore started;
        QSemaphore hold;
        ProfitLossJob::setBeforeComputeForTests([&] {
            started.release();
            hold.tryAcquire(1, 20000);
        });
        WindowFixture app;
        // The QPointer becomes null once the window is destroyed, which the wait below relies on.
        QPointer<ProfitLossWindow> window = app.open();
        QSignalSpy shown(window.data(), &ProfitLossWindow::figuresShown);
        // Closing only after the worker has started ensures the window is destroyed
        // mid-computation.
        QVERIFY(started.tryAcquire(1, 10000));
        // The worker is let go while the window is being destroyed.
        std::thread release([&] {
            QThread::msleep(50);
            hold.release();
        });
        window->close();
        QTRY_VERIFY(!window);
        // Joined before the semaphores it captures by reference go out of scope.
        release.join();
        QCOMPARE(shown.count(), 0);
    }

    // Switching the period redraws the tables and the charts for it.
    void periodSwitchUpdatesTablesAndCharts()
    {
        WindowFixture app;
        ProfitLossWindow *window = app.open();
        QSignalSpy shown(window, &ProfitLossWindow::figuresShown);
        QTRY_COMPARE(shown.count(), 1);
        auto *byMonth = child<QTableWidget>(window, "grdByMonth");
        auto *bySite = child<QTableWidget>(window, "grdBySite");
        // Twelve months plus the Total row.
        QCOMPARE(byMonth->rowCount(), 13);
        QCOMPARE(byMonth->horizontalHeaderItem(2)->text(), QStringLiteral("Revenue (USD)"));
        QCOMPARE(column(bySite, 0), (QStringList{"Catawiki", "eBay", "Total"}));
        // Column 4 is fees: Catawiki 30, eBay 12.5 + 5.2 = 17.70, total 47.70.
        QCOMPARE(column(bySite, 4), (QStringList{"30.00", "17.70", "47.70"}));
        // Row 12 is the total, and column 9 is purchases: 120 + 410.5 = 530.50.
        QCOMPARE(byMonth->item(12, 9)->text(), QStringLiteral("530.50"));
        QCOMPARE(categories(child<QChartView>(window, "chtNetByMonth")).size(), 12);
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(),
                 QStringLiteral("2026: 3 sales, 2 purchases; 0 rows converted to USD."));

        child<QComboBox>(window, "cboPeriod")->setCurrentIndex(int(ProfitLossPeriod::Kind::Quarter));
        // With Quarter chosen, 20 May falls in Q2, so the period should start on 1 April.
        child<QDateEdit>(window, "dtpFrom")->setDate(QDate(2026, 5, 20));
        QTRY_VERIFY(window->figures() && window->figures()->from == QDate(2026, 4, 1));
        QCOMPARE(column(byMonth, 0), (QStringList{"April 2026", "May 2026", "June 2026", "Total"}));
        // Only the May sale on eBay falls in Q2.
        QCOMPARE(column(bySite, 0), (QStringList{"eBay", "Total"}));
        QCOMPARE(categories(child<QChartView>(window, "chtNetByMonth")), (QStringList{"Apr", "May", "Jun"}));
        auto *net = static_cast<QBarSeries *>(child<QChartView>(window, "chtNetByMonth")->chart()->series().first());
        // May is category 1; in the third bar set it should be 40 less 5.2 = 34.8.
        QCOMPARE(net->barSets().at(2)->at(1), 40 - 5.2);
        auto *fees = static_cast<QPieSeries *>(child<QChartView>(window, "chtFeesBySite")->chart()->series().first());
        // One slice, for eBay, the only site with fees in Q2.
        QCOMPARE(fees->count(), 1);

        // A custom stretch: March alone, from its dates.
        child<QComboBox>(window, "cboPeriod")->setCurrentIndex(int(ProfitLossPeriod::Kind::Custom));
        // The end date is editable once Custom is chosen.
        QVERIFY(child<QDateEdit>(window, "dtpTo")->isEnabled());
        child<QDateEdit>(window, "dtpFrom")->setDate(QDate(2026, 3, 1));
        child<QDateEdit>(window, "dtpTo")->setDate(QDate(2026, 3, 31));
        QTRY_VERIFY(window->figures() && window->figures()->to == QDate(2026, 4, 1)
                    && window->figures()->from == QDate(2026, 3, 1));
        // March alone: Catawiki 30, eBay 12.50, total 42.50.
        QCOMPARE(column(bySite, 4), (QStringList{"30.00", "12.50", "42.50"}));
        // The spending chart: the month's purchases against the budget line.
        QChart *spending = child<QChartView>(window, "chtSpending")->chart();
        QCOMPARE(spending->series().size(), 2);
        auto *bought = static_cast<QBarSeries *>(spending->series().at(0));
        // March's purchases: 120 + 410.5.
        QCOMPARE(bought->barSets().first()->at(0), 530.5);
        auto *budget = static_cast<QLineSeries *>(spending->series().at(1));
        // The budget line comes from the 300 written in the fixture's settings.
        QCOMPARE(budget->at(0).y(), 300.0);
    }

    // The chart on show goes to the PNG file the user names; Cancel writes
    // nothing.
    void exportChartAsPng()
    {
        WindowFixture app;
        ProfitLossWindow *window = app.open();
        QTRY_VERIFY(window->figures());
        // Tab 2 is the spending chart, which the suggested file name below reflects.
        child<QTabWidget>(window, "tabCharts")->setCurrentIndex(2);
        const QString path = app.folder.file(QStringLiteral("spending.png"));
        // The scripted platform answers the next save dialog with this path.
        app.platform->setNextSaveFile(path);
        child<QPushButton>(window, "cmdExportChart")->click();
        QCOMPARE(app.platform->saveFileFilters.last(), QStringLiteral("PNG images (*.png)"));
        QVERIFY(app.platform->saveFilesSuggested.last().endsWith(QStringLiteral("Spending 2026.png")));
        QImageReader reader(path);
        // Checks that the file's content is a PNG, not just its extension.
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 300 && image.height() >= 200);

        QFile::remove(path);
        // No path stands for the user pressing Cancel.
        app.platform->setNextSaveFile(std::nullopt);
        child<QPushButton>(window, "cmdExportChart")->click();
        QVERIFY(!QFile::exists(path));
        // Cancel must write nothing and show no message.
        QVERIFY(app.platform->messages.isEmpty());
    }

    // "Year Report..." from a month: the window turns to the year, and the
    // report engine prints its twelve lines and their totals.
    void yearReportPrintsTheYear()
    {
        WindowFixture app;
        ProfitLossWindow *window = app.open();
        // Starts from a month so the report has to turn the window to the year.
        child<QComboBox>(window, "cboPeriod")->setCurrentIndex(int(ProfitLossPeriod::Kind::Month));
        child<QPushButton>(window, "cmdYearReport")->click();
        ReportEngine *engine = app.window->crystalReport1();
        QTRY_COMPARE(engine->windows().size(), 1);
        // The window has turned to the year.
        QCOMPARE(window->period().kind, ProfitLossPeriod::Kind::Year);
        QVERIFY(app.platform->messages.isEmpty());
        const ReportData &data = engine->windows().first()->data();
        QTRY_VERIFY(data.isComplete());
        // One row per month of 2026.
        QCOMPARE(data.rowCount(), 12);
        const QVector<QStringList> march = data.rowTexts(2, 1);
        QCOMPARE(march.first().first(), QStringLiteral("March 2026"));
        // Sales, revenue, fees, net, purchases, currency.
        QCOMPARE(data.totals()[1].toInt64(), 3);
        QCOMPARE(data.totals()[2].toMoney(), Money::fromWhole(390));
        QCOMPARE(data.totals()[4].toMoney(), *Money::parse(QStringLiteral("47.7")));
        QCOMPARE(data.totals()[8].toMoney(), *Money::parse(QStringLiteral("342.3")));
        QCOMPARE(data.totals()[9].toMoney(), *Money::parse(QStringLiteral("530.5")));
        QCOMPARE(march.first().last(), QStringLiteral("USD"));

        // The existing reports still read their tables.
        app.window->doSellerReport();
        QCOMPARE(engine->windows().size(), 2);
        QVERIFY(app.platform->messages.isEmpty());
    }
};

// Runs ProfitLossTest's private slots in order.
QTEST_MAIN(ProfitLossTest)
#include "tst_profitloss.moc"
