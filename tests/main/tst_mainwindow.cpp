// frmMain: the four auction lists on their tabs, the record sources behind
// them, requery on activation, layout, status bar and closing.
//
// Windows are driven by objectName on the delivered database of a fresh
// application folder, with a fixed clock and recorded message boxes.

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSetModel.h"
#include "core/db/RecordSource.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Clock.h"
#include "core/platform/UserSettings.h"
#include "core/settings/AppContext.h"
#include "core/settings/SecretColumns.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/Twips.h"
#include "core/ui/WindowRegistry.h"
#include "main/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::reportedError;

namespace {

// The day the window loads in most cases: 15 May 2024, 2 pm.
const QDate LoadDay(2024, 5, 15);
// Default clock for Fixture; tests that need another hour or day pass their own QDateTime, and
// those that cross midnight later move it with Clock::setFixedNow, which cleanup resets.
const QDateTime LoadTime(LoadDay, QTime(14, 0));


// A fixed clock, and the alarm timer left running as start-up leaves it:
// the window's own timer is under test here.
struct Fixture : test::MainWindowFixture
{
    // Every test builds its own Fixture, so each has its own database; the time given here is the
    // one the window reads when it loads.
    explicit Fixture(const QDateTime &now = LoadTime)
        : MainWindowFixture(now, AlarmTimer::Running)
    {
        // The returned registry is not kept: the call only makes sure the registry exists before
        // loadMainWindow runs.
        WindowRegistry::instance();
    }

    // Shown at a known place and size, and active.
    MainWindow *loadAndShow()
    {
        // Loads through the base fixture; afterwards window holds the main window that the
        // following lines place and show.
        loadMainWindow();
        // The place 150,90 is what closeClosesOthersAndKeepsPlace reads back as MainLeft, and 900
        // x 650 is the size resizeFollowsWindow returns to.
        window->move(150, 90);
        window->resize(900, 650);
        window->show();
        // Clicks, width checks and waits for activation need a mapped window; a timeout only
        // warns, and the checks that follow then fail on their own.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
        return window.get();
    }

    // Inserts a row with only ID and Close Date, on the fixture's database unless on names
    // another; nullopt stores SQL NULL. Called before load, the row is in the lists from the
    // start; after load, only a requery shows it. The table name goes into the text, the values
    // are bound.
    void addAuction(const QString &table, const QString &id, const std::optional<QDateTime> &close,
                    Database *on = nullptr)
    {
        (on ? on : db.get())
            ->execute(QStringLiteral("INSERT INTO %1 ([ID],[Close Date]) VALUES (:id, :close)").arg(table),
                      {{QStringLiteral("id"), id}, {QStringLiteral("close"), close ? Value(*close) : Value::null()}});
    }

    // Finds a widget by objectName below the main window; the tests QVERIFY the result before they
    // use it.
    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        return test::child<T>(window.get(), name);
    }
};

// sendEvent is synchronous, so the window's activation handling, with its requery of the record
// sources, has run when this returns, without the platform moving focus.
void activate(QWidget *window)
{
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(window, &event);
}

// The values of one column as a grid shows them, line by line.
QStringList gridColumn(const DataGrid *grid, const QString &heading = QStringLiteral("ID"))
{
    // Finds the column by its header text and reads every row through the grid's model, so it sees
    // what the grid shows rather than the table.
    QStringList values;
    QAbstractItemModel *model = grid->findChild<QTableView *>()->model();
    int column = -1;
    // If two headings match, the last one wins.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == heading)
            column = c;
    }
    // An unknown heading gives an empty list instead of reading column -1; comparing it with an
    // expected list of IDs then fails.
    if (column < 0)
        return values;
    // rowCount counts only the rows the model has loaded so far, so the tests that use this helper
    // keep their lists short.
    for (int r = 0; r < model->rowCount(); ++r)
        values.append(model->index(r, column).data().toString());
    return values;
}

// -1 for a source with no open recordset, as after a failed query, so callers can tell that from
// an empty list; requeryScope asserts before >= 0 for this.
int rowsOf(const RecordSource *source)
{
    return source->recordset() ? source->recordset()->recordCount() : -1;
}

} // namespace

