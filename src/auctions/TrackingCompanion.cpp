#include "TrackingCompanion.h"
#include "AuctionRowId.h"
#include "SaleTracking.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"

#include <QLineEdit>

namespace gavelry {

TrackingCompanion::TrackingCompanion(RecordSource *source, QLineEdit *box)
    : m_source(source)
    , m_box(box)
{
}

bool TrackingCompanion::isPending() const
{
    return m_box && m_box->text() != m_stored;
}

void TrackingCompanion::save()
{
    const auto rs = m_source->recordset();
    const QString id = auctionRowId(rs.get());
    const QString number = m_box->text();
    // Without an ID the number has nowhere to go, as the sale's costs.
    if (!id.isEmpty())
        SaleTracking::write(*rs->database(), id, number);
    m_stored = number;
}

void TrackingCompanion::load()
{
    m_stored.clear();
    StepTrap steps;
    steps.run([&] {
        const auto rs = m_source->recordset();
        const QString id = auctionRowId(rs.get());
        if (!id.isEmpty())
            m_stored = SaleTracking::read(*rs->database(), id);
    });
    // A number that cannot be read shows as none, and is not written
    // unless the user types one.
    steps.drop();
    if (m_box)
        m_box->setText(m_stored);
}

} // namespace gavelry
