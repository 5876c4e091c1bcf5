/*
 * The main window: two tabs holding four auction lists, a status bar with the clock, warnings and
 * a budget figure, and the timers that drive the alarms. The constructor makes the numbered
 * RecordSources; load() gives them their database and SQL, starts Timer1 and opens them. Each grid
 * follows its source, and a double-click opens a buying or selling detail view on that source's
 * shared record set. Timer1 fires every ten seconds and feeds the alarm monitor, the calendar feed
 * and the budget label, while every activation of the window requeries the sources. Commands
 * builds the menus on this window and calls back into it.
 */
#include "MainWindow.h"
#include "Commands.h"
#include "alarms/AlarmChannel.h"
#include "alarms/AlarmChannelsPage.h"
#include "alarms/AlarmDispatcher.h"
#include "alarms/AlarmMonitor.h"
#include "alarms/CalendarFeed.h"
#include "alarms/ClockCheck.h"
#include "auctions/BuyingView.h"
#include "auctions/SellingView.h"
#include "auctions/UserLocation.h"
#include "core/db/RecordSource.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/platform/Platform.h"
#include "core/platform/ServerClock.h"
#include "core/platform/UserSettings.h"
#include "core/settings/AppContext.h"
#include "core/ui/PreferencesDialog.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/StatusLabel.h"
#include "core/ui/Twips.h"
#include "core/ui/WindowRegistry.h"
#include "core/values/DateText.h"
#include "invoices/InvoiceDraft.h"
#include "invoices/InvoicePreferencesPage.h"
#include "invoices/InvoiceWindow.h"
#include "money/DisarmNotices.h"
#include "money/MoneyPreferencesPage.h"
#include "money/ProfitLossReportTable.h"
#include "reports/ui/ReportEngine.h"
#include "studio/ui/StudioTab.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace gavelry {

