#pragma once

#include "core/errors/RuntimeError.h"
#include "money/CommitmentWatch.h"
#include "money/WantGroups.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace gavelry {

class AlarmMonitor;
class ClockCheck;
class CalendarFeed;
class Commands;
class DataGrid;
class RecordSource;
class ReportEngine;

// frmMain: the application's home. Four auction lists on two tabs, the
// record sources the other views borrow, the alarm timer and the status bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The window's load: timer, record sources and their texts, then the
    // record sources open.
    void load();

    // Data1 ... Data9 (there is no Data6).
    RecordSource *dataSource(int number) const;
    DataGrid *grid(int number) const;
    QTimer *timer1() const { return m_timer1; }
    AlarmMonitor *alarmMonitor() const { return m_monitor; }
    ClockCheck *clockCheck() const { return m_clockCheck; }
    CalendarFeed *calendarFeed() const { return m_calendarFeed.get(); }
    Commands *commands() const { return m_commands; }
    // CrystalReport1, the report engine the report procedures drive.
    ReportEngine *crystalReport1() const { return m_crystalReport1; }

    // The three reports: each points the engine at the database file and
    // its definition in the application folder and runs it; a failure is
    // reported.
    void doBuyerReport();
    void doSellerReport();
    void doBuyerContactReport();
    // The yearly profit and loss report, on the lines its window wrote.
    void doProfitLossReport();

    // Re-runs the four auction lists.
    void requeryLists();
    // Opens every record source again, the lists and the ones behind the
    // contacts, preferences and links: after a restore has put another file
    // in the database's place, none may keep the rows of the old one.
    void openSources();
    // Where a detail view is opened from. Only the grids paint the selling
    // view's colour button and fill an empty location; the menu hands over
    // the same record source, so the origin has to be said.
    enum class DetailOrigin { Grid, Menu };
    // Opens the detail view matching one of the four list sources.
    void openDetailView(RecordSource *source, DetailOrigin origin = DetailOrigin::Grid);
    void toggleStatusBar();
    bool statusBarShown() const;

    // lblBudget: what the buying has committed this month against the
    // budget, read again only when the data or the month changed (Timer1
    // asks on every tick).
    void updateBudgetLabel();
    // fraGroupWon: winning an auction turned off its alternatives' alarms;
    // its Undo arms again those nothing has touched since.
    void showOthersDisarmed(const QString &wonId, const QList<WantGroups::Auction> &disarmed);
    void undoDisarm();

    // Ending-today bounds, fixed on the day the window loads.
    static QString yesterdayText(const QDate &today);
    static QString tomorrowText(const QDate &today);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLists();
    void buildStatusBar();
    void layoutLists();
    void requeryOnActivation();
    void updateClockPanels();
    void updateClockCheckLabel();
    void watchAlarmChannels();
    void openBuyingView(RecordSource *source);
    void openSellingView(RecordSource *source, DetailOrigin origin);
    void runReport(const QString &definitionFile);
    void refreshCalendarFeed();
    void buildBudgetPanels();
    void buildWantGroupMenus();
    QStringList selectedBuyingIds(DataGrid *grid) const;
    void groupSelected(DataGrid *grid, bool makeGroup);
    void buildInvoiceMenus();
    void invoiceSelected(DataGrid *grid, bool allUnpaidOfBuyer);

    QTabWidget *m_tabs = nullptr;
    DataGrid *m_grids[5] = {};
    RecordSource *m_sources[10] = {};
    QTimer *m_timer1 = nullptr;
    AlarmMonitor *m_monitor = nullptr;
    std::unique_ptr<CalendarFeed> m_calendarFeed;
    Commands *m_commands = nullptr;
    ReportEngine *m_crystalReport1 = nullptr;
    QTimer *m_clockTimer = nullptr;
    QLabel *m_statusPanel = nullptr;
    QLabel *m_datePanel = nullptr;
    QLabel *m_timePanel = nullptr;
    ClockCheck *m_clockCheck = nullptr;
    QLabel *m_clockCheckLabel = nullptr;
    QLabel *m_alarmChannelLabel = nullptr;
    // The channel lblAlarmChannel tells of.
    QString m_failingChannel;
    bool m_statusBarShown = true;
    QLabel *m_budgetLabel = nullptr;
    CommitmentWatch m_commitment;
    QFrame *m_groupWonFrame = nullptr;
    QLabel *m_groupWonLabel = nullptr;
    // The auctions fraGroupWon's Undo would arm again.
    QStringList m_disarmedIds;

    bool m_requeryRunning = false;
    std::optional<RuntimeError> m_lastActivationFailure;
};

} // namespace gavelry
