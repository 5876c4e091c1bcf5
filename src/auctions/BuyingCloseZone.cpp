#include "BuyingCloseZone.h"
#include "AuctionRowId.h"
#include "core/errors/ErrorTrap.h"

#include <QLabel>
#include <QLocale>

namespace gavelry {

BuyingCloseZone::BuyingCloseZone(RecordSource *source, QLabel *siteTime)
    : m_source(source)
    , m_siteTime(siteTime)
{
}

void BuyingCloseZone::choose(const CloseZones::Entered &entered)
{
    m_entered = entered;
    show();
}

void BuyingCloseZone::save()
{
    const QString id = currentId();
    // Without an ID the auction has no alarms, and its zone nowhere to go.
    if (!id.isEmpty())
        CloseZones::write(*m_source->recordset()->database(), id, m_entered);
    m_stored = m_entered;
}

void BuyingCloseZone::load()
{
    m_stored = {};
    StepTrap steps;
    steps.run([&] {
        const QString id = currentId();
        if (!id.isEmpty())
            m_stored = CloseZones::read(*m_source->recordset()->database(), id);
    });
    // A zone that cannot be read shows the row as local time, and is not
    // written unless the user picks a zone again.
    steps.drop();
    m_entered = m_stored;
    show();
}

QString BuyingCloseZone::currentId() const
{
    return auctionRowId(m_source->recordset().get());
}

void BuyingCloseZone::show()
{
    if (!m_entered.isZoned()) {
        m_siteTime->clear();
        return;
    }
    // Formatted as a UTC date-time: the site's wall time may be one the
    // computer's own clocks skip, which a local one could not show.
    const QDateTime siteWall(m_entered.siteWall.date, m_entered.siteWall.time, Qt::UTC);
    m_siteTime->setText(QStringLiteral("Site time: %1 (%2)")
                            .arg(QLocale::c().toString(siteWall, QStringLiteral("M/d/yyyy h:mm AP")), m_entered.zone));
}

} // namespace gavelry