namespace {

// One Timer1 period, ten seconds, shared by the alarm tick, the calendar feed and the budget
// figure.
constexpr int AlarmIntervalMs = 10000;
// Grid positions in twips (1/1440 inch). The ending-today grids start 480 down and are 2500 tall,
// so they end at 2980, just above the current lists at 3000. Both tops are reduced by the tab
// bar's height in layoutLists.
constexpr int GridLeft = 120;
constexpr int EndingTodayTop = 480;
constexpr int CurrentTop = 3000;

// Sets a size given in twips; a negative one is an invalid property value.
void setSizeTwips(QWidget *widget, int width, int height)
{
    // layoutLists runs this under StepTrap, so a window smaller than the margins skips only that
    // one resize.
    if (width < 0 || height < 0)
        gavelry::raise(ErrorCode::InvalidPropertyValue);
    widget->resize(twipsToPixels(width, widget), twipsToPixels(height, widget));
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Gavelry"));
    resize(900, 650);

    // Sources 1 to 5 and 7 to 9; no source 6 is made. Each is named Data<n>.
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9}) {
        m_sources[n] = new RecordSource(this);
        m_sources[n]->setObjectName(QStringLiteral("Data%1").arg(n));
    }
    buildLists();
    buildStatusBar();

    // Timer1 is only configured here; load() starts it.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(AlarmIntervalMs);
    m_monitor = new AlarmMonitor(this);
    // Queued: a tick that shows a warning runs the warning's event loop,
    // and a timer does not fire again from inside its own timeout. Run from
    // the event queue, the tick leaves Timer1 free, so that the ticks while
    // a warning is open still hand what falls due to the other channels.
    connect(m_timer1, &QTimer::timeout, m_monitor, &AlarmMonitor::tick, Qt::QueuedConnection);
    connect(m_monitor, &AlarmMonitor::closeDatesMoved, this, &MainWindow::requeryLists);
    watchAlarmChannels();
    m_clockCheck = new ClockCheck(this);
    // The preferences' tests go out through the dispatcher the warnings
    // do.
    PreferencesDialog::registerPage(QStringLiteral("alarms"),
                                    [dispatcher = QPointer<AlarmDispatcher>(m_monitor->dispatcher())] {
                                        // The factory holds the dispatcher through a QPointer, so
                                        // a page made after the dispatcher is destroyed is given
                                        // null.
                                        return new AlarmChannelsPage(dispatcher);
                                    });
    PreferencesDialog::registerPage(QStringLiteral("money"), [] { return new MoneyPreferencesPage; });
    PreferencesDialog::registerPage(QStringLiteral("invoices"), [] { return new InvoicePreferencesPage; });
    m_calendarFeed = std::make_unique<CalendarFeed>();
    // Timer1 also refreshes the calendar feed, through a direct connection, unlike the queued
    // tick.
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::refreshCalendarFeed);

    m_crystalReport1 = new ReportEngine(this);
    m_commands = new Commands(this);

    // These add widgets to the status bar and menus to the grids, so they come after buildLists
    // and buildStatusBar.
    buildBudgetPanels();
    buildWantGroupMenus();
    buildInvoiceMenus();
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::updateBudgetLabel);
    connect(&DisarmNotices::instance(), &DisarmNotices::othersDisarmed, this, &MainWindow::showOthersDisarmed);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLists()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    setCentralWidget(new QWidget(this));
    // The tabs are a child of a bare central widget rather than the central widget itself, so no
    // layout manages them: layoutLists sizes the tabs and places the grids on the pages by hand.
    m_tabs->setParent(centralWidget());

    auto *selling = new QWidget;
    auto *buying = new QWidget;
    m_tabs->addTab(selling, QStringLiteral("Items your selling"));
    m_tabs->addTab(buying, QStringLiteral("Items your buying"));

    struct GridSpec { int number; QWidget *page; const char *caption; int source; };
    // Each grid shares its number with its source: 3 and 1 go on the selling page, 4 and 2 on the
    // buying page.
    const GridSpec specs[] = {
        {3, selling, "Ending Today", 3},
        {1, selling, "Current", 1},
        {4, buying, "Ending Today", 4},
        {2, buying, "Current ", 2},
    };
    for (const GridSpec &spec : specs) {
        auto *grid = new DataGrid(QString::fromLatin1(spec.caption), spec.page);
        grid->setObjectName(QStringLiteral("DBGrid%1").arg(spec.number));
        grid->setToolTip(QStringLiteral("Double Click to Expand This Record"));
        grid->setDataSource(m_sources[spec.source]);
        RecordSource *source = m_sources[spec.source];
        // A double-click opens the detail view on the grid's own source, so an ending-today row
        // opens the same kind of view as a current one.
        connect(grid, &DataGrid::doubleClicked, this, [this, source] { openDetailView(source); });
        m_grids[spec.number] = grid;
    }
    m_tabs->setCurrentIndex(0);
}

void MainWindow::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    setStatusBar(bar);
    m_statusPanel = new StatusLabel(QStringLiteral("Status"));
    m_statusPanel->setObjectName(QStringLiteral("Panels(1)"));
    m_datePanel = new QLabel;
    m_datePanel->setObjectName(QStringLiteral("Panels(2)"));
    m_timePanel = new QLabel;
    m_timePanel->setObjectName(QStringLiteral("Panels(3)"));
    bar->addWidget(m_statusPanel, 1);
    bar->addPermanentWidget(m_datePanel);
    bar->addPermanentWidget(m_timePanel);

    m_clockTimer = new QTimer(this);
    // The date and time panels are redrawn once a second, and filled once straight away so they
    // are not blank until the first tick.
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::updateClockPanels);
    m_clockTimer->start();
    updateClockPanels();

    // Shown only while the computer's clock is off.
    m_clockCheckLabel = new StatusLabel;
    m_clockCheckLabel->setObjectName(QStringLiteral("lblClockCheck"));
    bar->addWidget(m_clockCheckLabel, 2);
    connect(&ServerClock::instance(), &ServerClock::changed, this, &MainWindow::updateClockCheckLabel);
    updateClockCheckLabel();

    // Shown while a channel the warnings go to fails: told once, gone when
    // that channel delivers again.
    m_alarmChannelLabel = new StatusLabel;
    m_alarmChannelLabel->setObjectName(QStringLiteral("lblAlarmChannel"));
    m_alarmChannelLabel->hide();
    bar->addWidget(m_alarmChannelLabel, 2);
}

