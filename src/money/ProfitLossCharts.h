#pragma once

#include "core/values/Money.h"

#include <optional>

class QChartView;
class QWidget;

namespace gavelry {

struct ProfitLoss;

// The Profit and Loss window's three charts, redrawn from each period's
// figures:
//   chtNetByMonth  per month, the income (price and shipping charged), the
//                  costs (fees, postage and packing, cost of goods) and the
//                  net, as bars side by side
//   chtFeesBySite  the fees of the period, split by site
//   chtSpending    the purchases of each month as bars against the monthly
//                  budget as a line (no line while no budget is set)
// The amounts are drawn as floating point; every figure they come from was
// summed exactly.
class ProfitLossCharts
{
public:
    explicit ProfitLossCharts(QWidget *parent);

    QChartView *netByMonth() const { return m_netByMonth; }
    QChartView *feesBySite() const { return m_feesBySite; }
    QChartView *spending() const { return m_spending; }

    void show(const ProfitLoss &figures, std::optional<Money> monthlyBudget);
    // Empty charts (while a period is being computed).
    void clear();

private:
    void showNetByMonth(const ProfitLoss &figures);
    void showFeesBySite(const ProfitLoss &figures);
    void showSpending(const ProfitLoss &figures, std::optional<Money> monthlyBudget);

    QChartView *m_netByMonth;
    QChartView *m_feesBySite;
    QChartView *m_spending;
};

} // namespace gavelry
