/*
 * A modeless window of profit and loss figures. showModeless keeps at most one open through a
 * QPointer and reads the database password before building it. Each change of period goes through
 * setPeriod: the controls are updated with their signals blocked, the screen is cleared, and the
 * job is asked for the figures under a new request number. computed and failed ignore any answer
 * whose number is not the latest. A year report either prints at once or waits, through
 * m_reportWanted, for a year's figures to arrive.
 */
#include "ProfitLossWindow.h"
#include "MoneySettings.h"
#include "MoneyText.h"
#include "ProfitLossJob.h"
#include "ProfitLossReportTable.h"

#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/platform/Platform.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

QPointer<ProfitLossWindow> &instance()
{
    // QPointer turns null when the window is deleted on close, so the next showModeless builds a
    // fresh one.
    static QPointer<ProfitLossWindow> window;
    return window;
}

QLabel *label(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

QTableWidget *grid(const QString &name)
{
    // Read-only with no selection: the grids only show text that showTables rebuilds on every
    // result.
    auto *table = new QTableWidget;
    table->setObjectName(name);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

QString withCurrency(const char *heading, const QString &currency)
{
    const QString text = QString::fromUtf8(heading);
    // With no currency the heading stands alone; ("Net", "USD") gives "Net (USD)".
    return currency.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, currency);
}

// The sale columns both tables share, after their first column.
QStringList saleHeadings(const QString &currency)
{
    return {QStringLiteral("Sales"),
            withCurrency("Revenue", currency),
            withCurrency("Shipping", currency),
            withCurrency("Fees", currency),
            withCurrency("Postage, packing", currency),
            withCurrency("Shipping margin", currency),
            withCurrency("Cost of goods", currency),
            withCurrency("Net", currency)};
}

QStringList saleCells(const SaleFigures &figures)
{
    // The cell order must match saleHeadings, one cell per heading after the label column.
    return {QLocale().toString(figures.sales),
            MoneyText::showCents(figures.revenue),
            MoneyText::showCents(figures.shipping),
            MoneyText::showCents(figures.fees),
            MoneyText::showCents(figures.postage),
            MoneyText::showCents(figures.shippingMargin()),
            MoneyText::showCents(figures.costOfGoods),
            MoneyText::showCents(figures.net())};
}

// One row of text cells; a total row in bold. Amounts align right.
void fillRow(QTableWidget *table, int row, const QString &label, const QStringList &cells, bool total = false)
{
    // The label takes column 0 and stays left-aligned; every cell after it aligns right.
    QStringList all{label};
    all << cells;
    for (int column = 0; column < all.size(); ++column) {
        auto *item = new QTableWidgetItem(all[column]);
        if (column > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (total) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        table->setItem(row, column, item);
    }
}

QString monthName(const QDate &month)
{
    return QLocale().standaloneMonthName(month.month()) + u' ' + QString::number(month.year());
}

// A file name for the chart on show: its title and the period.
QString suggestedChartFile(const QString &chart, const ProfitLossPeriod &period)
{
    QString name = chart + u' ' + period.name();
    // A custom period's name holds slashes, which would read as folders: "Net by month 3/1/2026 -
    // 3/31/2026" becomes "Net by month 3-1-2026 - 3-31-2026.png" in the home folder.
    name.replace(u'/', u'-');
    return QDir::home().filePath(name + QStringLiteral(".png"));
}

} // namespace

ProfitLossWindow *ProfitLossWindow::showModeless(QWidget *owner, std::function<void()> openYearReport)
{
    if (!instance()) {
        // Read first: a folder without one fails before any widget is made.
        const QString password = DeploymentSettings::databasePassword(AppContext::appFolder());
        instance() = new ProfitLossWindow(owner, password, std::move(openYearReport));
    }
    // An existing window is brought forward rather than rebuilt, so its period and figures stay as
    // they were.
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    return instance();
}

ProfitLossWindow *ProfitLossWindow::openInstance()
{
    return instance();
}

// The job is given the database's path and the password instead of the window's own connection.
// Its results come back through the computed and failed signals.
ProfitLossWindow::ProfitLossWindow(QWidget *owner, const QString &password, std::function<void()> openYearReport)
    : QDialog(owner)
    , cboPeriod(new QComboBox)
    , dtpFrom(new QDateEdit)
    , dtpTo(new QDateEdit)
    , lblStatus(new QLabel)
    , grdByMonth(grid(QStringLiteral("grdByMonth")))
    , grdBySite(grid(QStringLiteral("grdBySite")))
    , tabCharts(new QTabWidget)
    , cmdExportChart(new QPushButton(QStringLiteral("Export Chart...")))
    , cmdYearReport(new QPushButton(QStringLiteral("Year Report...")))
    , m_job(new ProfitLossJob(AppContext::instance().database()->path(), password, this))
    , m_charts(this)
    , m_openYearReport(std::move(openYearReport))
{
    setObjectName(QStringLiteral("frmProfitLoss"));
    setWindowTitle(QStringLiteral("Profit and Loss"));
    // Closing deletes the window, which also clears instance().
    setAttribute(Qt::WA_DeleteOnClose);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    tabCharts->setObjectName(QStringLiteral("tabCharts"));
    cmdExportChart->setObjectName(QStringLiteral("cmdExportChart"));
    cmdYearReport->setObjectName(QStringLiteral("cmdYearReport"));
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("cmdClose"));

    tabCharts->addTab(m_charts.netByMonth(), QStringLiteral("Net by month"));
    tabCharts->addTab(m_charts.feesBySite(), QStringLiteral("Fees by site"));
    tabCharts->addTab(m_charts.spending(), QStringLiteral("Spending"));

    auto *tables = new QWidget;
    auto *tablesLayout = new QVBoxLayout(tables);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    tablesLayout->addWidget(label(QStringLiteral("lblByMonth"), QStringLiteral("By month, with the purchases:")));
    tablesLayout->addWidget(grdByMonth, 3);
    tablesLayout->addWidget(label(QStringLiteral("lblBySite"), QStringLiteral("By site:")));
    tablesLayout->addWidget(grdBySite, 2);
    auto *splitter = new QSplitter;
    splitter->addWidget(tables);
    splitter->addWidget(tabCharts);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdExportChart);
    buttons->addWidget(cmdYearReport);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildPeriodBar());
    layout->addWidget(lblStatus);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1200, 720);

    // These connections come before the first setPeriod, so the answer to the first request is not
    // missed.
    connect(m_job, &ProfitLossJob::computed, this, &ProfitLossWindow::computed);
    connect(m_job, &ProfitLossJob::failed, this, &ProfitLossWindow::failed);
    // exportChart is wrapped in trapped here; code that calls it directly gets no such wrapping.
    connect(cmdExportChart, &QPushButton::clicked, this, [this] { trapped([&] { exportChart(); }); });
    connect(cmdYearReport, &QPushButton::clicked, this, &ProfitLossWindow::yearReport);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // The window opens on the calendar year holding today, which also starts the first
    // computation.
    setPeriod(ProfitLossPeriod::containing(ProfitLossPeriod::Kind::Year, Clock::today()));
}

