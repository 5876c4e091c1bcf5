#pragma once

#include "core/db/RecordSource.h"
#include "money/PurchaseCosts.h"

namespace gavelry {

// The costs of the purchase shown beyond bid and shipping, kept with its
// row in buyingCosts: what the costs window took is saved when the row is.
class PurchaseCostsCompanion : public RowCompanion
{
public:
    explicit PurchaseCostsCompanion(RecordSource *source);

    const PurchaseCosts &costs() const { return m_costs; }
    // What the costs window took; saved with the row.
    void change(const PurchaseCosts &costs) { m_costs = costs; }

    bool isPending() const override { return m_costs != m_stored; }
    void save() override;
    void load() override;

private:
    RecordSource *m_source;
    PurchaseCosts m_stored;
    PurchaseCosts m_costs;
};

} // namespace gavelry