// QtTest runs each private slot as one test, with cleanup after each; every test makes its own
// Fixture, so only the clock and open modals could outlast it.
class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Closes any modal dialog a failing test left open, so it cannot block the next test.
        test::closeAllModals();
        // Clears the clock override, so the next test starts from its own Fixture's time.
        Clock::setFixedNow(std::nullopt);
    }

    // The two tabs with their grids, each grid's caption and record source,
    // read-only, with the tool tip and every column of its table as
    // headings.
    void listsOnTheirTabs_data()
    {
        // grid and source are object names, tab is the SSTab1 page that must hold the grid, and
        // table is the one whose columns must appear as headings.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("table");
        QTest::newRow("DBGrid3") << QStringLiteral("DBGrid3") << 0 << QStringLiteral("Ending Today")
                                 << QStringLiteral("Data3") << QStringLiteral("selling");
        QTest::newRow("DBGrid1") << QStringLiteral("DBGrid1") << 0 << QStringLiteral("Current")
                                 << QStringLiteral("Data1") << QStringLiteral("selling");
        QTest::newRow("DBGrid4") << QStringLiteral("DBGrid4") << 1 << QStringLiteral("Ending Today")
                                 << QStringLiteral("Data4") << QStringLiteral("buying");
        // Captions are compared exactly, so the trailing space here is part of what is expected.
        QTest::newRow("DBGrid2") << QStringLiteral("DBGrid2") << 1 << QStringLiteral("Current ")
                                 << QStringLiteral("Data2") << QStringLiteral("buying");
    }

    void listsOnTheirTabs()
    {
        QFETCH(QString, grid);
        QFETCH(int, tab);
        QFETCH(QString, caption);
        QFETCH(QString, source);
        QFETCH(QString, table);
        Fixture f;
        // Closes at 18:30 on the load day, added before load, so every grid, ending-today or
        // current, shows exactly this one row.
        f.addAuction(table, QStringLiteral("closes-today"), QDateTime(LoadDay, QTime(18, 30)));
        f.loadAndShow();

        QCOMPARE(f.window->windowTitle(), QStringLiteral("Gavelry"));
        auto *tabs = f.child<QTabWidget>(QStringLiteral("SSTab1"));
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Items your selling"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Items your buying"));
        // Page 0 is current after load, so only its grids are visible; the grids on page 1 exist
        // but are hidden, which the check below expects.
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(tabs->isVisible());

        auto *list = f.child<DataGrid>(grid);
        QVERIFY(list);
        QVERIFY(tabs->widget(tab)->isAncestorOf(list));
        QCOMPARE(list->isVisible(), tab == 0);
        QCOMPARE(list->caption(), caption);
        QCOMPARE(list->toolTip(), QStringLiteral("Double Click to Expand This Record"));
        QCOMPARE(list->dataSource(), f.child<RecordSource>(source));
        // dataSource(n) takes the number after "Data": "Data3".mid(4) gives 3; the lookup by name
        // and the lookup by number must reach the same object.
        QCOMPARE(list->dataSource(), f.window->dataSource(source.mid(4).toInt()));

        auto *view = list->findChild<QTableView *>();
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QStringList headings;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            headings.append(view->model()->headerData(c, Qt::Horizontal).toString());
        QStringList columns;
        for (const Column &c : f.db->tableColumns(table))
            columns.append(c.name);
        // The headings must match the table's columns in their order, as the auction lists select
        // every column.
        QCOMPARE(headings, columns);
        QCOMPARE(gridColumn(list), QStringList(QStringLiteral("closes-today")));
        const QModelIndex cell = view->model()->index(0, 0);
        // Besides the view having no edit triggers, the model itself marks no cell as editable.
        QVERIFY(!(view->model()->flags(cell) & Qt::ItemIsEditable));

        // Typing into a line opens no editor and changes nothing.
        tabs->setCurrentIndex(tab);
        view->setCurrentIndex(view->model()->index(0, 1));
        // F2 is the usual edit key of an item view; with no edit triggers, neither it nor the
        // typed text may open an editor.
        QTest::keyClick(view, Qt::Key_F2);
        QTest::keyClicks(view, QStringLiteral("typed"));
        QVERIFY(!view->findChild<QLineEdit *>());
        // addAuction never sets Item, so it must still be NULL in the table after the typing.
        QCOMPARE(f.db->openRecordSet(table)->field(QStringLiteral("Item")).isNull(), true);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // The record source texts, with the ending-today dates of the load day
    // (month and year boundaries, a leap day), and the alarm timer.
    void recordSourceTexts_data()
    {
        // today is the date the clock is set to; the test puts 9:15 on it, and the clock time does
        // not enter any text.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("text");
        const QDate may15 = LoadDay;
        QTest::newRow("Data1") << may15 << 1 << QStringLiteral("select * from selling ORDER BY [Close Date]");
        QTest::newRow("Data2") << may15 << 2 << QStringLiteral("SELECT * FROM buying ORDER BY [Close Date]");
        // The window runs from 11:59 PM of the day before, excluded, to midnight after the day,
        // excluded, written month/day/year: for 15 May, after 05/14/2024 11:59 PM and before
        // 05/16/2024. Texts compare exactly, so the double space before ORDER BY here and the
        // single one for Data4 both count.
        QTest::newRow("Data3") << may15 << 3
                               << QStringLiteral("SELECT * FROM selling WHERE [Close Date] > #05/14/2024 11:59 PM# AND "
                                                 "[Close Date] < #05/16/2024#  ORDER BY [Close Date] ");
        QTest::newRow("Data4") << may15 << 4
                               << QStringLiteral("SELECT * FROM buying WHERE [Close Date] > #05/14/2024 11:59 PM# AND "
                                                 "[Close Date] < #05/16/2024# ORDER BY [Close Date] ");
        QTest::newRow("Data5") << may15 << 5 << QStringLiteral("SELECT * FROM Contacts");
        // Data7 lists its columns instead of selecting all of them; the test checks that none is a
        // secret column of userinfo.
        QTest::newRow("Data7") << may15 << 7
                               << QStringLiteral("SELECT [id], [First Name], [Last Name], Email, Address, Address2, "
                                                 "City, State, Zip, SMTPHost, SMTPUser, SMTPSecurity, EbayID, "
                                                 "ImageHost, ImageHostUsername, ImageHostSecurity, "
                                                 "ImageHostDirectory, ImageHostURL, Browser, BrowserType FROM userinfo");
        QTest::newRow("Data8") << may15 << 8 << QStringLiteral("SELECT * FROM auctionLinks");
        QTest::newRow("Data9") << may15 << 9 << QStringLiteral("SELECT * FROM shippingLinks");
        // Across the year: the day before 1 Jan 2024 is 12/31/2023.
        QTest::newRow("Data3 on New Year's Day")
            << QDate(2024, 1, 1) << 3
            << QStringLiteral("SELECT * FROM selling WHERE [Close Date] > #12/31/2023 11:59 PM# AND "
                              "[Close Date] < #01/02/2024#  ORDER BY [Close Date] ");
        // 2024 is a leap year: around 29 Feb the bounds are 02/28 and 03/01.
        QTest::newRow("Data4 on a leap day")
            << QDate(2024, 2, 29) << 4
            << QStringLiteral("SELECT * FROM buying WHERE [Close Date] > #02/28/2024 11:59 PM# AND "
                              "[Close Date] < #03/01/2024# ORDER BY [Close Date] ");
        // Across the year the other way: the day after 31 Dec 2023 is 01/01/2024.
        QTest::newRow("Data4 on New Year's Eve")
            << QDate(2023, 12, 31) << 4
            << QStringLiteral("SELECT * FROM buying WHERE [Close Date] > #12/30/2023 11:59 PM# AND "
                              "[Close Date] < #01/01/2024# ORDER BY [Close Date] ");
    }

    void recordSourceTexts()
    {
        QFETCH(QDate, today);
        QFETCH(int, source);
        QFETCH(QString, text);
        // The clock is set to 9:15 on the row's day before the load, which builds the texts.
        Fixture f(QDateTime(today, QTime(9, 15)));
        f.loadMainWindow();

        auto *data = f.child<RecordSource>(QStringLiteral("Data%1").arg(source));
        QVERIFY(data);
        QCOMPARE(data->recordSource(), text);
        // Every source opens the database file of the fixture's folder.
        QCOMPARE(data->databaseName(), f.folder.databasePath());
        QVERIFY2(data->recordset(), "the source opened at load");
        QCOMPARE(f.platform->messageTexts(), QStringList());
        // No list holds a password for the program's life.
        for (const QString &column : data->recordset()->columnNames())
            QVERIFY2(!isSecretColumn(QStringLiteral("userinfo"), column), qPrintable(column));

        // Sources are numbered 1 to 9 with no 6: no object of that name exists.
        QVERIFY(!f.child<RecordSource>(QStringLiteral("Data6")));
        auto *timer = f.window->findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        // Interval in milliseconds: the window's timer fires every 10 seconds, and is running
        // after load.
        QCOMPARE(timer->interval(), 10000);
        QVERIFY(timer->isActive());
    }

    // Which close dates the ending-today lists take on the load day, for
    // selling and buying alike; the current lists take every auction.
    void endingTodayBounds_data()
    {
        QTest::addColumn<QDateTime>("close"); // invalid: no close date
        QTest::addColumn<bool>("endingToday");
        const QDate yesterday = LoadDay.addDays(-1);
        const QDate tomorrow = LoadDay.addDays(1);
        // Midnight at the start of the load day is after 23:59 of the day before, so it counts.
        QTest::newRow("00:00 today") << QDateTime(LoadDay, QTime(0, 0)) << true;
        // The lower bound is exclusive and lies at 23:59:00, so 23:59:30 of the day before is
        // later and still counts.
        QTest::newRow("23:59:30 yesterday") << QDateTime(yesterday, QTime(23, 59, 30)) << true;
        QTest::newRow("23:59:59 today") << QDateTime(LoadDay, QTime(23, 59, 59)) << true;
        // An auction that closed earlier on the load day still counts: the bounds are the day, not
        // the 14:00 load time.
        QTest::newRow("already closed this morning") << QDateTime(LoadDay, QTime(8, 0)) << true;
        // Exactly 23:59 of the day before equals the exclusive bound and is left out.
        QTest::newRow("23:59 yesterday") << QDateTime(yesterday, QTime(23, 59)) << false;
        QTest::newRow("noon yesterday") << QDateTime(yesterday, QTime(12, 0)) << false;
        // The upper bound is the exclusive midnight after the load day, so 00:00 tomorrow is out.
        QTest::newRow("00:00 tomorrow") << QDateTime(tomorrow, QTime(0, 0)) << false;
        QTest::newRow("same day next month") << QDateTime(LoadDay.addMonths(1), QTime(12, 0)) << false;
        QTest::newRow("same day last year") << QDateTime(LoadDay.addYears(-1), QTime(12, 0)) << false;
        // A NULL close date matches neither comparison, so no ending-today list takes it; the
        // current lists still do.
        QTest::newRow("no close date") << QDateTime() << false;
    }

    void endingTodayBounds()
    {
        QFETCH(QDateTime, close);
        QFETCH(bool, endingToday);
        Fixture f;
        // An invalid QDateTime becomes nullopt so addAuction stores NULL.
        const std::optional<QDateTime> when = close.isValid() ? std::optional(close) : std::nullopt;
        f.addAuction(QStringLiteral("selling"), QStringLiteral("S1"), when);
        f.addAuction(QStringLiteral("buying"), QStringLiteral("B1"), when);
        f.loadMainWindow();

        const QStringList selling = endingToday ? QStringList(QStringLiteral("S1")) : QStringList();
        const QStringList buying = endingToday ? QStringList(QStringLiteral("B1")) : QStringList();
        // grid(n) follows the source numbers: 3 and 4 are the ending-today lists, 1 and 2 the
        // current ones.
        QCOMPARE(gridColumn(f.window->grid(3)), selling);
        QCOMPARE(gridColumn(f.window->grid(4)), buying);
        QCOMPARE(gridColumn(f.window->grid(1)), QStringList(QStringLiteral("S1")));
        QCOMPARE(gridColumn(f.window->grid(2)), QStringList(QStringLiteral("B1")));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // The current lists are ordered by close date, the ones without one
    // first.
    void currentListsOrderedByCloseDate()
    {
        Fixture f;
        for (const QString &table : {QStringLiteral("selling"), QStringLiteral("buying")}) {
            // Inserted out of date order, so only the lists' ORDER BY can give the expected order.
            f.addAuction(table, QStringLiteral("next week"), QDateTime(LoadDay.addDays(7), QTime(9, 0)));
            f.addAuction(table, QStringLiteral("last year"), QDateTime(LoadDay.addYears(-1), QTime(9, 0)));
            f.addAuction(table, QStringLiteral("no date"), std::nullopt);
            f.addAuction(table, QStringLiteral("tonight"), QDateTime(LoadDay, QTime(21, 0)));
            f.addAuction(table, QStringLiteral("this morning"), QDateTime(LoadDay, QTime(9, 0)));
        }
        f.loadMainWindow();

        // In SQLite, NULL sorts before every value in ascending order, so "no date" leads, then
        // the dates oldest first.
        const QStringList all = {QStringLiteral("no date"), QStringLiteral("last year"), QStringLiteral("this morning"),
                                 QStringLiteral("tonight"), QStringLiteral("next week")};
        // Only the two rows closing on the load day, this morning before tonight.
        const QStringList today = {QStringLiteral("this morning"), QStringLiteral("tonight")};
        QCOMPARE(gridColumn(f.window->grid(1)), all);
        QCOMPARE(gridColumn(f.window->grid(2)), all);
        QCOMPARE(gridColumn(f.window->grid(3)), today);
        QCOMPARE(gridColumn(f.window->grid(4)), today);
    }

    // The ending-today dates are those of the load day: after midnight a
    // requery (of the lists, or on activation) runs the same dates again.
    void endingTodayStaysOnLoadDay_data()
    {
        QTest::addColumn<bool>("byActivation");
        QTest::newRow("requeryLists") << false;
        QTest::newRow("activation") << true;
    }

    void endingTodayStaysOnLoadDay()
    {
        QFETCH(bool, byActivation);
        // Loads ten seconds before midnight, so the clock can move into the next day before the
        // requery.
        Fixture f(QDateTime(LoadDay, QTime(23, 59, 50)));
        const QDate nextDay = LoadDay.addDays(1);
        for (const QString &table : {QStringLiteral("selling"), QStringLiteral("buying")}) {
            f.addAuction(table, QStringLiteral("load day"), QDateTime(LoadDay, QTime(12, 0)));
            f.addAuction(table, QStringLiteral("next day"), QDateTime(nextDay, QTime(12, 0)));
        }
        f.loadMainWindow();
        // The texts built at load, kept to compare after the requery.
        const QString data3 = f.window->dataSource(3)->recordSource();
        const QString data4 = f.window->dataSource(4)->recordSource();
        QCOMPARE(gridColumn(f.window->grid(3)), QStringList(QStringLiteral("load day")));

        // Ten seconds past midnight: a text rebuilt from the clock would now take the "next day"
        // rows instead.
        Clock::setFixedNow(QDateTime(nextDay, QTime(0, 0, 10)));
        // Added after the load: shows only if the requery really ran.
        for (const QString &table : {QStringLiteral("selling"), QStringLiteral("buying")})
            f.addAuction(table, QStringLiteral("load day, added late"), QDateTime(LoadDay, QTime(18, 0)));
        if (byActivation)
            activate(f.window.get());
        else
            f.window->requeryLists();

        // Both load-day rows, the late one included, show that the requery ran and that it kept
        // the load day's dates.
        const QStringList loadDay = {QStringLiteral("load day"), QStringLiteral("load day, added late")};
        QCOMPARE(gridColumn(f.window->grid(3)), loadDay);
        QCOMPARE(gridColumn(f.window->grid(4)), loadDay);
        // The current selling list takes all three rows, whatever their dates.
        QCOMPARE(gridColumn(f.window->grid(1)).size(), 3);
        // The source texts themselves are unchanged by the requery.
        QCOMPARE(f.window->dataSource(3)->recordSource(), data3);
        QCOMPARE(f.window->dataSource(4)->recordSource(), data4);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // requeryLists re-runs the four auction lists only; activation re-runs
    // all eight record sources. Rows come from another program.
    void requeryScope_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("byRequeryLists");
        // An 8 pm close on the load day, in the text form the tests store, so Data3 and Data4 take
        // the new row.
        const QString today = QDateTime(LoadDay, QTime(20, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // byRequeryLists is true only for the four auction lists, Data1 to Data4.
        QTest::newRow("Data1") << 1 << QStringLiteral("INSERT INTO selling ([ID]) VALUES ('new')") << true;
        QTest::newRow("Data2") << 2 << QStringLiteral("INSERT INTO buying ([ID]) VALUES ('new')") << true;
        QTest::newRow("Data3") << 3
                               << QStringLiteral("INSERT INTO selling ([ID],[Close Date]) VALUES ('new','%1')").arg(today)
                               << true;
        QTest::newRow("Data4") << 4
                               << QStringLiteral("INSERT INTO buying ([ID],[Close Date]) VALUES ('new','%1')").arg(today)
                               << true;
        QTest::newRow("Data5") << 5 << QStringLiteral("INSERT INTO Contacts ([Name]) VALUES ('new')") << false;
        // userinfo gets a second row, with id 2.
        QTest::newRow("Data7") << 7 << QStringLiteral("INSERT INTO userinfo ([id]) VALUES (2)") << false;
        QTest::newRow("Data8") << 8 << QStringLiteral("INSERT INTO auctionLinks ([Site]) VALUES ('new')") << false;
        QTest::newRow("Data9") << 9 << QStringLiteral("INSERT INTO shippingLinks ([Site]) VALUES ('new')") << false;
    }

    void requeryScope()
    {
        QFETCH(int, source);
        QFETCH(QString, insert);
        QFETCH(bool, byRequeryLists);
        Fixture f;
        f.loadMainWindow();
        const int before = rowsOf(f.window->dataSource(source));
        QVERIFY(before >= 0);
        // A second connection writes the row, as another program would; the window's open
        // recordsets show it only after they run again.
        f.folder.openSecondConnection()->execute(insert);

        f.window->requeryLists();
        // requeryLists adds the row to the four auction lists only; the other sources keep their
        // count.
        QCOMPARE(rowsOf(f.window->dataSource(source)), byRequeryLists ? before + 1 : before);

        activate(f.window.get());
        // Activation re-runs every source, so after it all eight hold one more row.
        QCOMPARE(rowsOf(f.window->dataSource(source)), before + 1);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // A requery that fails on activation is reported once. The message's
    // own closing gives the window its activation back: that must not run
    // the failing requery again, and again. Later activations still work.
    void failedRequeryOnActivationReportsOnce_data()
    {
        QTest::addColumn<bool>("realMessageBox");
        QTest::newRow("re-activated by the closing message") << false;
        QTest::newRow("real message box on the window") << true;
    }

    void failedRequeryOnActivationReportsOnce()
    {
        QFETCH(bool, realMessageBox);
        Fixture f;
        MainWindow *window = f.loadAndShow();
        // The window must be active first, and the short wait lets the events from showing it run
        // while the database is still whole; none of them may bring a message.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::qWait(50);
        QCOMPARE(f.platform->messageTexts(), QStringList());

        // guard turns null if the window is destroyed, and the handler then stops reacting.
        QPointer<MainWindow> guard(window);
        // Runs for each recorded message and gives the window its activation back, as the closing
        // of a box would; a window that re-ran the failing requery each time would loop, and the
        // cap of ten messages ends that loop.
        f.platform->onMessage = [&](const ScriptedPlatform::Message &message) {
            if (f.platform->messages.size() > 10 || !guard)
                return;
            if (realMessageBox) {
                // A real modal box parented to the window; onNextModal accepts it after 100 ms, so
                // exec returns and the window is active again.
                QMessageBox box(QMessageBox::NoIcon, message.title, message.text, QMessageBox::Ok, window);
                box.setObjectName(QStringLiteral("failureBox"));
                test::onNextModal(QStringLiteral("failureBox"), [](QWidget *w) {
                    QTimer::singleShot(100, w, [w] { static_cast<QDialog *>(w)->accept(); });
                });
                box.exec();
            } else {
                // Posted, not sent, so the re-activation arrives after the report returns, as it
                // would from a box closing.
                QCoreApplication::postEvent(window, new QEvent(QEvent::WindowActivate));
            }
        };

        // Dropped by another connection: Data8 reads auctionLinks, so the next requery of all
        // sources fails.
        f.folder.openSecondConnection()->execute(QStringLiteral("DROP TABLE auctionLinks"));
        activate(window);
        // 600 ms gives any repeated report time to show up; the check below wants exactly one.
        QTest::qWait(600);

        // The expected text is built from the error code and the engine's own message.
        const QString failure = reportedError(ErrorCode::TableNotFound, QStringLiteral("no such table: auctionLinks"));
        QCOMPARE(f.platform->messageTexts(), QStringList(failure));
        QCOMPARE(f.platform->messages.first().title, QStringLiteral("Gavelry 2.1"));

        // Put right by the other program: the next activation shows it.
        f.platform->onMessage = nullptr;
        auto other = f.folder.openSecondConnection();
        other->execute(QStringLiteral("CREATE TABLE auctionLinks ([Site] TEXT, [URL] TEXT, [Description] TEXT)"));
        other->execute(QStringLiteral("INSERT INTO auctionLinks ([Site]) VALUES ('back again')"));
        // This activation succeeds, so the message list still holds only the first failure, and
        // Data8 holds the single new row.
        activate(window);
        QCOMPARE(f.platform->messageTexts(), QStringList(failure));
        QCOMPARE(rowsOf(f.window->dataSource(8)), 1);
    }

    // "&Refresh" is asked for: its failure is always told, also when the
    // same failure was already told on an activation.
    void failedRefreshIsReported()
    {
        Fixture f;
        MainWindow *window = f.loadAndShow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Both Data1 and Data3 read selling, yet the activation below adds only one message.
        f.folder.openSecondConnection()->execute(QStringLiteral("DROP TABLE selling"));
        activate(window);
        const QString failure = reportedError(ErrorCode::TableNotFound, QStringLiteral("no such table: selling"));
        QCOMPARE(f.platform->messageTexts(), QStringList(failure));

        auto *refresh = f.child<QAction>(QStringLiteral("mnuViewRefresh"));
        QVERIFY(refresh);
        refresh->trigger();
        // Each trigger of the action adds one more message: two after the first, three after the
        // second.
        QCOMPARE(f.platform->messageTexts(), QStringList({failure, failure}));
        refresh->trigger();
        QCOMPARE(f.platform->messages.size(), 3);
    }

    // A double-click anywhere in a list opens the detail view: on the row
    // under the pointer, or on a new row when the list is empty.
    void doubleClickOpensTheView_data()
    {
        // grid 2 is the buying tab's Current list, grid 4 its Ending Today list.
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("withRows");
        QTest::newRow("empty Current") << 2 << false;
        QTest::newRow("empty Ending Today") << 4 << false;
        QTest::newRow("a row of Current") << 2 << true;
        QTest::newRow("below the rows of Ending Today") << 4 << true;
    }

    void doubleClickOpensTheView()
    {
        QFETCH(int, grid);
        QFETCH(bool, withRows);
        Fixture f;
        if (withRows) {
            // Both rows close this evening, so they are in both buying lists, A1 first.
            f.addAuction(QStringLiteral("buying"), QStringLiteral("A1"), QDateTime(LoadDay, QTime(18, 0)));
            f.addAuction(QStringLiteral("buying"), QStringLiteral("A2"), QDateTime(LoadDay, QTime(19, 0)));
        }
        MainWindow *window = f.loadAndShow();
        // The buying page is made current so its grids are visible and can be clicked.
        f.child<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        auto *view = f.window->grid(grid)->findChild<QTableView *>();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Row 1 of Current; below the last row of Ending Today (no cell).
        const QPoint where = withRows && grid == 2 ? view->visualRect(view->model()->index(1, 0)).center()
                                                   : QPoint(view->viewport()->width() / 2, view->viewport()->height() - 5);
        // These checks make sure the chosen point lies on a cell for Current with rows, and on no
        // cell for Ending Today.
        QVERIFY(!withRows || grid != 2 || view->indexAt(where).isValid());
        QVERIFY(grid != 4 || !view->indexAt(where).isValid());

        // Stays as it is if frmbuying never opens, so the comparison below then fails.
        QString shownId = QStringLiteral("<not opened>");
        EditMode mode = EditMode::None;
        // Runs when frmbuying shows modally: it reads the ID box and the source's edit mode while
        // the form is up, then closes it so the double-click can return.
        test::onNextModal(QStringLiteral("frmbuying"), [&](QWidget *w) {
            shownId = test::child<QLineEdit>(w, QStringLiteral("idTB"))->text();
            mode = f.window->dataSource(grid)->recordset()->editMode();
            w->close();
        });
        // A real double-click: the first click selects, the second opens.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, where);
        // An empty list opens a new row: empty ID and adding mode. Row 1 of Current is A2. Below
        // the Ending Today rows the clicks hit no cell, so the current row stays the first one,
        // A1.
        QCOMPARE(shownId, withRows ? (grid == 2 ? QStringLiteral("A2") : QStringLiteral("A1")) : QString());
        QCOMPARE(mode, withRows ? EditMode::None : EditMode::Adding);
        Q_UNUSED(window);
    }

    // Back from a detail view opened far down a long list, the activation's
    // requery keeps the row the user worked on current and in sight: found
    // by its key wherever it now sorts, or, when another program deleted it
    // meanwhile, the row now at its place (the last one at the end).
    void activationKeepsTheRowWorkedOn_data()
    {
        // start is a zero-based absolute position; row and id are where the recordset must stand
        // after the activation.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("meanwhile"); // SQL of another program, before the activation
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("id");
        // IDs start at B0001, so position 429 holds B0430.
        QTest::newRow("unchanged") << 429 << QString() << 429 << QStringLiteral("B0430");
        // 23:00 on 15 May is earlier than every generated close, all on 16 May, so B0430 moves to
        // position 0.
        QTest::newRow("now sorting first")
            << 429 << QStringLiteral("UPDATE buying SET [Close Date] = '2024-05-15 23:00:00' WHERE [ID] = 'B0430'") << 0
            << QStringLiteral("B0430");
        // Closing with B5600: the lower rowid sorts first, in the third block of keys.
        QTest::newRow("now sorting in another block")
            << 429 << QStringLiteral("UPDATE buying SET [Close Date] = '2024-05-16 01:33:20' WHERE [ID] = 'B0430'")
            << 5598 << QStringLiteral("B0430");
        // Deleted: position 429 now holds the next row, B0431.
        QTest::newRow("deleted") << 429 << QStringLiteral("DELETE FROM buying WHERE [ID] = 'B0430'") << 429
                                 << QStringLiteral("B0431");
        // Position 5999 is the last row, B6000; once it is deleted the last row is position 5998,
        // B5999.
        QTest::newRow("the last, deleted") << 5999 << QStringLiteral("DELETE FROM buying WHERE [ID] = 'B6000'")
                                           << 5998 << QStringLiteral("B5999");
    }

    void activationKeepsTheRowWorkedOn()
    {
        QFETCH(int, start);
        QFETCH(QString, meanwhile);
        QFETCH(int, row);
        QFETCH(QString, id);
        // The generated rows all close on 16 May, the day after the load, so only the Current list
        // of the buying tab shows them.
        Fixture f;
        // 6000 auctions closing a second apart from midnight on, B0001 first.
        f.db->execute(QStringLiteral(
            "INSERT INTO buying ([ID], [Close Date]) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
            "SELECT printf('B%04d', i), datetime('2024-05-16 00:00:00', '+' || i || ' seconds') FROM n"));
        MainWindow *window = f.loadAndShow();
        f.child<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        auto *table = window->grid(2)->findChild<QTableView *>();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        // rs is the buying Current recordset; its position is set directly and the grid follows
        // it.
        const auto rs = window->dataSource(2)->recordset();
        rs->setAbsolutePosition(start);
        // Lets the grid move its current index and scroll to the new row before its place on
        // screen is read.
        QCoreApplication::processEvents();
        const QPoint where = table->visualRect(table->currentIndex()).center();
        QVERIFY(table->viewport()->rect().contains(where));

        QString shownId;
        test::onNextModal(QStringLiteral("frmbuying"), [&](QWidget *w) {
            shownId = test::child<QLineEdit>(w, QStringLiteral("idTB"))->text();
            QTest::mouseClick(test::child<QAbstractButton>(w, QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        // A double-click on the current row opens frmbuying for that row; the handler above closes
        // it with its own button.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, where);
        // Padded to four digits: start 429 gives B0430.
        QCOMPARE(shownId, QStringLiteral("B%1").arg(start + 1, 4, 10, QLatin1Char('0')));
        if (!meanwhile.isEmpty())
            f.db->execute(meanwhile);
        // Back from the form, the activation re-runs the sources and must put the row worked on
        // back in place.
        activate(window);
        QCoreApplication::processEvents();

        // The recordset, the view's current index and its selection must all agree on the row, and
        // the row must be inside the viewport.
        QCOMPARE(rs->absolutePosition(), row);
        QCOMPARE(rs->field(QStringLiteral("ID")).toText(), id);
        QCOMPARE(table->currentIndex().row(), row);
        QVERIFY(table->selectionModel()->isRowSelected(row, {}));
        QVERIFY(table->viewport()->rect().contains(table->visualRect(table->currentIndex()).center()));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Rows are read from paint and timer events: a database locked by
    // another program makes the list show empty cells and say so once,
    // never end the program; the list comes back on the next activation.
    void listsSurviveALockedDatabase()
    {
        Fixture f;
        // 1100 rows one minute apart from 1 May, all closed before the load day, so only Current
        // shows them; reaching the end needs further fetches while the lock is held.
        f.db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
                                     "INSERT INTO buying ([ID], [Close Date]) "
                                     "SELECT 'B' || i, datetime('2024-05-01', '+' || i || ' minutes') FROM n"));
        MainWindow *window = f.loadAndShow();
        f.child<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        auto *view = f.window->grid(2)->findChild<QTableView *>();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // A 50 ms busy timeout makes reads against the lock fail quickly instead of waiting.
        f.db->setBusyTimeout(50);
        auto other = f.folder.openSecondConnection();
        // The second connection holds an exclusive transaction, which the window's reads then run
        // into.
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));

        // Scrolling to the end makes the grid fetch further rows, and those reads fail.
        view->scrollToBottom();
        QTest::qWait(200);
        // One message only, however many fetches fail.
        QTRY_COMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.startsWith(QStringLiteral("Couldn't update; the database is locked")),
                 qPrintable(f.platform->messages[0].text));

        // The activation's requery fails at the first list (the empty
        // selling one), which is then left with nothing for its grid to
        // fetch; the grids' fetch timers find nothing to do.
        activate(window);
        // The activation's failed requery adds one more message.
        QTest::qWait(200);
        QCOMPARE(f.platform->messages.size(), 2);
        RecordSetModel *selling = f.window->grid(1)->model();
        QCOMPARE(selling->rowCount(), 0);
        // The failed selling list has nothing more to fetch, so its fetch timer finds no work.
        QVERIFY(!selling->canFetchMore({}));

        // The lock is released; the next activation re-runs the sources and the list fills again.
        other->execute(QStringLiteral("ROLLBACK"));
        activate(window);
        view->scrollToBottom();
        QTRY_VERIFY(view->model()->rowCount() > 1000);
        // B1 comes first: it closes earliest, one minute after midnight on 1 May.
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("B1"));
        // The recovery brings no further message.
        QCOMPARE(f.platform->messages.size(), 2);
    }

    // Columns fit their headings and the first rows, so a date reads whole.
    void columnsFitTheirContents()
    {
        Fixture f;
        // The one row is what each column must fit; A1 closes after the load day, so it shows only
        // in Current.
        f.addAuction(QStringLiteral("buying"), QStringLiteral("A1"), QDateTime(QDate(2026, 12, 30), QTime(23, 59, 58)));
        f.loadAndShow();
        // The buying list is on the second tab: its columns are fitted when
        // it first shows.
        f.window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        auto *view = f.window->grid(2)->findChild<QTableView *>();
        QAbstractItemModel *model = view->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString heading = model->headerData(c, Qt::Horizontal).toString();
            const QString cell = model->index(0, c).data().toString();
            // Strictly wider than the cell text, so nothing in the first row is cut.
            QVERIFY2(view->columnWidth(c) > view->fontMetrics().horizontalAdvance(cell),
                     qPrintable(heading + QStringLiteral(": ") + cell));
            QVERIFY2(view->columnWidth(c) > view->horizontalHeader()->fontMetrics().horizontalAdvance(heading),
                     qPrintable(heading));
        }
        // Widths set by the user stay through a requery.
        view->setColumnWidth(0, 300);
        f.window->requeryLists();
        QCOMPARE(view->columnWidth(0), 300);
    }

    // A record source whose query fails at load leaves its list empty and
    // shows the engine's own description; the other sources still load.
    void loadFailureLeavesListEmpty_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<int>>("failing");
        // failing names the sources that read the dropped table: buying feeds Data2 and Data4,
        // Contacts only Data5.
        QTest::newRow("buying") << QStringLiteral("buying") << QList<int>{2, 4};
        QTest::newRow("Contacts") << QStringLiteral("Contacts") << QList<int>{5};
    }

    void loadFailureLeavesListEmpty()
    {
        QFETCH(QString, table);
        QFETCH(QList<int>, failing);
        Fixture f;
        // A1 closes at 20:00 on the load day, so every auction list that loads shows it.
        for (const QString &t : {QStringLiteral("selling"), QStringLiteral("buying")})
            f.addAuction(t, QStringLiteral("A1"), QDateTime(LoadDay, QTime(20, 0)));
        // Dropped before the load, so the failures happen while the window loads.
        f.db->execute(QStringLiteral("DROP TABLE ") + table);

        f.loadMainWindow();

        QStringList expected;
        // One message per failing source, each the engine's text.
        for (int i = 0; i < failing.size(); ++i)
            expected.append(QStringLiteral("no such table: ") + table);
        QCOMPARE(f.platform->messageTexts(), expected);
        QCOMPARE(f.platform->messages.first().title, QStringLiteral("Gavelry 2.1"));
        // Each of the eight sources has no recordset exactly when its query failed.
        for (int n : {1, 2, 3, 4, 5, 7, 8, 9}) {
            RecordSource *source = f.window->dataSource(n);
            QCOMPARE(source->recordset() == nullptr, failing.contains(n));
            // grid(n) is null for a source without a grid; only sources with one are checked for
            // rows.
            if (DataGrid *grid = f.window->grid(n)) {
                const int rows = grid->findChild<QTableView *>()->model()->rowCount();
                // A loaded list shows A1; a failed one shows nothing.
                QCOMPARE(rows, failing.contains(n) ? 0 : 1);
            }
        }
    }

    // Sizes follow the window, in twips: SSTab1 W x H-250, the current
    // lists W-300 x H-4500, the ending-today lists W-300 x 2500. A window
    // too small for them is no error worth a message.
    void resizeFollowsWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("currentListsFit"); // H-4500 >= 0
        QTest::addColumn<bool>("tabsFit");         // H-250 >= 0
        // The first two sizes leave room for every widget; the other two are too small for some.
        QTest::newRow("900 x 650") << QSize(900, 650) << true << true;
        QTest::newRow("1280 x 960") << QSize(1280, 960) << true << true;
        QTest::newRow("too low for the current lists") << QSize(700, 260) << false << true;
        QTest::newRow("too low for the tabs") << QSize(300, 90) << false << false;
    }

    void resizeFollowsWindow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, currentListsFit);
        QFETCH(bool, tabsFit);
        Fixture f;
        MainWindow *window = f.loadAndShow();
        window->resize(size);
        // The short wait lets the resize and the layout that follows it take effect before sizes
        // are read.
        QTest::qWait(20);

        // W and H are the central widget's size converted to twips.
        QWidget *area = window->centralWidget();
        const int w = pixelsToTwips(area->width(), window);
        const int h = pixelsToTwips(area->height(), window);
        // Makes sure that at this screen's DPI the size really falls in the case the row names.
        QCOMPARE(h - 4500 >= 0, currentListsFit);
        QCOMPARE(h - 250 >= 0, tabsFit);
        auto px = [window](int twips) { return twipsToPixels(twips, window); };
        // A negative computed width or height skips the size check, so a window too small only
        // needs the widget to exist.
        auto expectSize = [&](const QString &name, int tw, int th) {
            auto *widget = f.child(name);
            QVERIFY(widget);
            if (tw >= 0 && th >= 0)
                QCOMPARE(widget->size(), QSize(px(tw), px(th)));
        };
        expectSize(QStringLiteral("SSTab1"), w, h - 250);
        expectSize(QStringLiteral("DBGrid3"), w - 300, 2500);
        expectSize(QStringLiteral("DBGrid4"), w - 300, 2500);
        expectSize(QStringLiteral("DBGrid1"), w - 300, h - 4500);
        expectSize(QStringLiteral("DBGrid2"), w - 300, h - 4500);
        // Sizes that do not fit bring no message.
        QCOMPARE(f.platform->messageTexts(), QStringList());

        // And back to a size that fits everything again.
        window->resize(900, 650);
        QTest::qWait(20);
        const int w2 = pixelsToTwips(area->width(), window);
        const int h2 = pixelsToTwips(area->height(), window);
        expectSize(QStringLiteral("DBGrid1"), w2 - 300, h2 - 4500);
        expectSize(QStringLiteral("DBGrid3"), w2 - 300, 2500);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Status, today's date and the time, kept up to date by the window;
    // the status bar can be hidden and shown again.
    void statusBarPanels()
    {
        // Loads at 21:05:07 on 15 May.
        Fixture f(QDateTime(LoadDay, QTime(21, 5, 7)));
        MainWindow *window = f.loadAndShow();
        auto *bar = f.child<QStatusBar>(QStringLiteral("sbStatusBar"));
        QVERIFY(bar);
        QCOMPARE(window->statusBar(), bar);
        auto *status = f.child<QLabel>(QStringLiteral("Panels(1)"));
        auto *date = f.child<QLabel>(QStringLiteral("Panels(2)"));
        auto *time = f.child<QLabel>(QStringLiteral("Panels(3)"));
        QVERIFY(status && date && time);
        QVERIFY(bar->isAncestorOf(status) && bar->isAncestorOf(date) && bar->isAncestorOf(time));
        QCOMPARE(status->text(), QStringLiteral("Status"));
        // Date as month/day/year without leading zeros; time in 12-hour form with seconds, so
        // 21:05:07 reads 09:05:07 PM.
        QCOMPARE(date->text(), QStringLiteral("5/15/2024"));
        QCOMPARE(time->text(), QStringLiteral("09:05:07 PM"));

        // One second after midnight; the panels must follow within 3 s: 5/16/2024 and 12:00:01 AM.
        Clock::setFixedNow(QDateTime(LoadDay.addDays(1), QTime(0, 0, 1)));
        QTRY_COMPARE_WITH_TIMEOUT(date->text(), QStringLiteral("5/16/2024"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("12:00:01 AM"), 3000);

        QVERIFY(bar->isVisible());
        // Each toggle flips both the bar's visibility and statusBarShown.
        window->toggleStatusBar();
        QVERIFY(!bar->isVisible());
        QVERIFY(!window->statusBarShown());
        window->toggleStatusBar();
        QVERIFY(bar->isVisible());
        QVERIFY(window->statusBarShown());
    }

    // Closing closes the other windows, the most recently shown first, and
    // keeps the window's place in twips; a minimised window keeps nothing.
    void closeClosesOthersAndKeepsPlace_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("normal") << false;
        QTest::newRow("minimised") << true;
    }

    void closeClosesOthersAndKeepsPlace()
    {
        QFETCH(bool, minimised);
        Fixture f;
        MainWindow *window = f.loadAndShow();

        // Records the objectName of each widget that receives a Close event, and returns false so
        // the event still goes on.
        struct CloseOrder : QObject
        {
            QStringList closed;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Close)
                    closed.append(watched->objectName());
                return false;
            }
        } order;
        // Three top-level widgets, shown in the order first, second, third.
        std::vector<std::unique_ptr<QWidget>> others;
        for (const char *name : {"first", "second", "third"}) {
            others.push_back(std::make_unique<QWidget>());
            others.back()->setObjectName(QString::fromLatin1(name));
            others.back()->installEventFilter(&order);
            others.back()->show();
        }
        // Shown again: now the most recent.
        others[0]->hide();
        others[0]->show();

        if (minimised) {
            window->showMinimized();
            QTRY_VERIFY(window->isMinimized());
        }
        // Taken before closing, in pixels; a minimised window's geometry is read in the same way,
        // but nothing is stored for it.
        const QRect frame = window->frameGeometry();
        window->close();

        // The other windows close from the most recently shown back.
        QCOMPARE(order.closed, QStringList({QStringLiteral("first"), QStringLiteral("third"), QStringLiteral("second")}));
        for (const auto &w : others)
            QVERIFY(!w->isVisible());
        QVERIFY(!window->isVisible());

        const QString app = QStringLiteral("Gavelry 2.1");
        const QString section = QStringLiteral("Settings");
        const QStringList keys = {QStringLiteral("MainLeft"), QStringLiteral("MainTop"), QStringLiteral("MainWidth"),
                                  QStringLiteral("MainHeight")};
        const QList<int> pixels = {frame.x(), frame.y(), frame.width(), frame.height()};
        for (int i = 0; i < keys.size(); ++i) {
            // Pixels to twips at 1440 per logical inch: at 96 DPI, 150 px is 150 * 1440 / 96 =
            // 2250. A minimised window writes no key, so each reads empty.
            const QString expected = minimised ? QString() : QString::number(pixels[i] * 1440 / window->logicalDpiX());
            QCOMPARE(UserSettings::get(app, section, keys[i]), expected);
            // Nothing is written under the executable's name, only under the application's name.
            QCOMPARE(UserSettings::get(executableName(), section, keys[i]), QString());
        }
        // MainLeft comes from the move to x = 150 in loadAndShow, converted the same way.
        if (!minimised)
            QCOMPARE(UserSettings::get(app, section, QStringLiteral("MainLeft")).toInt(),
                     150 * 1440 / window->logicalDpiX());
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }
};

// Creates the application object and runs every private slot of MainWindowTest in turn.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