ProfitLossWindow::~ProfitLossWindow() = default;

QLayout *ProfitLossWindow::buildPeriodBar()
{
    cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
    cboPeriod->addItems({QStringLiteral("Month"), QStringLiteral("Quarter"), QStringLiteral("Year"),
                         QStringLiteral("Custom")});
    for (QDateEdit *date : {dtpFrom, dtpTo}) {
        date->setDisplayFormat(QStringLiteral("M/d/yyyy"));
        date->setCalendarPopup(true);
    }
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    connect(cboPeriod, &QComboBox::currentIndexChanged, this, &ProfitLossWindow::periodKindChosen);
    connect(dtpFrom, &QDateEdit::dateChanged, this, &ProfitLossWindow::datesChosen);
    connect(dtpTo, &QDateEdit::dateChanged, this, &ProfitLossWindow::datesChosen);

    auto *bar = new QHBoxLayout;
    bar->addWidget(label(QStringLiteral("lblPeriod"), QStringLiteral("Period:")));
    bar->addWidget(cboPeriod);
    bar->addWidget(label(QStringLiteral("lblFrom"), QStringLiteral("From:")));
    bar->addWidget(dtpFrom);
    bar->addWidget(label(QStringLiteral("lblTo"), QStringLiteral("To:")));
    bar->addWidget(dtpTo);
    bar->addStretch();
    return bar;
}

