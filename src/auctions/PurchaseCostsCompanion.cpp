#include "PurchaseCostsCompanion.h"
#include "AuctionRowId.h"
#include "core/db/Database.h"
#include "core/db/Transaction.h"
#include "core/errors/ErrorTrap.h"

namespace gavelry {

PurchaseCostsCompanion::PurchaseCostsCompanion(RecordSource *source)
    : m_source(source)
{
}

void PurchaseCostsCompanion::save()
{
    const auto rs = m_source->recordset();
    const QString id = auctionRowId(rs.get());
    // Without an ID the purchase's costs have nowhere to go; the costs
    // window is not opened for one.
    if (!id.isEmpty()) {
        const auto database = rs->database();
        Transaction transaction(database);
        PurchaseCosts::write(*database, id, m_costs);
        // Only a rate just entered is the latest: an older purchase saved
        // again must not take its place.
        if (m_costs.currency != m_stored.currency)
            CurrencyRates::remember(*database, m_costs.currency);
        transaction.commit();
    }
    m_stored = m_costs;
}

void PurchaseCostsCompanion::load()
{
    m_stored = {};
    StepTrap steps;
    steps.run([&] {
        const auto rs = m_source->recordset();
        const QString id = auctionRowId(rs.get());
        if (!id.isEmpty())
            m_stored = PurchaseCosts::read(*rs->database(), id);
    });
    // Costs that cannot be read show as none, and are not written unless
    // the user enters them again.
    steps.drop();
    m_costs = m_stored;
}

} // namespace gavelry
