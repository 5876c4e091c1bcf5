#include "AlarmMonitor.h"
#include "SnipeWindow.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"
#include "core/values/Auction.h"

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
    // Long work has the connection (a restore): this tick is skipped like
    // one that finds the last still running.
    if (m_running || HoldStill::instance().active()) {
        noteSkippedTick();
        return;
    }
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    checkGap(Clock::now());
    trapped([&] {
        const auto rs = AppContext::instance().database()->openStoredQuery(QStringLiteral("AuctionsEnding"));
        if (rs->recordCount() == 0)
            return;
        rs->moveFirst();
        while (!rs->eof()) {
            const QString id = rs->field(QStringLiteral("ID")).toText();
            const Value timeLeft = rs->field(QStringLiteral("timeleft"));
            const qint16 alarm = rs->field(QStringLiteral("Alarm")).toInt16();
            const bool fires = !timeLeft.isNull() && !timeLeft.isEmpty() && timeLeft.toDouble() == double(alarm);
            if (fires)
                warn(id, alarm);
            rs->moveNext();
        }
    });
}

void AlarmMonitor::noteSkippedTick()
{
    if (m_skipped)
        return;
    AlarmGap gap;
    if (!m_running)
        gap.cause = AlarmGap::Cause::HeldStill;
    else if (m_warning)
        gap = {AlarmGap::Cause::WarningOpen, m_warning->theAuction()->ID.displayText()};
    else
        gap.cause = AlarmGap::Cause::MessageOpen;
    m_skipped = gap;
}

void AlarmMonitor::checkGap(const QDateTime &now)
{
    const std::optional<QDateTime> last = std::exchange(m_lastTick, now);
    // Without skipped ticks, a gap means that no tick came at all.
    const AlarmGap gap = std::exchange(m_skipped, std::nullopt).value_or(AlarmGap{});
    // The timer ticks every ten seconds; a minute without one is a gap.
    if (!last || last->secsTo(now) <= 60)
        return;
    trapped([&] {
        const QList<MissedAlarm> missed = missedAlarms(*last, now);
        if (missed.isEmpty())
            return;
        Platform::instance().beep();
        MissedAlarmsWindow window(missed, gap, m_owner);
        window.exec();
    });
}

QList<MissedAlarm> AlarmMonitor::missedAlarms(const QDateTime &lastTick, const QDateTime &now)
{
    const auto stored = [](const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    // The tick at lastTick covered the moments of its following minute.
    const QString from = stored(lastTick.addSecs(60));
    const auto rs = AppContext::instance().database()->openRecordSet(
        QStringLiteral("SELECT [ID], [Item], [Close Date], [HyperLink] FROM buying "
                       "WHERE [Alarm Enabled] = 1 AND [Alarm] IS NOT NULL AND [Close Date] >= :from "
                       "AND datetime([Close Date], '-' || [Alarm] || ' minutes') >= :from "
                       "AND datetime([Close Date], '-' || [Alarm] || ' minutes') < :now "
                       "ORDER BY [Close Date], [ID]"),
        RecordSetType::Snapshot,
        {{QStringLiteral("from"), Value(from)}, {QStringLiteral("now"), Value(stored(now))}});
    QList<MissedAlarm> missed;
    for (const auto &row : rs->getRows()) {
        const QDateTime close = row.at(2).toDateTime();
        missed.append({row.at(0).displayText(), row.at(1).displayText(), close, close <= now, row.at(3).displayText()});
    }
    return missed;
}

void AlarmMonitor::warn(const QString &id, qint16 minutes)
{
    for (int i = 0; i < 4; ++i)
        Platform::instance().beep();
    const auto auction = loadAuction(id, QStringLiteral("buying"));
    SnipeWindow window(auction, minutes, m_owner);
    m_warning = &window;
    window.exec();
}

} // namespace gavelry
