// The year's sales and purchases for the trader's adviser: a small year
// (with the years either side of it, lost and pending bids, a sale in
// another currency and item texts that CSV and spreadsheets trip on)
// checked byte for byte against a file worked out by hand, and Reports ->
// Tax Export... writing it where the user chose.
#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"

#include "core/db/Database.h"
#include "core/values/Value.h"
#include "main/MainWindow.h"
#include "money/ExchangeRate.h"
#include "money/MoneySettings.h"
#include "money/PurchaseCosts.h"
#include "money/SaleCosts.h"
#include "money/TaxExport.h"

#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace gavelry;
using test::MainWindowFixture;

namespace {

const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0));

Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

Value at(const char *stored)
{
    return Value::localDateTime(*DateText::parseWallClock(QString::fromLatin1(stored)));
}

struct Sale
{
    QString id;
    QString item;
    Value close;
    Value paid = Value::null();
    QString site;
    QString buyer;
    QString email;
    Value price = Value::null();
    Value shipping = Value::null();
};

struct Purchase
{
    QString id;
    QString item;
    QString status;
    Value close;
    Value paid = Value::null();
    QString site;
    QString seller;
    QString email;
    Value bid = Value::null();
    Value shipping = Value::null();
};

Value textOrNull(const QString &text)
{
    return text.isEmpty() ? Value::null() : Value(text);
}

void add(Database &db, const Sale &s)
{
    db.execute(QStringLiteral("INSERT INTO selling ([ID], [Item], [Close Date], [Payment Received Date], [Auctioneer], "
                              "[Buyer Name], [Buyer Email], [Sold Price], [Shipping Cost]) "
                              "VALUES (:id, :item, :close, :paid, :site, :buyer, :email, :price, :shipping)"),
               {{QStringLiteral("id"), Value(s.id)},
                {QStringLiteral("item"), Value(s.item)},
                {QStringLiteral("close"), s.close},
                {QStringLiteral("paid"), s.paid},
                {QStringLiteral("site"), textOrNull(s.site)},
                {QStringLiteral("buyer"), textOrNull(s.buyer)},
                {QStringLiteral("email"), textOrNull(s.email)},
                {QStringLiteral("price"), s.price},
                {QStringLiteral("shipping"), s.shipping}});
}

void add(Database &db, const Purchase &p)
{
    db.execute(QStringLiteral("INSERT INTO buying ([ID], [Item], [Status], [Close Date], [Payment Sent Date], "
                              "[Auctioneer], [Seller Name], [Seller Email], [bid], [Shipping Cost]) "
                              "VALUES (:id, :item, :status, :close, :paid, :site, :seller, :email, :bid, :shipping)"),
               {{QStringLiteral("id"), Value(p.id)},
                {QStringLiteral("item"), Value(p.item)},
                {QStringLiteral("status"), Value(p.status)},
                {QStringLiteral("close"), p.close},
                {QStringLiteral("paid"), p.paid},
                {QStringLiteral("site"), textOrNull(p.site)},
                {QStringLiteral("seller"), textOrNull(p.seller)},
                {QStringLiteral("email"), textOrNull(p.email)},
                {QStringLiteral("bid"), p.bid},
                {QStringLiteral("shipping"), p.shipping}});
}

// The year 2026 of tests/money/taxexport/expected.csv, put in out of date
// order, with the years either side and the bids not won.
void fillYear(Database &db)
{
    MoneySettings::write(db, {QStringLiteral("USD"), std::nullopt});

    // A formula-like title, on the last second of the year; no costs row,
    // no shipping, a buyer known by his address only.
    add(db, Sale{QStringLiteral("1003"), QStringLiteral("=1+1 lot"), at("2026-12-31 23:59:59"), Value::null(),
                 QStringLiteral("eBay"), QString(), QStringLiteral("bob@example.com"), Value(money("10"))});
    // A quote, a comma and a line break in the title.
    add(db, Sale{QStringLiteral("1001"), QStringLiteral("Tin robot, 7\" tall\nboxed"), at("2026-03-05 14:30:00"),
                 at("2026-03-07 09:00:00"), QStringLiteral("eBay"), QStringLiteral("Ann O'Neil"),
                 QStringLiteral("ann@example.com"), Value(money("45.5")), Value(money("6.99"))});
    SaleCosts robot;
    robot.siteFees = money("6.17");
    robot.paymentFees = money("1.62");
    robot.postagePaid = money("5.8");
    robot.packing = money("0.4");
    robot.itemCost = money("12");
    SaleCosts::write(db, QStringLiteral("1001"), robot);
    // Sold in euros: its figures in euros, its net brought home at 1.0853.
    add(db, Sale{QStringLiteral("1002"), QStringLiteral("Carte postale Genève"), at("2026-11-20 10:00:00"),
                 Value::null(), QStringLiteral("Delcampe"), QStringLiteral("Jean Dupré"), QString(),
                 Value(money("80")), Value(money("6.5"))});
    SaleCosts card;
    card.siteFees = money("9.87");
    card.paymentFees = money("1.99");
    card.postagePaid = money("4.2");
    card.currency = {QStringLiteral("EUR"), *ExchangeRate::parse(QStringLiteral("1.0853"))};
    SaleCosts::write(db, QStringLiteral("1002"), card);
    // The years either side.
    add(db, Sale{QStringLiteral("0999"), QStringLiteral("Last year's"), at("2025-12-31 23:59:59"), Value::null(),
                 QStringLiteral("eBay"), QString(), QString(), Value(money("1"))});
    add(db, Sale{QStringLiteral("1100"), QStringLiteral("Next year's"), at("2027-01-01 00:00:00"), Value::null(),
                 QStringLiteral("eBay"), QString(), QString(), Value(money("1"))});

    const QString won = QStringLiteral("Auction Won");
    add(db, Purchase{QStringLiteral("2001"), QStringLiteral("Brass compass"), won, at("2026-06-12 20:15:00"),
                     at("2026-06-13 08:00:00"), QStringLiteral("Catawiki"), QStringLiteral("Karl Maier"),
                     QStringLiteral("karl@example.de"), Value(money("120")), Value(money("15"))});
    PurchaseCosts compass;
    compass.tax = money("25.65");
    compass.currency = {QStringLiteral("GBP"), *ExchangeRate::parse(QStringLiteral("1.27"))};
    PurchaseCosts::write(db, QStringLiteral("2001"), compass);
    add(db, Purchase{QStringLiteral("2002"), QStringLiteral("Lost bid"), QStringLiteral("Auction Lost"),
                     at("2026-06-01 12:00:00"), Value::null(), QStringLiteral("eBay"), QString(), QString(),
                     Value(money("50"))});
    add(db, Purchase{QStringLiteral("2003"), QStringLiteral("Still bidding"), QStringLiteral("Pending"),
                     at("2026-12-20 12:00:00"), Value::null(), QStringLiteral("eBay"), QString(), QString(),
                     Value(money("30"))});
    // On the first second of the year, no site, no seller, no costs row.
    add(db, Purchase{QStringLiteral("2004"), QStringLiteral("Tin whistle"), won, at("2026-01-01 00:00:00"),
                     Value::null(), QString(), QString(), QString(), Value(money("5")), Value(money("3"))});
    add(db, Purchase{QStringLiteral("1998"), QStringLiteral("Last year's buy"), won, at("2025-12-31 23:59:59"),
                     Value::null(), QStringLiteral("eBay"), QString(), QString(), Value(money("9"))});
}