void MainWindow::watchAlarmChannels()
{
    AlarmDispatcher *dispatcher = m_monitor->dispatcher();
    // Only the latest failing channel is remembered. Its display name is used when the dispatcher
    // knows the key, and the raw key otherwise.
    connect(dispatcher, &AlarmDispatcher::channelFailed, this, [this, dispatcher](const QString &key, const QString &why) {
        const AlarmChannel *channel = dispatcher->channel(key);
        m_failingChannel = key;
        m_alarmChannelLabel->setText(QStringLiteral("Alarm warnings by %1 fail: %2")
                                         .arg(channel ? channel->displayName() : key, why));
        m_alarmChannelLabel->show();
    });
    connect(dispatcher, &AlarmDispatcher::channelDelivered, this, [this](const QString &key) {
        // A delivery by any other channel leaves the label up: with two channels failing, only a
        // delivery by the one reported last clears it.
        if (key != m_failingChannel)
            return;
        m_failingChannel.clear();
        m_alarmChannelLabel->hide();
    });
}

void MainWindow::updateClockCheckLabel()
{
    const ServerClock &clock = ServerClock::instance();
    const auto reading = clock.last();
    // Before the first server reading the label stays hidden, whatever isOff would say.
    const bool off = reading && clock.isOff();
    m_clockCheckLabel->setText(off ? ClockCheck::warningText(*reading) : QString());
    m_clockCheckLabel->setVisible(off);
}

void MainWindow::updateClockPanels()
{
    const QDateTime now = Clock::now();
    m_datePanel->setText(DateText::shortDate(now.date()));
    m_timePanel->setText(DateText::timeOfDay(now.time()));
}

QString MainWindow::yesterdayText(const QDate &today)
{
    // The ending-today queries keep close dates after 11:59 PM of the day before and before
    // tomorrow's date (its midnight), so a close at any time today matches.
    return DateText::monthDayYear(today.addDays(-1)) + QStringLiteral(" 11:59 PM");
}

QString MainWindow::tomorrowText(const QDate &today)
{
    return DateText::monthDayYear(today.addDays(1));
}

RecordSource *MainWindow::dataSource(int number) const
{
    // Numbers outside 1 to 9 give null; grid() does the same for numbers outside 1 to 4.
    return number >= 1 && number <= 9 ? m_sources[number] : nullptr;
}

DataGrid *MainWindow::grid(int number) const
{
    return number >= 1 && number <= 4 ? m_grids[number] : nullptr;
}

void MainWindow::load()
{
    trapped([&] {
        // The interval is set again before the timer starts below.
        m_timer1->setInterval(AlarmIntervalMs);
        const QString databasePath = AppContext::instance().databasePath;
        for (int n : {1, 2, 3, 4, 5, 7, 8, 9})
            m_sources[n]->setDatabaseName(databasePath);

        // The dates are written into the SQL text once, here; later requeries run that same text.
        const QDate today = Clock::today();
        const QString yesterday = yesterdayText(today);
        const QString tomorrow = tomorrowText(today);

        m_sources[1]->setRecordSource(QStringLiteral("select * from selling ORDER BY [Close Date]"));
        m_sources[2]->setRecordSource(QStringLiteral("SELECT * FROM buying ORDER BY [Close Date]"));
        // Dates go between # signs, the date-literal form of the Jet SQL these queries use, as the
        // bracketed column names also show.
        m_sources[3]->setRecordSource(QStringLiteral("SELECT * FROM selling") + QStringLiteral(" WHERE [Close Date] > #")
                                      + yesterday + QStringLiteral("# AND ") + QStringLiteral("[Close Date] < #")
                                      + tomorrow + QStringLiteral("#  ORDER BY [Close Date] "));
        m_sources[4]->setRecordSource(QStringLiteral("SELECT * FROM buying") + QStringLiteral(" WHERE [Close Date] > #")
                                      + yesterday + QStringLiteral("# AND ") + QStringLiteral("[Close Date] < #")
                                      + tomorrow + QStringLiteral("# ORDER BY [Close Date] "));
        m_sources[5]->setRecordSource(QStringLiteral("SELECT * FROM Contacts"));
        // The user's own row, for the letters: every column but the
        // passwords, which a transfer reads for itself when it signs in.
        m_sources[7]->setRecordSource(
            QStringLiteral("SELECT [id], [First Name], [Last Name], Email, Address, Address2, City, State, Zip, "
                           "SMTPHost, SMTPUser, SMTPSecurity, EbayID, ImageHost, ImageHostUsername, "
                           "ImageHostSecurity, ImageHostDirectory, ImageHostURL, Browser, BrowserType FROM userinfo"));
        m_sources[8]->setRecordSource(QStringLiteral("SELECT * FROM auctionLinks"));
        m_sources[9]->setRecordSource(QStringLiteral("SELECT * FROM shippingLinks"));
    });
    // These run after the trapped block, so the timer, the daily clock check and the opening still
    // happen when setting up the sources failed.
    m_timer1->start();
    m_clockCheck->startDaily();
    openSources();
    updateBudgetLabel();
}

