/*
 * On each tick, reads the stored query AuctionsEnding. For every row whose time left equals its
 * Alarm, it beeps and shows a SnipeWindow modally, then goes on to the next row.
 */
#include "AlarmMonitor.h"
#include "SnipeWindow.h"
#include "core/AppContext.h"
#include "core/Auction.h"
#include "core/ErrorTrap.h"
#include "core/Platform.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

#include <QScopeGuard>
#include <QWidget>

namespace gavelry {

AlarmMonitor::AlarmMonitor(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

void AlarmMonitor::tick()
{
    if (m_running)
        return;
    m_running = true;
    // The guard clears the flag however the tick ends, including through an error that trapped
    // reports, so the next tick can run.
    const auto done = qScopeGuard([this] { m_running = false; });
    trapped([&] {
        const auto rs = AppContext::instance().database()->openStoredQuery(QStringLiteral("AuctionsEnding"));
        if (rs->recordCount() == 0)
            return;
        rs->moveFirst();
        while (!rs->eof()) {
            const QString id = rs->field(QStringLiteral("ID")).toText();
            const Value timeLeft = rs->field(QStringLiteral("timeleft"));
            const qint16 alarm = rs->field(QStringLiteral("Alarm")).toInt16();
            // A null or empty time left never fires. Otherwise the match is exact: timeleft 15
            // with Alarm 15 fires, but 14.5 does not.
            const bool fires = !timeLeft.isNull() && !timeLeft.isEmpty() && timeLeft.toDouble() == double(alarm);
            if (fires)
                warn(id, alarm);
            rs->moveNext();
        }
    });
}

void AlarmMonitor::warn(const QString &id, qint16 minutes)
{
    for (int i = 0; i < 4; ++i)
        Platform::instance().beep();
    const auto auction = loadAuction(id, QStringLiteral("buying"));
    SnipeWindow window(auction, minutes, m_owner);
    // The QPointer goes back to null when this stack window is destroyed at the end of the call.
    m_warning = &window;
    window.exec();
}

} // namespace gavelry