void ProfitLossWindow::setPeriod(const ProfitLossPeriod &period)
{
    m_period = period;
    showPeriodInControls();
    compute();
}

// A month, quarter or year: the one holding the first day shown.
void ProfitLossWindow::periodKindChosen()
{
    // The index becomes the Kind directly, so the combo's items must stay in the enum's order:
    // Month, Quarter, Year, Custom. Switching to Custom keeps the days already shown. Otherwise
    // the period comes from the From date; with Year 2026 on show, choosing Quarter gives Q1 2026,
    // since From shows 1/1/2026.
    const auto kind = ProfitLossPeriod::Kind(cboPeriod->currentIndex());
    setPeriod(kind == ProfitLossPeriod::Kind::Custom ? ProfitLossPeriod::custom(m_period.from, m_period.lastDay())
                                                     : ProfitLossPeriod::containing(kind, dtpFrom->date()));
}

void ProfitLossWindow::datesChosen()
{
    // Outside Custom only From counts. Picking 5/17/2026 while a month is shown gives May 2026,
    // and the controls are reset to 5/1/2026 and 5/31/2026.
    if (m_period.kind == ProfitLossPeriod::Kind::Custom)
        setPeriod(ProfitLossPeriod::custom(dtpFrom->date(), dtpTo->date()));
    else
        setPeriod(ProfitLossPeriod::containing(m_period.kind, dtpFrom->date()));
}

// The controls show the period without asking for it again.
void ProfitLossWindow::showPeriodInControls()
{
    // Without the blockers, setting these controls would fire periodKindChosen or datesChosen,
    // which would call setPeriod again and start a second computation.
    const QSignalBlocker blockKind(cboPeriod);
    const QSignalBlocker blockFrom(dtpFrom);
    const QSignalBlocker blockTo(dtpTo);
    cboPeriod->setCurrentIndex(int(m_period.kind));
    dtpFrom->setDate(m_period.from);
    dtpTo->setDate(m_period.lastDay());
    // Only a custom period's end is the user's to set.
    dtpTo->setEnabled(m_period.kind == ProfitLossPeriod::Kind::Custom);
}

// Clears what is on show and asks the worker for the period; the window
// goes on at once, saying so.
void ProfitLossWindow::compute()
{
    // With no figures and m_failed false, computing() reports true until an answer arrives.
    m_figures.reset();
    m_failed = false;
    // Each request gets a new number; computed and failed use it to drop the answers to earlier
    // periods.
    m_request = m_job->request(m_period.from, m_period.to);
    lblStatus->setText(QStringLiteral("Computing the figures for %1…").arg(m_period.name()));
    grdByMonth->setRowCount(0);
    grdBySite->setRowCount(0);
    m_charts.clear();
    // Export stays off until there are figures to draw.
    cmdExportChart->setEnabled(false);
}

void ProfitLossWindow::computed(int request, const ProfitLoss &figures)
{
    // An answer to a period that has since been replaced is dropped.
    if (request != m_request)
        return;
    m_figures = figures;
    StepTrap steps;
    // The budget is read from the window's database on every result, so a change to the setting
    // shows in the next computation's spending chart.
    steps.run([&] { m_monthlyBudget = MoneySettings::read(*AppContext::instance().database()).monthlyBudget; });
    showTables(figures);
    m_charts.show(figures, m_monthlyBudget);
    cmdExportChart->setEnabled(true);
    const QString currency = figures.homeCurrency.isEmpty() ? QStringLiteral("the home currency") : figures.homeCurrency;
    lblStatus->setText(QStringLiteral("%1: %2 sales, %3 purchases; %4 rows converted to %5.")
                           .arg(m_period.name(), QLocale().toString(figures.sales.sales),
                                QLocale().toString(figures.purchases.purchases),
                                QLocale().toString(figures.convertedRows), currency));
    Q_EMIT figuresShown();
    // steps.report() is called only after the tables, the charts, the status and figuresShown are
    // done.
    steps.report();
    // A pending year report waits for a Year period's figures. The flag is cleared before
    // printing, so it prints once.
    if (m_reportWanted && m_period.kind == ProfitLossPeriod::Kind::Year) {
        m_reportWanted = false;
        printYear(figures);
    }
}