// After the load the record sources open; a failing one leaves its list
// empty and shows the engine's description.
void MainWindow::openSources()
{
    // Each source is refreshed on its own, so one failing query leaves the others open.
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9}) {
        try {
            m_sources[n]->refresh();
        } catch (const RuntimeError &e) {
            m_sources[n]->raiseDataError(e);
        }
    }
}

void MainWindow::requeryLists()
{
    // A detail view open on one of the lists shares its row: it stays on
    // the auction it shows rather than jumping to the first.
    trapped([&] {
        // Only the four auction lists. Contacts, user info and the links are requeried on
        // activation.
        for (int n : {1, 2, 3, 4})
            m_sources[n]->requery(RecordSet::Requery::KeepRow);
    });
}

void MainWindow::openDetailView(RecordSource *source, DetailOrigin origin)
{
    // Sources 2 and 4 show buying rows, and 1 and 3 selling rows; any other source opens nothing.
    if (source == m_sources[2] || source == m_sources[4])
        openBuyingView(source);
    else if (source == m_sources[1] || source == m_sources[3])
        openSellingView(source, origin);
}

void MainWindow::openBuyingView(RecordSource *source)
{
    trapped([&] {
        const auto rs = source->recordset();
        if (!rs)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        // An empty list gets a new row, so the view always has a record to show.
        if (rs->recordCount() == 0)
            rs->addNew();
        BuyingView view(this);
        RecordSource *shown = view.datPrimaryRS();
        shown->setRecordset(rs);
        // Empty amount boxes start at zero. The item count gets "0", while the money boxes get
        // "0.00".
        const std::pair<QLineEdit *, const char *> defaults[] = {
            {view.bidTB, "0.00"}, {view.shippingCostTB, "0.00"}, {view.numberOfItemsTB, "0"}};
        for (const auto &[amount, zero] : defaults) {
            if (amount->text().isEmpty())
                shown->preset(amount, QString::fromLatin1(zero));
        }
        view.exec();
    });
    // The auction's close or warnings may have changed: the kept calendar
    // file follows at once rather than on the next tick.
    refreshCalendarFeed();
    // Like the feed, the budget figure is refreshed whether or not the view opened, because both
    // calls sit outside trapped.
    updateBudgetLabel();
}

