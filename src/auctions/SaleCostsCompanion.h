#pragma once

#include "core/db/RecordSource.h"
#include "money/SaleCosts.h"

#include <functional>

namespace gavelry {

// The costs of the sale shown, kept with its row in sellingCosts: what the
// costs window took is saved when the row is. A sale saved as paid for the
// first time gets its fees from its site's rule, unless they were typed by
// hand.
class SaleCostsCompanion : public RowCompanion
{
public:
    // `changed` is called whenever the costs it holds change.
    SaleCostsCompanion(RecordSource *source, std::function<void()> changed);

    const SaleCosts &costs() const { return m_costs; }
    // What the costs window took; saved with the row.
    void change(const SaleCosts &costs);

    bool isPending() const override;
    void save() override;
    void load() override;

private:
    // The row as saved carries a payment date.
    bool rowIsPaid() const;
    bool paidSinceLoaded() const { return !m_wasPaid && rowIsPaid(); }
    void fillFeesByRule(SaleCosts &costs) const;

    RecordSource *m_source;
    std::function<void()> m_changed;
    SaleCosts m_stored;
    SaleCosts m_costs;
    bool m_wasPaid = false;
};

} // namespace gavelry
