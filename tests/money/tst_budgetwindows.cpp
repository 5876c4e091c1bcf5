// The budget and the "want only one" groups on the running main window:
// lblBudget in the status bar, the buying lists' right-click menu, the
// buying view's cmdWantOne with frmWantOne, and a win that turns off the
// alternatives' alarms, told in fraGroupWon with its Undo.
#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/TestData.h"

#include "alarms/AlarmMonitor.h"
#include "auctions/BuyingView.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/ui/grid/DataGrid.h"
#include "main/MainWindow.h"
#include "money/MoneySettings.h"
#include "money/WantGroups.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace gavelry;

namespace {

// 16 December 2026, noon.
const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0));

Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

struct Fixture : test::MainWindowFixture
{
    Fixture()
        : MainWindowFixture(Now)
    {
    }

    void addBuying(const QString &id, const QDateTime &close, bool armed, const char *bid = "10",
                   const QString &status = QString())
    {
        test::insertRow(*db, QStringLiteral("buying"),
                        {{QStringLiteral("ID"), Value(id)},
                         {QStringLiteral("Item"), Value(QStringLiteral("Item ") + id)},
                         {QStringLiteral("Close Date"), Value(close)},
                         {QStringLiteral("Status"), status.isEmpty() ? Value::null() : Value(status)},
                         {QStringLiteral("bid"), Value(money(bid))},
                         {QStringLiteral("Alarm"), Value(qint64(15))},
                         {QStringLiteral("Alarm Enabled"), Value(armed)}});
    }

    bool armed(const QString &id)
    {
        const auto rs = db->openRecordSet(QStringLiteral("SELECT [Alarm Enabled] FROM buying WHERE [ID] = :id"),
                                          RecordSetType::Snapshot, {{QStringLiteral("id"), Value(id)}});
        rs->moveFirst();
        return rs->field(0).toBool();
    }

    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        return test::child<T>(window.get(), name);
    }

    // The main window shown on its buying tab.
    void showBuyingTab()
    {
        loadMainWindow();
        child<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Opens the buying view on the current row of the list of all buying
    // auctions and runs `action` in it; what it leaves open is closed.
    bool inBuyingView(const std::function<void(BuyingView *)> &action)
    {
        bool ran = false;
        test::onNextModal(QStringLiteral("frmbuying"), [&](QWidget *w) {
            ran = true;
            action(qobject_cast<BuyingView *>(w));
        });
        window->openDetailView(window->dataSource(2));
        return ran;
    }
};

void click(QWidget *window, const QString &name)
{
    auto *button = window ? window->findChild<QAbstractButton *>(name) : nullptr;
    QVERIFY2(button, qPrintable(QStringLiteral("no button ") + name));
    QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("disabled button ") + name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// A click on a line of a grid, with Ctrl to add it to the selection.
void clickLine(DataGrid *grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    auto *view = grid->findChild<QTableView *>();
    const QRect line = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, line.center());
}

} // namespace

class BudgetWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        test::closeAllModals();
    }

    // The figure follows the data and the month, and Timer1's tick is
    // what shows it again.
    void budgetLabelFollowsDataAndMonth()
    {
        Fixture f;
        MoneySettings::write(*f.db, {QStringLiteral("USD"), money("500")});
        f.addBuying(QStringLiteral("W"), Now.addDays(-40), false, "312.4", QStringLiteral("Auction Won"));
        f.addBuying(QStringLiteral("J"), QDateTime(QDate(2027, 1, 10), QTime(18, 0)), true, "250");
        MainWindow *window = f.loadMainWindow();
        auto *label = f.child<QLabel>(QStringLiteral("lblBudget"));
        QVERIFY(label);
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), QStringLiteral("Committed this month: 312.40 of 500.00 USD"));
        QCOMPARE(label->property("overBudget").toBool(), false);
        QVERIFY(label->toolTip().contains(QStringLiteral("Won, not yet paid: 312.40 USD (1 auction)")));

        f.addBuying(QStringLiteral("D"), QDateTime(QDate(2026, 12, 20), QTime(18, 0)), true, "200");
        window->timer1()->setInterval(20);
        window->timer1()->start();
        QTRY_COMPARE(label->text(), QStringLiteral("Committed this month: 512.40 of 500.00 USD, 12.40 over budget"));
        window->timer1()->stop();
        QCOMPARE(label->property("overBudget").toBool(), true);

        // In January D has closed and J closes this month.
        Clock::setFixedNow(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
        window->updateBudgetLabel();
        QCOMPARE(label->text(), QStringLiteral("Committed this month: 562.40 of 500.00 USD, 62.40 over budget"));

        f.db->execute(QStringLiteral("UPDATE buying SET [Payment Sent Date] = '2027-01-02 08:00:00' WHERE [ID] = 'W'"));
        {
            // Long work has the connection: the figure waits.
            HoldStill::Scope hold;
            window->updateBudgetLabel();
            QVERIFY(label->text().startsWith(QStringLiteral("Committed this month: 562.40")));
        }
        window->updateBudgetLabel();
        QCOMPARE(label->text(), QStringLiteral("Committed this month: 250.00 of 500.00 USD"));
        QCOMPARE(label->property("overBudget").toBool(), false);
    }

    // Without a budget the panel shows only while something is committed.
    void budgetLabelWithoutBudget()
    {
        Fixture f;
        MainWindow *window = f.loadMainWindow();
        auto *label = f.child<QLabel>(QStringLiteral("lblBudget"));
        QVERIFY(label);
        QVERIFY(label->isHidden());
        f.addBuying(QStringLiteral("W"), Now.addDays(-1), false, "40", QStringLiteral("Auction Won"));
        window->updateBudgetLabel();
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), QStringLiteral("Committed this month: 40.00"));
    }

    // Two lines or more picked with Ctrl in a buying list become one group
    // from the right-click menu; a line's group is left from it too.
    void groupFromTheListMenu_data()
    {
        QTest::addColumn<int>("gridNumber");
        QTest::newRow("all buying auctions") << 2;
        QTest::newRow("ending today") << 4;
    }

    void groupFromTheListMenu()
    {
        QFETCH(int, gridNumber);
        Fixture f;
        for (int i = 0; i < 3; ++i)
            f.addBuying(QStringLiteral("L%1").arg(i), Now.addSecs(3600 * (i + 1)), false);
        f.showBuyingTab();
        DataGrid *grid = f.window->grid(gridNumber);
        auto *wantOne = test::child<QAction>(grid, QStringLiteral("mnuListWantOne"));
        auto *leave = test::child<QAction>(grid, QStringLiteral("mnuListLeaveGroup"));
        QVERIFY(wantOne && leave);

        clickLine(grid, 0);
        QVERIFY(!wantOne->isEnabled());
        QVERIFY(leave->isEnabled());
        clickLine(grid, 2, Qt::ControlModifier);
        QCOMPARE(grid->selectedRows(), (QList<int>{0, 2}));
        QCOMPARE(grid->dataSource()->recordset()->absolutePosition(), 2);
        QVERIFY(wantOne->isEnabled());
        wantOne->trigger();
        const auto group = WantGroups::groupOf(*f.db, QStringLiteral("L0"));
        QVERIFY(group);
        QCOMPARE(WantGroups::groupOf(*f.db, QStringLiteral("L2")), group);
        QCOMPARE(WantGroups::groupOf(*f.db, QStringLiteral("L1")), std::nullopt);

        // Shift extends the selection from the keyboard; Ctrl+End moves to
        // the last line and selects it alone, as it always did.
        auto *view = grid->findChild<QTableView *>();
        clickLine(grid, 0);
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(grid->selectedRows(), (QList<int>{0, 1}));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->selectedRows(), QList<int>{2});
        QCOMPARE(grid->dataSource()->recordset()->absolutePosition(), 2);
        QVERIFY(!wantOne->isEnabled());
        leave->trigger();
        QCOMPARE(WantGroups::groupOf(*f.db, QStringLiteral("L0")), std::nullopt);
        QCOMPARE(WantGroups::groupOf(*f.db, QStringLiteral("L2")), std::nullopt);

        // A right click opens the menu where it was asked for.
        auto *menu = test::child<QMenu>(grid, QStringLiteral("mnuListBuying"));
        Q_EMIT view->customContextMenuRequested(QPoint(5, 5));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // In the buying view: the alternatives picked in frmWantOne, shown
    // beside the button.
    void groupFromTheBuyingView()
    {
        Fixture f;
        f.addBuying(QStringLiteral("A"), Now.addSecs(600), false);
        f.addBuying(QStringLiteral("B"), Now.addSecs(1200), false);
        f.addBuying(QStringLiteral("C"), Now.addSecs(1800), false);
        f.addBuying(QStringLiteral("X"), Now.addSecs(-600), false); // closed: not offered
        f.loadMainWindow();
        QStringList offered;
        QString before, after;
        QVERIFY(f.inBuyingView([&](BuyingView *view) {
            QCOMPARE(view->idTB->text(), QStringLiteral("X"));
            view->datPrimaryRS()->navigate(RecordAction::MoveNext);
            QCOMPARE(view->idTB->text(), QStringLiteral("A"));
            before = view->lblWantGroup->text();
            test::onNextModal(QStringLiteral("frmWantOne"), [&](QWidget *w) {
                auto *list = test::child<QListWidget>(w, QStringLiteral("lstAuctions"));
                for (int i = 0; i < list->count(); ++i) {
                    QListWidgetItem *item = list->item(i);
                    offered << item->data(Qt::UserRole).toString();
                    if (offered.last() == u"C")
                        item->setCheckState(Qt::Checked);
                }
                click(w, QStringLiteral("cmdOK"));
            });
            click(view, QStringLiteral("cmdWantOne"));
            after = view->lblWantGroup->text();
            click(view, QStringLiteral("cmdClose"));
        }));
        QCOMPARE(offered, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(before, QStringLiteral("None"));
        QCOMPARE(after, QStringLiteral("C (Item C)"));
        const auto group = WantGroups::groupOf(*f.db, QStringLiteral("A"));
        QVERIFY(group);
        QCOMPARE(WantGroups::groupOf(*f.db, QStringLiteral("C")), group);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Marked won in the buying view: the group's armed alternatives are
    // disarmed and named in fraGroupWon; Undo arms again those nobody has
    // touched since. Saving the won auction again disarms nothing more.
    void wonDisarmsTheOthersWithUndo()
    {
        Fixture f;
        f.addBuying(QStringLiteral("A"), Now.addSecs(-600), false);
        f.addBuying(QStringLiteral("B"), Now.addSecs(1200), true);
        f.addBuying(QStringLiteral("C"), Now.addSecs(1800), true);
        f.addBuying(QStringLiteral("D"), Now.addSecs(2400), false);
        f.addBuying(QStringLiteral("E"), Now.addSecs(3000), true); // in no group
        WantGroups::makeGroup(*f.db, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        f.loadMainWindow();
        auto *frame = f.child<QFrame>(QStringLiteral("fraGroupWon"));
        QVERIFY(frame && frame->isHidden());

        QVERIFY(f.inBuyingView([&](BuyingView *view) {
            QCOMPARE(view->idTB->text(), QStringLiteral("A"));
            view->Combo1->setCurrentIndex(view->Combo1->findText(QStringLiteral("Auction Won")));
            click(view, QStringLiteral("cmdUpdate"));
        }));
        QVERIFY(!frame->isHidden());
        QCOMPARE(f.child<QLabel>(QStringLiteral("lblGroupWon"))->text(),
                 QStringLiteral("A won: alarms turned off for its alternatives B (Item B), C (Item C)"));
        QCOMPARE((QList<bool>{f.armed("B"), f.armed("C"), f.armed("D"), f.armed("E")}),
                 (QList<bool>{false, false, false, true}));

        // Meanwhile the user arms C again and turns it off after all.
        f.db->execute(QStringLiteral("UPDATE buying SET [Alarm] = 15, [Alarm Enabled] = 1 WHERE [ID] = 'C'"));
        f.db->execute(QStringLiteral("UPDATE buying SET [Alarm] = 15, [Alarm Enabled] = 0 WHERE [ID] = 'C'"));
        f.child<QAbstractButton>(QStringLiteral("cmdUndoDisarm"))->click();
        QVERIFY(frame->isHidden());
        QCOMPARE((QList<bool>{f.armed("B"), f.armed("C"), f.armed("D"), f.armed("E")}),
                 (QList<bool>{true, false, false, true}));
        // The list shows B armed again.
        const auto list = f.window->dataSource(2)->recordset();
        list->setAbsolutePosition(1);
        QCOMPARE(list->field(QStringLiteral("ID")).displayText(), QStringLiteral("B"));
        QVERIFY(list->field(QStringLiteral("Alarm Enabled")).toBool());

        list->moveFirst();
        QVERIFY(f.inBuyingView([&](BuyingView *view) {
            QCOMPARE(view->Combo1->currentText(), QStringLiteral("Auction Won"));
            QTest::keyClicks(view->Text4, QStringLiteral("Akron, OH"));
            click(view, QStringLiteral("cmdUpdate"));
        }));
        QVERIFY(frame->isHidden());
        QVERIFY(f.armed("B"));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // The alarm monitor leaves a disarmed alternative quiet; lost instead
    // of won disarms nothing, and the alternative warns.
    void monitorQuietForDisarmed_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("warned");
        QTest::newRow("won") << "Auction Won" << false;
        QTest::newRow("lost") << "Auction Lost" << true;
    }

    void monitorQuietForDisarmed()
    {
        QFETCH(QString, status);
        QFETCH(bool, warned);
        Fixture f;
        f.addBuying(QStringLiteral("A"), Now.addSecs(-600), false);
        f.addBuying(QStringLiteral("B"), Now.addSecs(15 * 60 + 30), true);
        WantGroups::makeGroup(*f.db, {QStringLiteral("A"), QStringLiteral("B")});
        f.loadMainWindow();
        QVERIFY(f.inBuyingView([&](BuyingView *view) {
            view->Combo1->setCurrentIndex(view->Combo1->findText(status));
            click(view, QStringLiteral("cmdUpdate"));
        }));

        QString warning;
        test::onNextModal(
            QStringLiteral("frmSnipe"),
            [&](QWidget *w) {
                warning = test::child<QLabel>(w, QStringLiteral("idLabel"))->text();
                w->close();
            },
            warned ? 5000 : 1500);
        f.window->alarmMonitor()->tick();
        QCOMPARE(warning, warned ? QStringLiteral("B") : QString());
        QCOMPARE(f.platform->beeps, warned ? 4 : 0);
    }
};

QTEST_MAIN(BudgetWindowsTest)
#include "tst_budgetwindows.moc"