QByteArray expected()
{
    QFile file(qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/tests/money/taxexport/expected.csv"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Line by line, so that a failure names the row that differs.
void compareLines(const QByteArray &actual, const QByteArray &wanted)
{
    QCOMPARE(QString::fromUtf8(actual).split(QStringLiteral("\r\n")),
             QString::fromUtf8(wanted).split(QStringLiteral("\r\n")));
    QCOMPARE(actual, wanted);
}

} // namespace

class TaxExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // However small the slices, the document is the one worked out by hand.
    void yearAsWorkedOutByHand_data()
    {
        QTest::addColumn<int>("slice");
        QTest::newRow("a row a slice") << 1;
        QTest::newRow("all in one") << 1000;
    }

    void yearAsWorkedOutByHand()
    {
        QFETCH(int, slice);
        MainWindowFixture app(Now);
        fillYear(*app.db);
        TaxExport exporter(app.db, 2026);
        QCOMPARE(exporter.rowCount(), 5);
        int slices = 1;
        while (!exporter.readMore(slice))
            ++slices;
        QCOMPARE(slices, slice == 1 ? 5 : 1);
        QCOMPARE(exporter.rowsRead(), 5);
        compareLines(exporter.document(), expected());
    }

    // A year without rows is the header alone.
    void emptyYear()
    {
        MainWindowFixture app(Now);
        fillYear(*app.db);
        TaxExport exporter(app.db, 2024);
        QVERIFY(exporter.readMore(10));
        QCOMPARE(exporter.document(), expected().left(expected().indexOf("\r\n") + 2));
    }

    // Reports -> Tax Export...: the year picked, the file chosen in the save
    // dialog (a CSV one) and written whole, in place of an older one.
    void writtenFromTheReportsMenu()
    {
        MainWindowFixture app(Now);
        fillYear(*app.db);
        app.loadMainWindow();
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("tax.csv"));
        {
            QFile older(path);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write(QByteArray(5000, 'x'));
        }
        app.platform->setNextSaveFile(path);
        int yearShown = 0;
        test::onNextModal(QStringLiteral("frmTaxExport"), [&](QWidget *w) {
            auto *year = test::child<QSpinBox>(w, QStringLiteral("spnTaxYear"));
            QVERIFY(year);
            yearShown = year->value();
            year->setValue(2026);
            QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdExport")), Qt::LeftButton);
            QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        auto *command = app.window->findChild<QAction *>(QStringLiteral("mnuReportsTaxExport"));
        QVERIFY(command);
        command->trigger();

        QCOMPARE(yearShown, 2026); // the year it is
        QCOMPARE(app.platform->dialogs, QStringList{QStringLiteral("save")});
        QCOMPARE(app.platform->saveFileFilters, QStringList{QStringLiteral("CSV files (*.csv)")});
        QVERIFY(app.platform->saveFilesSuggested.value(0).endsWith(QStringLiteral("/Gavelry tax 2026.csv")));
        compareLines(readFile(path), expected());
        QCOMPARE(app.platform->messageTexts(),
                 QStringList{QStringLiteral("Exported 5 sales and purchases of 2026 into %1.").arg(path)});
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("tax.csv")});
    }

    // Cancelling the save dialog writes nothing.
    void cancelledSaveDialog()
    {
        MainWindowFixture app(Now);
        fillYear(*app.db);
        app.loadMainWindow();
        app.platform->setNextSaveFile(std::nullopt);
        test::onNextModal(QStringLiteral("frmTaxExport"), [&](QWidget *w) {
            QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdExport")), Qt::LeftButton);
            QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        app.window->findChild<QAction *>(QStringLiteral("mnuReportsTaxExport"))->trigger();
        QCOMPARE(app.platform->dialogs, QStringList{QStringLiteral("save")});
        QCOMPARE(app.platform->messageTexts(), QStringList());
    }
};

QTEST_MAIN(TaxExportTest)
#include "tst_taxexport.moc"
