#pragma once

#include "ProfitLoss.h"
#include "ProfitLossCharts.h"
#include "ProfitLossPeriod.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace gavelry {

class ProfitLossJob;
struct RuntimeError;

// frmProfitLoss: Reports > "Profit and Loss...". What the sales of a month,
// quarter, year or any stretch of days earned and what the buying cost, in
// the home currency: totals by month (with the purchases beside them) and
// by site, and charts of the net by month, the fees by site and the
// spending against the monthly budget. The figures are worked out on a
// thread of their own: the window paints at once, says it is computing,
// and stays usable; a newer period replaces the one being computed, and
// closing the window meanwhile is safe. "Year Report..." prints the year's
// lines through the report engine. One such window, modeless.
class ProfitLossWindow : public QDialog
{
    Q_OBJECT
public:
    // `openYearReport` runs the report engine on the lines the window has
    // just written (ProfitLossReportTable); none: the button does nothing.
    static ProfitLossWindow *showModeless(QWidget *owner, std::function<void()> openYearReport = {});
    static ProfitLossWindow *openInstance();
    ~ProfitLossWindow() override;

    QComboBox *cboPeriod;
    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QLabel *lblStatus;
    QTableWidget *grdByMonth;
    QTableWidget *grdBySite;
    QTabWidget *tabCharts;
    QPushButton *cmdExportChart;
    QPushButton *cmdYearReport;

    const ProfitLossPeriod &period() const { return m_period; }
    void setPeriod(const ProfitLossPeriod &period);
    // The figures on show; none while the period is being computed.
    const std::optional<ProfitLoss> &figures() const { return m_figures; }
    bool computing() const { return !m_figures && !m_failed; }
    ProfitLossJob *job() const { return m_job; }
    const ProfitLossCharts &charts() const { return m_charts; }

    // Asks for a PNG file and writes the chart on show there.
    void exportChart();
    // Prints the year of the period's first day: at once when those
    // figures are on show, else once they are.
    void yearReport();

Q_SIGNALS:
    // The figures of the period are in the tables and the charts.
    void figuresShown();

private:
    ProfitLossWindow(QWidget *owner, const QString &password, std::function<void()> openYearReport);
    QLayout *buildPeriodBar();
    void periodKindChosen();
    void datesChosen();
    void showPeriodInControls();
    void compute();
    void computed(int request, const ProfitLoss &figures);
    void failed(int request, const RuntimeError &error);
    void showTables(const ProfitLoss &figures);
    void printYear(const ProfitLoss &figures);

    ProfitLossJob *m_job;
    ProfitLossCharts m_charts;
    std::function<void()> m_openYearReport;
    ProfitLossPeriod m_period;
    std::optional<ProfitLoss> m_figures;
    std::optional<Money> m_monthlyBudget;
    int m_request = 0;
    bool m_failed = false;
    bool m_reportWanted = false;
};

} // namespace gavelry
