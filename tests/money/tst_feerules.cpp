// The sites' fee rules: what a sale pays under a rule, worked out by hand
// for every part of a rule, which of a site's dated rules holds on a day,
// and the rules as kept in the file. Then frmFeeRules, where the trader
// types them, and the Money page of the preferences.
#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/TestAppFolder.h"

#include "core/db/Database.h"
#include "core/ui/PreferencesDialog.h"
#include "main/MainWindow.h"
#include "money/ExchangeRate.h"
#include "money/FeeRule.h"
#include "money/FeeRulesWindow.h"
#include "money/MoneySettings.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace gavelry;

namespace {

Money money(const QString &text)
{
    const auto parsed = Money::parse(text);
    if (!parsed)
        qFatal("not an amount: %s", qPrintable(text));
    return *parsed;
}

FeeRule rule(const QString &site, const QDate &from, const QString &percent)
{
    FeeRule r;
    r.site = site;
    r.from = from;
    r.percent = money(percent);
    return r;
}

const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0));

// frmFeeRules as the trader has it, driven by its controls' names.
struct RulesWindow
{
    RulesWindow()
    {
        window.show();
    }
    QTableWidget *grid() const { return window.findChild<QTableWidget *>(QStringLiteral("grdFeeRules")); }
    void click(const char *name) const
    {
        auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // What the trader typed in a cell of the row. A site box that Add left
    // open is closed first, or it would write its own text over this.
    void type(int row, int column, const QString &text) const
    {
        grid()->setCurrentCell(-1, -1);
        grid()->item(row, column)->setText(text);
    }
    QString cell(int row, int column) const { return grid()->item(row, column)->text(); }
    QString example() const
    {
        return window.findChild<QLabel *>(QStringLiteral("lblFeeExample"))->text();
    }

    FeeRulesWindow window{nullptr};
};

} // namespace

class FeeRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void feesFor_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("withShipping");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("paymentPercent");
        QTest::addColumn<QString>("paymentFixed");
        QTest::addColumn<QString>("cap"); // empty: none
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QString>("siteFees");
        QTest::addColumn<QString>("paymentFees");

        // 100.00 x 10 % = 10.00; the shipping is not charged for.
        QTest::newRow("percent of the price") << "10" << false << "0" << "0" << "0" << "" << "100" << "10" << "10"
                                              << "0";
        // (100.00 + 10.00) x 10 % = 11.00
        QTest::newRow("percent with shipping") << "10" << true << "0" << "0" << "0" << "" << "100" << "10" << "11"
                                               << "0";
        // 0.35 a sale, whatever it sold for.
        QTest::newRow("fixed only") << "0" << false << "0.35" << "0" << "0" << "" << "20" << "4.5" << "0.35" << "0";
        // 45.50 x 12.9 % = 5.8695 -> 5.87; + 0.30 = 6.17
        QTest::newRow("percent and fixed") << "12.9" << false << "0.3" << "0" << "0" << "" << "45.5" << "0"
                                           << "6.17" << "0";
        // Site: 100.00 x 10 % = 10.00. Payment: (100.00 + 10.00) x 2.9 % =
        // 3.19; + 0.30 = 3.49 (the buyer pays the shipping too, so the
        // payment fee is on it even where the site's is not).
        QTest::newRow("payment percent and fixed") << "10" << false << "0" << "2.9" << "0.3" << "" << "100" << "10"
                                                   << "10" << "3.49";
        // 10,000.00 x 13.25 % = 1,325.00 -> the cap, 750.00
        QTest::newRow("cap reached") << "13.25" << false << "0" << "0" << "0" << "750" << "10000" << "0" << "750"
                                     << "0";
        // 1,000.00 x 13.25 % = 132.50, under the cap
        QTest::newRow("cap not reached") << "13.25" << false << "0" << "0" << "0" << "750" << "1000" << "0"
                                         << "132.5" << "0";
        // 95.00 x 10 % = 9.50; + 1.00 = 10.50 -> the cap, 10.00: the cap
        // bounds the whole site fee, the fixed part too.
        QTest::newRow("cap bounds the fixed part too") << "10" << false << "1" << "0" << "0" << "10" << "95" << "0"
                                                       << "10" << "0";
        // 0.20 x 12.5 % = 0.025 -> 0.03 (half away from nought; half to even
        // would give 0.02)
        QTest::newRow("half a cent rounds up") << "12.5" << false << "0" << "0" << "0" << "" << "0.2" << "0"
                                               << "0.03" << "0";
        // 0.90 x 2.5 % = 0.0225 -> 0.02
        QTest::newRow("under half a cent rounds down") << "2.5" << false << "0" << "0" << "0" << "" << "0.9" << "0"
                                                       << "0.02" << "0";
        // (0.10 + 0.10) x 12.5 % = 0.025 -> 0.03: rounded once, on the sum
        // (0.0125 -> 0.01 twice would give 0.02)
        QTest::newRow("payment rounded once on price and shipping")
            << "0" << false << "0" << "12.5" << "0" << "" << "0.1" << "0.1" << "0" << "0.03";
        // (0.10 + 0.10) x 12.5 % = 0.025 -> 0.03 likewise for the site fee
        // with shipping
        QTest::newRow("site fee rounded once on price and shipping")
            << "12.5" << true << "0" << "0" << "0" << "" << "0.1" << "0.1" << "0.03" << "0";
        // A refund: -0.20 x 12.5 % = -0.025 -> -0.03, the mirror of a sale
        QTest::newRow("refund mirrors the sale") << "12.5" << false << "0" << "0" << "0" << "" << "-0.2" << "0"
                                                 << "-0.03" << "0";
        // Everything at once: site (59.99 + 4.99) x 11 % = 7.1478 -> 7.15;
        // + 0.35 = 7.50, under the cap of 60. Payment (59.99 + 4.99) x
        // 1.9 % = 1.23462 -> 1.23; + 0.35 = 1.58
        QTest::newRow("every part") << "11" << true << "0.35" << "1.9" << "0.35" << "60" << "59.99" << "4.99"
                                    << "7.5" << "1.58";
    }

    void feesFor()
    {
        QFETCH(QString, percent);
        QFETCH(bool, withShipping);
        QFETCH(QString, fixed);
        QFETCH(QString, paymentPercent);
        QFETCH(QString, paymentFixed);
        QFETCH(QString, cap);
        QFETCH(QString, price);
        QFETCH(QString, shipping);
        QFETCH(QString, siteFees);
        QFETCH(QString, paymentFees);

        FeeRule r = rule(QStringLiteral("eBay"), QDate(2026, 1, 1), percent);
        r.withShipping = withShipping;
        r.fixed = money(fixed);
        r.paymentPercent = money(paymentPercent);
        r.paymentFixed = money(paymentFixed);
        if (!cap.isEmpty())
            r.cap = money(cap);
        const FeeRule::Fees fees = r.feesFor(money(price), money(shipping));
        QCOMPARE(fees.site.toPlainText(), money(siteFees).toPlainText());
        QCOMPARE(fees.payment.toPlainText(), money(paymentFees).toPlainText());
    }

    void ruleFor_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("from"); // invalid: no rule
        const QDate first(2025, 1, 1);
        const QDate changed(2026, 3, 1);
        QTest::newRow("before the first rule") << "eBay" << QDate(2024, 12, 31) << QDate();
        QTest::newRow("on the first rule's day") << "eBay" << first << first;
        QTest::newRow("the day before a change") << "eBay" << QDate(2026, 2, 28) << first;
        QTest::newRow("on the day of a change") << "eBay" << changed << changed;
        QTest::newRow("after a change") << "eBay" << QDate(2026, 12, 16) << changed;
        QTest::newRow("site in another case") << "EBAY" << changed << changed;
        // As typed in an auction's Auctioneer box, a space after it.
        QTest::newRow("site with spaces around it") << " eBay " << changed << changed;
        QTest::newRow("another site's own rule") << "Catawiki" << changed << QDate(2026, 1, 1);
        QTest::newRow("a site without rules") << "Delcampe" << changed << QDate();
        QTest::newRow("a longer name is another site") << "eBay Motors" << changed << QDate();
        QTest::newRow("no site") << "" << changed << QDate();
    }

    void ruleFor()
    {
        QFETCH(QString, site);
        QFETCH(QDate, date);
        QFETCH(QDate, from);
        // Not in date order: the rule that holds is found by its date.
        const FeeRules rules({rule(QStringLiteral("eBay"), QDate(2026, 3, 1), QStringLiteral("13.25")),
                              rule(QStringLiteral("Catawiki"), QDate(2026, 1, 1), QStringLiteral("9")),
                              rule(QStringLiteral("eBay"), QDate(2025, 1, 1), QStringLiteral("10"))});
        const std::optional<FeeRule> found = rules.ruleFor(site, date);
        QCOMPARE(found.has_value(), from.isValid());
        if (found)
            QCOMPARE(found->from, from);
    }

    // A sale in another currency pays the site's fees in that currency (the
    // rule's fixed amounts are the site's own); they come home at the
    // sale's rate.
    void saleInAnotherCurrency()
    {
        FeeRule r = rule(QStringLiteral("Catawiki"), QDate(2026, 1, 1), QStringLiteral("11"));
        r.withShipping = true;
        r.fixed = money(QStringLiteral("0.35"));
        r.paymentPercent = money(QStringLiteral("1.9"));
        r.paymentFixed = money(QStringLiteral("0.35"));
        const FeeRules rules({r});
        const auto found = rules.ruleFor(QStringLiteral("catawiki"), QDate(2026, 6, 12));
        QVERIFY(found);
        // Site: (80.00 + 6.50) x 11 % = 9.515 -> 9.52; + 0.35 = 9.87 EUR.
        // Payment: 86.50 x 1.9 % = 1.6435 -> 1.64; + 0.35 = 1.99 EUR.
        const FeeRule::Fees fees = found->feesFor(money(QStringLiteral("80")), money(QStringLiteral("6.5")));
        QCOMPARE(fees.site, money(QStringLiteral("9.87")));
        QCOMPARE(fees.payment, money(QStringLiteral("1.99")));
        // At 1.0853: 9.87 x 1.0853 = 10.711911 -> 10.7119; 1.99 x 1.0853 =
        // 2.159747 -> 2.1597.
        const ExchangeRate rate = *ExchangeRate::parse(QStringLiteral("1.0853"));
        QCOMPARE(rate.toHome(fees.site), money(QStringLiteral("10.7119")));
        QCOMPARE(rate.toHome(fees.payment), money(QStringLiteral("2.1597")));
    }

    // The rules come back from the file as they were saved, and a save
    // replaces what was there.
    void saveAndLoad()
    {
        test::TestAppFolder folder;
        const auto db = folder.openAsApplication();
        QCOMPARE(FeeRules::load(*db).rules().size(), 0);

        FeeRule capped = rule(QStringLiteral("eBay"), QDate(2026, 3, 1), QStringLiteral("13.25"));
        capped.fixed = money(QStringLiteral("0.3"));
        capped.paymentPercent = money(QStringLiteral("2.9"));
        capped.paymentFixed = money(QStringLiteral("0.35"));
        capped.cap = money(QStringLiteral("750"));
        FeeRule withShipping = rule(QStringLiteral("Catawiki"), QDate(2025, 12, 31), QStringLiteral("9"));
        withShipping.withShipping = true;
        FeeRule uncapped = rule(QStringLiteral("eBay"), QDate(2025, 1, 1), QStringLiteral("10"));
        FeeRule zeroCap = rule(QStringLiteral("Delcampe"), QDate(2024, 2, 29), QStringLiteral("0"));
        zeroCap.cap = Money(); // a cap of nought is a cap, not none
        FeeRules::save(*db, {capped, withShipping, uncapped, zeroCap});

        // In the order of site and date.
        const QVector<FeeRule> expected{withShipping, zeroCap, uncapped, capped};
        QCOMPARE(FeeRules::load(*db).rules(), expected);
        QCOMPARE(FeeRules::load(*db).ruleFor(QStringLiteral("ebay"), QDate(2026, 3, 1))->percent,
                 money(QStringLiteral("13.25")));

        FeeRules::save(*db, {uncapped});
        QCOMPARE(FeeRules::load(*db).rules(), QVector<FeeRule>{uncapped});
    }

    // The sites the auctions name, each once however it is spelt, as the
    // rules window's site box offers them.
    void knownSites()
    {
        test::TestAppFolder folder;
        const auto db = folder.openAsApplication();
        for (const char *site : {"eBay", "Catawiki ", "ebay", "", " "})
            db->execute(QStringLiteral("INSERT INTO buying ([ID], [Auctioneer]) VALUES ('1', :site)"),
                        {{QStringLiteral("site"), Value(QString::fromLatin1(site))}});
        db->execute(QStringLiteral("INSERT INTO buying ([ID], [Auctioneer]) VALUES ('2', NULL)"));
        db->execute(QStringLiteral("INSERT INTO selling ([ID], [Auctioneer]) VALUES ('3', 'Delcampe')"));
        db->execute(QStringLiteral("INSERT INTO selling ([ID], [Auctioneer]) VALUES ('4', 'EBAY')"));
        const QStringList sites = FeeRules::knownSites(*db);
        QCOMPARE(sites.size(), 3);
        QCOMPARE(sites.at(0), QStringLiteral("Catawiki"));
        QCOMPARE(sites.at(1), QStringLiteral("Delcampe"));
        QCOMPARE(sites.at(2).toLower(), QStringLiteral("ebay"));
    }

    // Tools -> Fee Rules...: the stored rules shown, one added as the
    // trader types it, with the line below saying what it charges, saved.
    void addedFromTheToolsMenu()
    {
        test::MainWindowFixture app(Now);
        app.db->execute(QStringLiteral("INSERT INTO selling ([ID], [Auctioneer]) VALUES ('1', 'Catawiki')"));
        FeeRule ebay = rule(QStringLiteral("eBay"), QDate(2025, 1, 1), QStringLiteral("10"));
        ebay.paymentPercent = money(QStringLiteral("2.9"));
        ebay.paymentFixed = money(QStringLiteral("0.3"));
        FeeRules::save(*app.db, {ebay});
        app.loadMainWindow();

        QStringList shown;
        QStringList offered;
        test::onNextModal(QStringLiteral("frmFeeRules"), [&](QWidget *w) {
            auto *grid = w->findChild<QTableWidget *>(QStringLiteral("grdFeeRules"));
            QVERIFY(grid);
            for (int c = 0; c < grid->columnCount(); ++c)
                shown << (c == FeeRulesWindow::WithShipping
                              ? QString::number(grid->item(0, c)->checkState() == Qt::Checked)
                              : grid->item(0, c)->text());
            const auto example = [w] { return w->findChild<QLabel *>(QStringLiteral("lblFeeExample"))->text(); };
            // 100.00 x 10 % = 10.00; (100.00 + 10.00) x 2.9 % = 3.19, + 0.30 = 3.49
            QCOMPARE(example(),
                     QStringLiteral("A sale of 100.00 with 10.00 shipping pays 10.00 site fees and 3.49 payment fees."));

            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdAddRule")), Qt::LeftButton);
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->currentRow(), 1);
            // The site box is open on the new row and offers the sites.
            auto *siteBox = grid->findChild<QComboBox *>(QStringLiteral("cboFeeRuleSite"));
            QVERIFY(siteBox);
            for (int i = 0; i < siteBox->count(); ++i)
                offered << siteBox->itemText(i);
            siteBox->setCurrentText(QStringLiteral("Catawiki"));
            QTest::keyClick(siteBox, Qt::Key_Return);
            QTRY_COMPARE(grid->item(1, FeeRulesWindow::Site)->text(), QStringLiteral("Catawiki"));
            QCOMPARE(grid->item(1, FeeRulesWindow::From)->text(), QStringLiteral("12/16/2026")); // today
            grid->item(1, FeeRulesWindow::Percent)->setText(QStringLiteral("9 %"));
            grid->item(1, FeeRulesWindow::WithShipping)->setCheckState(Qt::Checked);
            grid->item(1, FeeRulesWindow::Cap)->setText(QStringLiteral("9.50"));
            // (100.00 + 10.00) x 9 % = 9.90 -> the cap, 9.50
            QCOMPARE(example(),
                     QStringLiteral("A sale of 100.00 with 10.00 shipping pays 9.50 site fees and 0.00 payment fees."));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdSaveRules")), Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdCloseRules")), Qt::LeftButton);
        });
        auto *command = app.window->findChild<QAction *>(QStringLiteral("mnuToolsFeeRules"));
        QVERIFY(command);
        command->trigger();

        QCOMPARE(shown, (QStringList{"eBay", "1/1/2025", "10", "0", "0.00", "2.9", "0.30", ""}));
        QCOMPARE(offered, QStringList{QStringLiteral("Catawiki")});
        QCOMPARE(app.platform->messageTexts(), QStringList());
        FeeRule catawiki = rule(QStringLiteral("Catawiki"), QDate(2026, 12, 16), QStringLiteral("9"));
        catawiki.withShipping = true;
        catawiki.cap = money(QStringLiteral("9.5"));
        QCOMPARE(FeeRules::load(*app.db).rules(), (QVector<FeeRule>{catawiki, ebay}));
    }

    // Save refuses a rule it cannot read, saying which row and what is
    // wrong, and keeps what was typed; the rules in the file stay as they
    // were.
    void saveRefuses_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shownBelow"); // the line below the table says it too
        QTest::newRow("no site") << int(FeeRulesWindow::Site) << " "
                                 << "Row 2: type the site the rule is for, as the auctions name it." << false;
        QTest::newRow("no date") << int(FeeRulesWindow::From) << ""
                                 << "Row 2: type the date the rule holds from, such as 12/16/2026." << true;
        QTest::newRow("not a date") << int(FeeRulesWindow::From) << "2/30/2026"
                                    << "Row 2: type the date the rule holds from, such as 12/16/2026." << true;
        QTest::newRow("percent in words") << int(FeeRulesWindow::Percent) << "ten"
                                          << "Row 2: 'ten' is not a percentage." << true;
        QTest::newRow("negative percent") << int(FeeRulesWindow::PaymentPercent) << "-2.9"
                                          << "Row 2: '-2.9' is not a percentage." << true;
        QTest::newRow("fixed not an amount") << int(FeeRulesWindow::Fixed) << "0.3x"
                                             << "Row 2: '0.3x' is not an amount." << true;
        QTest::newRow("payment fixed not an amount") << int(FeeRulesWindow::PaymentFixed) << "1..2"
                                                     << "Row 2: '1..2' is not an amount." << true;
        QTest::newRow("cap in words") << int(FeeRulesWindow::Cap) << "none"
                                      << "Row 2: 'none' is not an amount. Leave the cap empty for none." << true;
        // Row 1 is eBay from 1/1/2025.
        QTest::newRow("a site's second rule on a date") << int(FeeRulesWindow::From) << "1/1/2025"
                                                        << "Rows 1 and 2 are both for EBAY from 1/1/2025. A site has "
                                                           "one rule from a date: change the date, or delete one of "
                                                           "them." << false;
    }

    void saveRefuses()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, shownBelow);
        test::MainWindowFixture app(Now);
        const FeeRule ebay = rule(QStringLiteral("eBay"), QDate(2025, 1, 1), QStringLiteral("10"));
        FeeRules::save(*app.db, {ebay});
        RulesWindow rules;
        rules.click("cmdAddRule");
        rules.type(1, FeeRulesWindow::Site, QStringLiteral("EBAY"));
        rules.type(1, FeeRulesWindow::From, QStringLiteral("3/1/2026"));
        rules.type(1, column, typed);
        rules.grid()->setCurrentCell(0, 0);

        rules.click("cmdSaveRules");
        QCOMPARE(app.platform->messageTexts(), QStringList{message});
        QCOMPARE(app.platform->messages.value(0).icon, MsgIcon::Exclamation);
        QCOMPARE(rules.grid()->currentRow(), 1);
        QCOMPARE(rules.grid()->currentColumn(), column);
        QCOMPARE(rules.grid()->rowCount(), 2);
        QCOMPARE(rules.cell(1, column), typed);
        QCOMPARE(FeeRules::load(*app.db).rules(), QVector<FeeRule>{ebay});
        if (shownBelow)
            QCOMPARE(rules.example(), message);

        // Put right, the same table saves.
        rules.type(1, column, column == FeeRulesWindow::Site ? QStringLiteral("Delcampe")
                              : column == FeeRulesWindow::From ? QStringLiteral("3/1/2026")
                                                               : QString());
        rules.click("cmdSaveRules");
        QCOMPARE(app.platform->messageTexts().size(), 1);
        QCOMPARE(FeeRules::load(*app.db).rules().size(), 2);
    }

    // Closing with changes not saved asks; Yes saves them (and a refused
    // save keeps the window open), No drops them.
    void closeAsksAboutChanges_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes") << "12" << true << true << "12";
        QTest::newRow("no") << "12" << false << true << "10";
        QTest::newRow("yes, refused") << "twelve" << true << false << "10";
    }

    void closeAsksAboutChanges()
    {
        QFETCH(QString, percent);
        QFETCH(bool, yes);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        test::MainWindowFixture app(Now);
        FeeRules::save(*app.db, {rule(QStringLiteral("eBay"), QDate(2025, 1, 1), QStringLiteral("10"))});
        RulesWindow rules;
        rules.click("cmdCloseRules");
        QVERIFY(!rules.window.isVisible()); // nothing changed: no question
        QCOMPARE(app.platform->messageTexts(), QStringList());

        rules.window.show();
        rules.type(0, FeeRulesWindow::Percent, percent);
        app.platform->setNextAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        rules.click("cmdCloseRules");
        QCOMPARE(app.platform->messageTexts().value(0), QStringLiteral("Save the changes to the fee rules?"));
        QCOMPARE(rules.window.isVisible(), !closed);
        QCOMPARE(FeeRules::load(*app.db).rules().value(0).percent, money(stored));
        if (!closed)
            QCOMPARE(rules.cell(0, FeeRulesWindow::Percent), percent);
    }

    // Delete takes the selected rule out; Save makes it so in the file.
    void deleteRule()
    {
        test::MainWindowFixture app(Now);
        const FeeRule kept = rule(QStringLiteral("Catawiki"), QDate(2026, 1, 1), QStringLiteral("9"));
        FeeRules::save(*app.db, {kept, rule(QStringLiteral("eBay"), QDate(2025, 1, 1), QStringLiteral("10"))});
        RulesWindow rules;
        rules.grid()->setCurrentCell(1, FeeRulesWindow::Percent);
        rules.click("cmdDeleteRule");
        QCOMPARE(rules.grid()->rowCount(), 1);
        QCOMPARE(rules.cell(0, FeeRulesWindow::Site), QStringLiteral("Catawiki"));
        rules.click("cmdSaveRules");
        QCOMPARE(FeeRules::load(*app.db).rules(), QVector<FeeRule>{kept});
    }

    // The Money page of the preferences: the home currency in capitals as
    // it is typed, the budget read as typed, both saved with the window's
    // Update and shown again when it opens; the Fee Rules... button opens
    // the rules.
    void moneyPreferences()
    {
        test::MainWindowFixture app(Now);
        app.loadMainWindow();
        {
            QPointer<PreferencesDialog> dialog = PreferencesDialog::showModeless(app.window.get());
            auto *currency = dialog->findChild<QComboBox *>(QStringLiteral("cboHomeCurrency"));
            auto *budget = dialog->findChild<QLineEdit *>(QStringLiteral("txtMonthlyBudget"));
            QVERIFY(currency && budget);
            QCOMPARE(currency->currentText(), QString());
            QCOMPARE(budget->text(), QString());
            QTest::keyClicks(currency->lineEdit(), QStringLiteral("chf1"));
            QCOMPARE(currency->currentText(), QStringLiteral("CHF"));
            QTest::keyClicks(budget, QStringLiteral("$1,250.5"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
            QCOMPARE(app.platform->messageTexts(), QStringList());
            bool rulesOpened = false;
            test::onNextModal(QStringLiteral("frmFeeRules"), [&](QWidget *w) {
                rulesOpened = true;
                w->close();
            });
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdFeeRules")), Qt::LeftButton);
            QVERIFY(rulesOpened);
            delete dialog.data();
        }
        QCOMPARE(MoneySettings::read(*app.db), (MoneySettings{QStringLiteral("CHF"), money(QStringLiteral("1250.5"))}));

        QPointer<PreferencesDialog> dialog = PreferencesDialog::showModeless(app.window.get());
        auto *currency = dialog->findChild<QComboBox *>(QStringLiteral("cboHomeCurrency"));
        auto *budget = dialog->findChild<QLineEdit *>(QStringLiteral("txtMonthlyBudget"));
        QCOMPARE(currency->currentText(), QStringLiteral("CHF"));
        QCOMPARE(budget->text(), QStringLiteral("1250.50"));
        // Emptied, the budget is none; a code of two letters is refused
        // and nothing of the window is saved.
        budget->clear();
        currency->setCurrentText(QStringLiteral("EU"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(app.platform->messageTexts().size(), 1);
        QVERIFY2(app.platform->messageTexts().value(0).contains(
                     QStringLiteral("The home currency is a three-letter code, such as USD or EUR.")),
                 qPrintable(app.platform->messageTexts().value(0)));
        QCOMPARE(MoneySettings::read(*app.db), (MoneySettings{QStringLiteral("CHF"), money(QStringLiteral("1250.5"))}));
        currency->setCurrentText(QString());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(MoneySettings::read(*app.db), MoneySettings());
        delete dialog.data();
    }
};

QTEST_MAIN(FeeRulesTest)
#include "tst_feerules.moc"