void ProfitLossWindow::failed(int request, const RuntimeError &error)
{
    if (request != m_request)
        return;
    m_failed = true;
    // Clearing the request here keeps a later, successful computation from printing a report that
    // was asked for before the failure.
    m_reportWanted = false;
    lblStatus->setText(QStringLiteral("The figures for %1 could not be read.").arg(m_period.name()));
    reportError(error);
}

void ProfitLossWindow::showTables(const ProfitLoss &figures)
{
    QStringList monthHeadings{QStringLiteral("Month")};
    monthHeadings << saleHeadings(figures.homeCurrency) << withCurrency("Purchases", figures.homeCurrency)
                  << QStringLiteral("Bought");
    grdByMonth->setColumnCount(int(monthHeadings.size()));
    grdByMonth->setHorizontalHeaderLabels(monthHeadings);
    // One extra row holds the total, which comes from figures.sales and figures.purchases rather
    // than from summing the rows.
    grdByMonth->setRowCount(int(figures.byMonth.size()) + 1);
    int row = 0;
    const auto purchaseCells = [](const PurchaseFigures &p) {
        return QStringList{MoneyText::showCents(p.total), QLocale().toString(p.purchases)};
    };
    for (auto month = figures.byMonth.cbegin(); month != figures.byMonth.cend(); ++month)
        fillRow(grdByMonth, row++, monthName(month.key()),
                saleCells(month.value()) + purchaseCells(figures.purchasesByMonth.value(month.key())));
    fillRow(grdByMonth, row, QStringLiteral("Total"), saleCells(figures.sales) + purchaseCells(figures.purchases), true);

    QStringList siteHeadings{QStringLiteral("Site")};
    siteHeadings << saleHeadings(figures.homeCurrency);
    grdBySite->setColumnCount(int(siteHeadings.size()));
    grdBySite->setHorizontalHeaderLabels(siteHeadings);
    grdBySite->setRowCount(int(figures.bySite.size()) + 1);
    row = 0;
    for (auto site = figures.bySite.cbegin(); site != figures.bySite.cend(); ++site)
        fillRow(grdBySite, row++, site.key().isEmpty() ? QStringLiteral("(no site)") : site.key(),
                saleCells(site.value()));
    fillRow(grdBySite, row, QStringLiteral("Total"), saleCells(figures.sales), true);
}

void ProfitLossWindow::exportChart()
{
    auto *view = qobject_cast<QChartView *>(tabCharts->currentWidget());
    // Only a chart tab can be exported, and nothing is exported while figures are missing.
    if (!view || !m_figures)
        return;
    const QString path = Platform::instance().chooseSaveFile(
        suggestedChartFile(tabCharts->tabText(tabCharts->currentIndex()), m_period), this,
        {QStringLiteral("Export Chart"), QStringLiteral("PNG images (*.png)")});
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    if (!view->grab().save(path, "PNG"))
        raiseFileAccess(path, QStringLiteral("the picture could not be written there"));
}

void ProfitLossWindow::yearReport()
{
    // The year of the period's first day: Q2 2026 (4/1/2026 to 7/1/2026) gives 2026.
    const ProfitLossPeriod year = ProfitLossPeriod::containing(ProfitLossPeriod::Kind::Year, m_period.from);
    // Figures already on show for exactly that year are printed without computing again.
    if (m_figures && m_period == year) {
        printYear(*m_figures);
        return;
    }
    // The flag makes computed print once the figures arrive. When the period is already that year
    // and still computing, the running request is left as it is.
    m_reportWanted = true;
    if (m_period != year)
        setPeriod(year);
}

void ProfitLossWindow::printYear(const ProfitLoss &figures)
{
    // With no callback given to showModeless, nothing is written either.
    if (!m_openYearReport)
        return;
    // The table is written before the callback runs, because the report engine reads that table.
    trapped([&] {
        ProfitLossReportTable::write(*AppContext::instance().database(), figures);
        m_openYearReport();
    });
}

} // namespace gavelry