void MainWindow::openSellingView(RecordSource *source, DetailOrigin origin)
{
    trapped([&] {
        const auto rs = source->recordset();
        if (!rs)
            gavelry::raise(ErrorCode::NoCurrentRecord);
        if (rs->recordCount() == 0)
            rs->addNew();
        SellingView view(this);
        RecordSource *shown = view.datPrimaryRS();
        shown->setRecordset(rs);
        // Here all three empty boxes are preset with "0.00", the item count included.
        for (QLineEdit *amount : {view.soldPriceTB, view.shippingCostTB, view.numberOfItemsTB}) {
            if (amount->text().isEmpty())
                shown->preset(amount, QStringLiteral("0.00"));
        }
        // Only a grid double-click paints the stored colour and fills an empty location. The View
        // menu passes DetailOrigin::Menu and skips both.
        if (origin == DetailOrigin::Grid) {
            // Painting is a courtesy: a stored colour that is no number
            // leaves the button plain and the view opens all the same.
            if (!view.studio()->bgcolorL->text().isEmpty()) {
                StepTrap painting;
                painting.run([&] { view.studio()->paintStoredColor(); });
                // A failure while painting is dropped rather than reported.
                painting.drop();
            }
            if (view.locationTB->text().isEmpty())
                shown->preset(view.locationTB, userLocation());
        }
        view.exec();
    });
}

void MainWindow::refreshCalendarFeed()
{
    // Runs on each Timer1 tick and again after a buying view closes.
    trapped([&] { m_calendarFeed->refreshIfChanged(); });
}

void MainWindow::buildBudgetPanels()
{
    m_budgetLabel = new QLabel;
    m_budgetLabel->setObjectName(QStringLiteral("lblBudget"));
    m_budgetLabel->hide();
    // A permanent widget, so it sits at the right of the status bar beside the date and time. It
    // stays hidden until a figure is worth showing.
    statusBar()->addPermanentWidget(m_budgetLabel);

    // Shown after a win turned alarms off, until Undo or OK.
    m_groupWonFrame = new QFrame;
    m_groupWonFrame->setObjectName(QStringLiteral("fraGroupWon"));
    m_groupWonLabel = new StatusLabel;
    m_groupWonLabel->setObjectName(QStringLiteral("lblGroupWon"));
    auto *undo = new QPushButton(QStringLiteral("Undo"));
    undo->setObjectName(QStringLiteral("cmdUndoDisarm"));
    undo->setToolTip(QStringLiteral("Turn these alarms on again"));
    auto *dismiss = new QPushButton(QStringLiteral("OK"));
    dismiss->setObjectName(QStringLiteral("cmdCloseGroupWon"));
    auto *layout = new QHBoxLayout(m_groupWonFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_groupWonLabel, 1);
    layout->addWidget(undo);
    layout->addWidget(dismiss);
    m_groupWonFrame->hide();
    statusBar()->addWidget(m_groupWonFrame, 3);
    connect(undo, &QPushButton::clicked, this, &MainWindow::undoDisarm);
    connect(dismiss, &QPushButton::clicked, this, [this] {
        // OK forgets the disarmed IDs, so Undo can no longer turn those alarms back on.
        m_disarmedIds.clear();
        m_groupWonFrame->hide();
    });
}

