/*
 * Draws the Profit and Loss window's three charts from one ProfitLoss result. The chart views are
 * made once in the constructor and kept for every period. Each show method first empties its chart
 * of series and axes, then builds fresh bar sets, pie slices or a budget line. The two monthly
 * charts share addAxes, which puts month names along the bottom and an amount axis up the side.
 * clear empties all three charts.
 */
#include "ProfitLossCharts.h"
#include "MoneyText.h"
#include "ProfitLoss.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>

namespace gavelry {

namespace {

QChartView *chartView(const QString &name, QWidget *parent)
{
    // The view is parented to the given widget, which owns it.
    auto *view = new QChartView(parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 240);
    view->chart()->legend()->setAlignment(Qt::AlignBottom);
    return view;
}

// removeAllSeries deletes the series, but removeAxis only detaches an axis, so each axis is
// deleted here; without that, every redraw would leave the old axes behind.
void empty(QChart *chart)
{
    chart->removeAllSeries();
    const auto axes = chart->axes();
    for (QAbstractAxis *axis : axes) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QString inCurrency(const QString &title, const QString &currency)
{
    return currency.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, currency);
}

QStringList monthNames(const ProfitLoss &figures)
{
    QStringList names;
    const QLocale locale;
    // A two-digit year is added to each name only when the period runs past twelve months or spans
    // two calendar years; a year ending in 7 shows as "07".
    const bool years = figures.byMonth.size() > 12
                       || (!figures.byMonth.isEmpty() && figures.byMonth.firstKey().year() != figures.byMonth.lastKey().year());
    for (auto it = figures.byMonth.keyBegin(); it != figures.byMonth.keyEnd(); ++it)
        names << locale.monthName(it->month(), QLocale::ShortFormat)
                     + (years ? u' ' + QString::number(it->year() % 100).rightJustified(2, u'0') : QString());
    return names;
}

// Month categories along the bottom, amounts up the side from nought (or
// below it, for a month that lost money) to the largest value shown.
void addAxes(QChart *chart, const ProfitLoss &figures, double low, double high,
             const QList<QAbstractSeries *> &series)
{
    auto *months = new QBarCategoryAxis;
    months->append(monthNames(figures));
    // A year's names side by side would be cut to "M..." in a window of
    // ordinary width; standing up they all fit.
    if (months->count() > 6)
        months->setLabelsAngle(-90);
    chart->addAxis(months, Qt::AlignBottom);
    auto *amounts = new QValueAxis;
    // The range always includes 0 to 1, so a period with nothing in it still gets a usable axis;
    // it goes below nought only when low does. applyNiceNumbers then widens the range to round
    // tick values.
    amounts->setRange(qMin(0.0, low), qMax(high, 1.0));
    amounts->applyNiceNumbers();
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(amounts, Qt::AlignLeft);
    // Each series is attached to both axes after they have been added to the chart.
    for (QAbstractSeries *s : series) {
        s->attachAxis(months);
        s->attachAxis(amounts);
    }
}

} // namespace

ProfitLossCharts::ProfitLossCharts(QWidget *parent)
    : m_netByMonth(chartView(QStringLiteral("chtNetByMonth"), parent))
    , m_feesBySite(chartView(QStringLiteral("chtFeesBySite"), parent))
    , m_spending(chartView(QStringLiteral("chtSpending"), parent))
{
    // This chart's legend goes on the right, where its long site-and-amount labels have room.
    m_feesBySite->chart()->legend()->setAlignment(Qt::AlignRight);
}

void ProfitLossCharts::show(const ProfitLoss &figures, std::optional<Money> monthlyBudget)
{
    showNetByMonth(figures);
    showFeesBySite(figures);
    showSpending(figures, monthlyBudget);
}

void ProfitLossCharts::clear()
{
    for (QChartView *view : {m_netByMonth, m_feesBySite, m_spending})
        empty(view->chart());
}

void ProfitLossCharts::showNetByMonth(const ProfitLoss &figures)
{
    QChart *chart = m_netByMonth->chart();
    empty(chart);
    chart->setTitle(inCurrency(QStringLiteral("Net profit by month"), figures.homeCurrency));
    auto *income = new QBarSet(QStringLiteral("Income"));
    auto *costs = new QBarSet(QStringLiteral("Costs"));
    auto *net = new QBarSet(QStringLiteral("Net"));
    double low = 0;
    double high = 0;
    // byMonth holds every month of the period in date order, so each bar set gets one value per
    // category, in the same order as monthNames.
    for (const SaleFigures &month : figures.byMonth) {
        const Money in = month.revenue + month.shipping;
        const Money out = month.fees + month.postage + month.costOfGoods;
        *income << in.toDouble();
        *costs << out.toDouble();
        *net << month.net().toDouble();
        // The axis floor follows only the net bars; the ceiling follows the income and cost bars.
        low = qMin(low, month.net().toDouble());
        high = std::max({high, in.toDouble(), out.toDouble()});
    }
    auto *series = new QBarSeries;
    series->append({income, costs, net});
    chart->addSeries(series);
    addAxes(chart, figures, low, high, {series});
}

void ProfitLossCharts::showFeesBySite(const ProfitLoss &figures)
{
    QChart *chart = m_feesBySite->chart();
    empty(chart);
    auto *series = new QPieSeries;
    QStringList legend;
    for (auto site = figures.bySite.cbegin(); site != figures.bySite.cend(); ++site) {
        // A site with nought or negative fees gets no slice.
        if (site.value().fees <= Money())
            continue;
        const QString name = site.key().isEmpty() ? QStringLiteral("(no site)") : site.key();
        // The legend texts are collected in slice order, so the marker at index i later receives
        // site i's text.
        legend << QStringLiteral("%1: %2").arg(name, MoneyText::showCents(site.value().fees));
        series->append(name, site.value().fees.toDouble());
    }
    // Beside a slice there is room for its share, not for a site's name
    // and amount: those the legend says in full.
    for (QPieSlice *slice : series->slices()) {
        // percentage() is a fraction, so 0.234 is shown as "23 %".
        slice->setLabel(QStringLiteral("%1 %").arg(QLocale().toString(slice->percentage() * 100, 'f', 0)));
        // Slice labels are shown only when there are eight slices or fewer.
        slice->setLabelVisible(series->count() <= 8);
    }
    chart->addSeries(series);
    // The legend creates a series' markers only once the series is on the chart, so this must
    // follow addSeries.
    const auto markers = chart->legend()->markers(series);
    for (qsizetype i = 0; i < markers.size() && i < legend.size(); ++i)
        markers[i]->setLabel(legend[i]);
    // When no site had fees, the series has no slices and the title says so.
    chart->setTitle(inCurrency(series->count() ? QStringLiteral("Fees by site")
                                               : QStringLiteral("Fees by site: none in this period"),
                               figures.homeCurrency));
}

void ProfitLossCharts::showSpending(const ProfitLoss &figures, std::optional<Money> monthlyBudget)
{
    QChart *chart = m_spending->chart();
    empty(chart);
    chart->setTitle(inCurrency(monthlyBudget ? QStringLiteral("Spending by month against the budget")
                                             : QStringLiteral("Spending by month (no monthly budget set)"),
                               figures.homeCurrency));
    auto *spent = new QBarSet(QStringLiteral("Purchases"));
    // The ceiling starts at the budget so the budget line stays inside the axis even in a month of
    // low spending.
    double high = monthlyBudget ? monthlyBudget->toDouble() : 0;
    for (const PurchaseFigures &month : figures.purchasesByMonth) {
        *spent << month.total.toDouble();
        high = qMax(high, month.total.toDouble());
    }
    auto *bars = new QBarSeries;
    bars->append(spent);
    chart->addSeries(bars);
    QList<QAbstractSeries *> series{bars};
    if (monthlyBudget) {
        // The line runs across every month's bar: category i sits at x = i.
        auto *budget = new QLineSeries;
        budget->setName(QStringLiteral("Budget %1").arg(MoneyText::showCents(*monthlyBudget)));
        const int months = int(figures.purchasesByMonth.size());
        // With n months, running the line from -0.5 to n - 0.5 spans the full width of the first
        // and last bars.
        budget->append(-0.5, monthlyBudget->toDouble());
        budget->append(months - 0.5, monthlyBudget->toDouble());
        chart->addSeries(budget);
        series << budget;
    }
    // The floor is given as nought, so the spending axis starts at zero.
    addAxes(chart, figures, 0, high, series);
}

} // namespace gavelry
