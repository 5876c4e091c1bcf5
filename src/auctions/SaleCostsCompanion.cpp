#include "SaleCostsCompanion.h"
#include "AuctionRowId.h"
#include "core/db/Database.h"
#include "core/db/Transaction.h"
#include "core/errors/ErrorTrap.h"
#include "money/AuctionCurrency.h"
#include "money/SaleFees.h"

namespace gavelry {

namespace {

Money amountOf(const Value &value)
{
    return value.isNull() || value.isEmpty() ? Money() : value.toMoney();
}

QDate dateOf(const Value &value)
{
    return value.isNull() || value.isEmpty() ? QDate() : value.toWallClock().date;
}

} // namespace

SaleCostsCompanion::SaleCostsCompanion(RecordSource *source, std::function<void()> changed)
    : m_source(source)
    , m_changed(std::move(changed))
{
}

void SaleCostsCompanion::change(const SaleCosts &costs)
{
    m_costs = costs;
    m_changed();
}

bool SaleCostsCompanion::isPending() const
{
    return m_costs != m_stored || (paidSinceLoaded() && !m_costs.feesByHand);
}

void SaleCostsCompanion::save()
{
    const auto rs = m_source->recordset();
    const QString id = auctionRowId(rs.get());
    SaleCosts costs = m_costs;
    // Without an ID the sale's costs have nowhere to go; the costs window
    // is not opened for one.
    if (!id.isEmpty()) {
        if (paidSinceLoaded() && !costs.feesByHand)
            fillFeesByRule(costs);
        if (costs != m_stored) {
            const auto database = rs->database();
            Transaction transaction(database);
            SaleCosts::write(*database, id, costs);
            // Only a rate just entered is the latest: an older sale saved
            // again must not take its place.
            if (costs.currency != m_stored.currency)
                CurrencyRates::remember(*database, costs.currency);
            transaction.commit();
        }
    }
    m_stored = m_costs = costs;
    m_wasPaid = rowIsPaid();
    m_changed();
}

// Fees are filled with the row's price and shipping as saved; a site
// without a rule for the day leaves them as they are.
void SaleCostsCompanion::fillFeesByRule(SaleCosts &costs) const
{
    const auto rs = m_source->recordset();
    const auto field = [&](const char *column) { return rs->field(QString::fromLatin1(column)); };
    const auto fees = SaleFees::byRule(FeeRules::load(*rs->database()), field("Auctioneer").displayText(),
                                       dateOf(field("Close Date")), dateOf(field("Payment Received Date")),
                                       amountOf(field("Sold Price")), amountOf(field("Shipping Cost")));
    if (!fees)
        return;
    costs.siteFees = fees->site;
    costs.paymentFees = fees->payment;
}

void SaleCostsCompanion::load()
{
    m_stored = {};
    m_wasPaid = false;
    StepTrap steps;
    steps.run([&] {
        const auto rs = m_source->recordset();
        const QString id = auctionRowId(rs.get());
        if (!id.isEmpty())
            m_stored = SaleCosts::read(*rs->database(), id);
        m_wasPaid = rowIsPaid();
    });
    // Costs that cannot be read show as none, and are not written unless
    // the user enters them again.
    steps.drop();
    m_costs = m_stored;
    m_changed();
}

bool SaleCostsCompanion::rowIsPaid() const
{
    const auto rs = m_source->recordset();
    return rs && rs->absolutePosition() >= 0
           && !rs->field(QStringLiteral("Payment Received Date")).displayText().isEmpty();
}

} // namespace gavelry