void MainWindow::updateBudgetLabel()
{
    // Long work has the connection: the next tick catches up.
    const auto database = AppContext::instance().database();
    // Skipped when there is no database, or while HoldStill is active.
    if (!database || HoldStill::instance().active())
        return;
    StepTrap steps;
    steps.run([&] {
        // A refresh that returns false leaves the label exactly as it was.
        if (!m_commitment.refresh(*database, Clock::now()))
            return;
        const Commitment &commitment = m_commitment.commitment();
        const MoneySettings &settings = m_commitment.settings();
        const bool over = commitment.isOverBudget(settings);
        m_budgetLabel->setText(commitment.statusText(settings));
        m_budgetLabel->setToolTip(commitment.partsText(settings));
        // The overBudget property lets style rules tell the two states apart; the inline style
        // makes the text dark red and bold.
        m_budgetLabel->setProperty("overBudget", over);
        m_budgetLabel->setStyleSheet(over ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
        m_budgetLabel->setVisible(commitment.isWorthShowing(settings));
    });
    // A read that fails (the file busy) leaves the figure as it was; the
    // next tick reads again.
    steps.drop();
}

void MainWindow::showOthersDisarmed(const QString &wonId, const QList<WantGroups::Auction> &disarmed)
{
    // A new notice replaces the earlier IDs, so Undo only restores the alternatives of the latest
    // win.
    m_disarmedIds.clear();
    QStringList names;
    for (const WantGroups::Auction &auction : disarmed) {
        m_disarmedIds << auction.id;
        names << auction.shownName();
    }
    m_groupWonLabel->setText(QStringLiteral("%1 won: alarms turned off for its alternatives %2")
                                 .arg(wonId, names.join(QStringLiteral(", "))));
    m_groupWonFrame->show();
}

void MainWindow::undoDisarm()
{
    trapped([&] {
        // The IDs are cleared and the frame hidden only after this call succeeds. A failure keeps
        // them, so Undo can be tried again.
        WantGroups::undoDisarm(*AppContext::instance().database(), m_disarmedIds);
        m_disarmedIds.clear();
        m_groupWonFrame->hide();
        // The lists show the alarms' flag.
        for (int n : {2, 4})
            m_sources[n]->requery(RecordSet::Requery::KeepRow);
    });
    updateBudgetLabel();
}

// Each buying list's right-click menu acts on the lines selected in it.
void MainWindow::buildWantGroupMenus()
{
    for (int n : {2, 4}) {
        DataGrid *grid = m_grids[n];
        // Several lines can be selected, since the group commands act on all of them.
        grid->allowManyRowsSelected();
        auto *menu = new QMenu(grid);
        menu->setObjectName(QStringLiteral("mnuListBuying"));
        QAction *wantOne = menu->addAction(QStringLiteral("Want only one of these"));
        wantOne->setObjectName(QStringLiteral("mnuListWantOne"));
        QAction *leave = menu->addAction(QStringLiteral("Leave its \"want only one\" group"));
        leave->setObjectName(QStringLiteral("mnuListLeaveGroup"));
        connect(wantOne, &QAction::triggered, this, [this, grid] { groupSelected(grid, true); });
        connect(leave, &QAction::triggered, this, [this, grid] { groupSelected(grid, false); });
        const auto enable = [grid, wantOne, leave] {
            const qsizetype lines = grid->selectedRows().size();
            // A group needs two lines or more; leaving a group works on one.
            wantOne->setEnabled(lines >= 2);
            leave->setEnabled(lines >= 1);
        };
        connect(grid, &DataGrid::selectionChanged, menu, enable);
        // Run once, so the items start in the state of the current selection.
        enable();
        grid->setRowMenu(menu);
    }
}

QStringList MainWindow::selectedBuyingIds(DataGrid *grid) const
{
    QStringList ids;
    const auto rs = grid->dataSource() ? grid->dataSource()->recordset() : nullptr;
    // Without a record set or an ID column, the selection yields no IDs.
    const int column = rs ? rs->fieldIndex(QStringLiteral("ID")) : -1;
    if (column < 0)
        return ids;
    for (int row : grid->selectedRows()) {
        const QString id = rs->valueAt(row, column).displayText();
        // Empty IDs and repeats are skipped, keeping the order of selectedRows: three lines with
        // IDs A, A, B give A, B.
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

void MainWindow::groupSelected(DataGrid *grid, bool makeGroup)
{
    trapped([&] {
        const QStringList ids = selectedBuyingIds(grid);
        // Counted after that filtering: two lines with the same ID give one ID, and so the
        // message.
        if (makeGroup && ids.size() < 2) {
            showMessage(QStringLiteral("Select two auctions or more, each with its ID, to want only one of them."),
                        MsgIcon::Information, MsgButtons::Ok, this);
            return;
        }
        const auto database = AppContext::instance().database();
        if (makeGroup)
            WantGroups::makeGroup(*database, ids);
        else
            WantGroups::leave(*database, ids);
    });
    // The budget figure is refreshed whether or not the change succeeded.
    updateBudgetLabel();
}

// The selling lists' right-click menu: an invoice of the selected sales, or
// of every sale the selected one's buyer has not paid for yet.
void MainWindow::buildInvoiceMenus()
{
    for (int n : {1, 3}) {
        DataGrid *grid = m_grids[n];
        grid->allowManyRowsSelected();
        auto *menu = new QMenu(grid);
        menu->setObjectName(QStringLiteral("mnuListSelling"));
        QAction *invoice = menu->addAction(QStringLiteral("Invoice..."));
        invoice->setObjectName(QStringLiteral("mnuListInvoice"));
        QAction *buyer = menu->addAction(QStringLiteral("Invoice All Unpaid of This Buyer..."));
        buyer->setObjectName(QStringLiteral("mnuListInvoiceBuyer"));
        connect(invoice, &QAction::triggered, this, [this, grid] { invoiceSelected(grid, false); });
        connect(buyer, &QAction::triggered, this, [this, grid] { invoiceSelected(grid, true); });
        const auto enable = [grid, invoice, buyer] {
            const bool any = !grid->selectedRows().isEmpty();
            invoice->setEnabled(any);
            buyer->setEnabled(any);
        };
        connect(grid, &DataGrid::selectionChanged, menu, enable);
        enable();
        grid->setRowMenu(menu);
    }
}

void MainWindow::invoiceSelected(DataGrid *grid, bool allUnpaidOfBuyer)
{
    trapped([&] {
        // The IDs of the selected lines, as for the buying lists.
        QStringList ids = selectedBuyingIds(grid);
        if (ids.isEmpty()) {
            showMessage(QStringLiteral("Select the sales to invoice, each with its ID."), MsgIcon::Information,
                        MsgButtons::Ok, this);
            return;
        }
        if (allUnpaidOfBuyer) {
            // Only the buyer of the first selected sale counts. The list is replaced by that
            // buyer's unpaid sales.
            ids = InvoiceDraft::unpaidOfBuyer(*AppContext::instance().database(), ids.first());
            if (ids.isEmpty()) {
                showMessage(QStringLiteral("This buyer has paid for every sale."), MsgIcon::Information,
                            MsgButtons::Ok, this);
                return;
            }
        }
        InvoiceWindow::openForSales(this, ids);
    });
}

bool MainWindow::statusBarShown() const
{
    return m_statusBarShown;
}

void MainWindow::toggleStatusBar()
{
    m_statusBarShown = !m_statusBarShown;
    statusBar()->setVisible(m_statusBarShown);
    // The View menu's check follows the flag, whoever called this.
    if (QAction *item = findChild<QAction *>(QStringLiteral("mnuViewStatusBar")))
        item->setChecked(m_statusBarShown);
}

bool MainWindow::event(QEvent *event)
{
    // Every activation, not only the first, calls this; requeryOnActivation decides whether to go
    // ahead.
    if (event->type() == QEvent::WindowActivate)
        requeryOnActivation();
    return QMainWindow::event(event);
}

// Each activation re-runs every query. Closing our own error message
// activates the window again; reporting the same failure only once keeps the
// message and the requery from chasing each other for ever, while every real
// activation still requeries.
void MainWindow::requeryOnActivation()
{
    // Under a modal window (a detail view on one of the lists) the main
    // window is not really the active one; a requery there would pull the
    // row from under the view.
    if (m_requeryRunning || QApplication::activeModalWidget())
        return;
    m_requeryRunning = true;
    // The flag stays set for the whole requery, so an activation that arrives during it, such as
    // an error dialog closing, returns at once.
    const auto done = qScopeGuard([this] { m_requeryRunning = false; });
    try {
        // The user comes back to the row he worked on (in a detail view, in
        // another program): it stays current and in sight.
        for (int n : {1, 2, 3, 4, 5, 7, 8, 9})
            m_sources[n]->requery(RecordSet::Requery::KeepRow);
        // A clean pass forgets the last failure, so the same failure later on is reported again.
        m_lastActivationFailure.reset();
    } catch (const RuntimeError &e) {
        // A failure with the same code and description as the previous one counts as the same
        // failure. It is remembered either way.
        const bool alreadyReported = m_lastActivationFailure && m_lastActivationFailure->code == e.code
                                     && m_lastActivationFailure->description == e.description;
        m_lastActivationFailure = e;
        if (!alreadyReported)
            reportError(e);
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Both showing and resizing lay the lists out again.
    layoutLists();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutLists();
}

// Sizes follow the window; positions stay. Every step is tried; an invalid
// size (the window smaller than the margins) is ignored.
void MainWindow::layoutLists()
{
    // There is nothing to lay out until buildLists has made the tabs.
    if (!m_tabs)
        return;
    QWidget *area = centralWidget();
    // The work is done in twips, like the constants above, and converted back to pixels only to
    // move and resize.
    const int w = pixelsToTwips(area->width(), this);
    const int h = pixelsToTwips(area->height(), this);
    StepTrap steps;
    // The tabs fill the area, less 250 twips at the bottom.
    steps.run([&] { setSizeTwips(m_tabs, w, h - 250); });
    // The grids sit on the tab pages, so their tops are measured from below the tab bar.
    const int pageTop = pixelsToTwips(m_tabs->tabBar()->height(), this);
    for (int n : {3, 4}) {
        steps.run([&] {
            // qMax keeps the ending-today grids from a negative top when the tab bar is taller
            // than 480 twips.
            m_grids[n]->move(twipsToPixels(GridLeft, this), twipsToPixels(qMax(0, EndingTodayTop - pageTop), this));
        });
        steps.run([&] { setSizeTwips(m_grids[n], w - 300, 2500); });
    }
    for (int n : {1, 2}) {
        steps.run([&] {
            m_grids[n]->move(twipsToPixels(GridLeft, this), twipsToPixels(CurrentTop - pageTop, this));
        });
        // The current lists take the height left after 4500 twips: an area 9000 twips high gives
        // them 4500. An area under 4500 gives a negative size, which setSizeTwips refuses, and
        // that step is skipped.
        steps.run([&] { setSizeTwips(m_grids[n], w - 300, h - 4500); });
    }
    // When the last recorded failure is an invalid size, it is dropped before the report, so a
    // very small window raises no message for it.
    if (steps.last() && steps.last()->code == ErrorCode::InvalidPropertyValue)
        steps.drop();
    steps.report();
}

void MainWindow::doBuyerReport()
{
    runReport(QStringLiteral("buyer.rpt"));
}

void MainWindow::doSellerReport()
{
    runReport(QStringLiteral("seller.rpt"));
}

void MainWindow::doBuyerContactReport()
{
    runReport(QStringLiteral("contacts.rpt"));
}

void MainWindow::doProfitLossReport()
{
    // The definition file's name comes from ProfitLossReportTable rather than a fixed name.
    runReport(ProfitLossReportTable::definitionFile());
}

// The engine's three settings, in this order on every run.
void MainWindow::runReport(const QString &definitionFile)
{
    trapped([&] {
        // Both paths are resolved with AppContext::appFile.
        m_crystalReport1->setDataFiles(0, AppContext::appFile(QStringLiteral("Biddery.mdb")));
        m_crystalReport1->setReportFileName(AppContext::appFile(definitionFile));
        m_crystalReport1->setAction(1);
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    trapped([&] {
        // Every other registered window is closed first.
        WindowRegistry::instance().closeAllExcept(this);
        // The frame geometry is saved in twips, and only when the window is not minimized, so
        // closing while minimized keeps the position saved before.
        if (!isMinimized()) {
            const QRect frame = frameGeometry();
            const auto twips = [this](int pixels) { return QString::number(pixelsToTwips(pixels, this)); };
            UserSettings::save(QStringLiteral("Gavelry 2.1"), QStringLiteral("Settings"),
                               {{QStringLiteral("MainLeft"), twips(frame.x())},
                                {QStringLiteral("MainTop"), twips(frame.y())},
                                {QStringLiteral("MainWidth"), twips(frame.width())},
                                {QStringLiteral("MainHeight"), twips(frame.height())}});
        }
    });
    // Outside trapped: the timer stops and the close is accepted even when saving failed.
    m_timer1->stop();
    event->accept();
}

} // namespace gavelry
