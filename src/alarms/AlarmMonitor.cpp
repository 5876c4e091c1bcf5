/*
 * Drives the auction warnings from a timer. Each tick reads the warnings firing now, hands the
 * unsent ones to AlarmDispatcher and shows each one in a modal SnipeWindow. m_running marks a tick
 * in progress. Ticks that arrive during its modal windows only feed the channels, and they note in
 * m_skipped why they were held back. The next tick that runs lists and stores the warnings missed
 * since m_lastTick when more than a minute has passed.
 */
#include "AlarmMonitor.h"
#include "AlarmDispatcher.h"
#include "AlarmMessage.h"
#include "LocalCloseDates.h"
#include "SnipeWindow.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/HoldStill.h"
#include "core/platform/Platform.h"
#include "core/platform/ServerClock.h"
#include "core/settings/AppContext.h"
#include "core/values/Auction.h"
#include "core/values/DateText.h"

#include <QScopeGuard>
#include <QWidget>

namespace gavelry {

namespace {

Database &database()
{
    return *AppContext::instance().database();
}

// The record of warnings is the alarm health window's, not the warnings'
// own: a file that cannot be written (write-protected, locked by another
// program) must not stop a warning or put up a message on every tick.
template <typename F>
void quietly(F &&write)
{
    // Only RuntimeError is swallowed; a loop of writes may stop part way, and the rows written
    // before that stay.
    try {
        write();
    } catch (const RuntimeError &) {
    }
}

QString sentKey(const QString &id, int warning, const QString &due)
{
    // Fields are joined by U+001F so they cannot run together; alreadySent and sendToChannels
    // build keys the same way, so stored keys and new keys compare equal.
    return id + u'\x1f' + QString::number(warning) + u'\x1f' + due;
}

QString gapReason(const AlarmGap &gap)
{
    // The text is stored in missedAlarms' [Cause]; NoTicks falls through to the final text.
    switch (gap.cause) {
    case AlarmGap::Cause::WarningOpen:
        return QStringLiteral("the warning for auction %1 was left open").arg(gap.warningId);
    case AlarmGap::Cause::MessageOpen:
        return QStringLiteral("an earlier window of the alarm check was left open");
    case AlarmGap::Cause::HeldStill:
        return QStringLiteral("a backup was being restored");
    case AlarmGap::Cause::NoTicks:
        break;
    }
    return QStringLiteral("the computer was asleep or its clock changed");
}

AlarmMessage messageFor(const ScheduledWarning &w)
{
    AlarmMessage m;
    m.auctionId = w.id;
    m.item = w.item;
    m.url = w.hyperLink;
    m.close = w.closeDate;
    m.minutes = w.minutes;
    m.warning = w.warning;
    m.due = w.due;
    return m;
}

struct WindowChoice
{
    bool show = true;
    bool repeatSound = false;
};

WindowChoice windowChoice()
{
    WindowChoice choice;
    const auto rs = database().openRecordSet(QStringLiteral("SELECT [AlarmWindow], [AlarmSoundRepeat] FROM userinfo"),
                                             RecordSetType::Snapshot);
    // Only the first userinfo row is read; with no row the window shows and the sound does not
    // repeat. A NULL [AlarmWindow] counts as shown, and a NULL [AlarmSoundRepeat] counts as off.
    if (rs->recordCount() > 0) {
        choice.show = rs->field(0).isNull() || rs->field(0).toBool();
        choice.repeatSound = !rs->field(1).isNull() && rs->field(1).toBool();
    }
    return choice;
}

} // namespace

AlarmMonitor::AlarmMonitor(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
    , m_dispatcher(new AlarmDispatcher(this))
{
    // A success is stored with the result "delivered", and a failure with its reason.
    connect(m_dispatcher, &AlarmDispatcher::channelDelivered, this,
            [this](const QString &key, const AlarmMessage &message) { noteOutcome(key, message, QStringLiteral("delivered")); });
    connect(m_dispatcher, &AlarmDispatcher::channelFailedFor, this,
            [this](const QString &key, const AlarmMessage &message, const QString &why) { noteOutcome(key, message, why); });
}

void AlarmMonitor::tick()
{
    // Long work has the connection (a restore): this tick is skipped like
    // one that finds the last still running.
    if (HoldStill::instance().active()) {
        noteSkippedTick();
        return;
    }
    const QDateTime now = ServerClock::instance().correctedNow();
    // Modal windows run their own event loop, so timer ticks reach here while an earlier tick is
    // still open.
    if (m_running) {
        // A warning or a message of an earlier tick is open. The window
        // waits; the other channels need not.
        quietly([&] { sendToChannels(AlarmSchedule::firing(database(), now)); });
        noteSkippedTick();
        return;
    }
    m_running = true;
    // Clears m_running on any exit, a throw included; it runs after ticked, so isRunning is still
    // true in that signal's handlers.
    const auto done = qScopeGuard([this] { m_running = false; });
    // The zone refresh comes first, so the gap check and firing read updated close dates; missed
    // warnings appear before current ones.
    followComputerZone();
    checkGap(now);
    trapped([&] {
        const QList<ScheduledWarning> firing = AlarmSchedule::firing(database(), now);
        if (firing.isEmpty())
            return;
        // The channels get every warning before the first modal window, so an open warning holds
        // none of them back.
        sendToChannels(firing);
        const WindowChoice choice = windowChoice();
        if (!choice.show)
            return;
        for (const ScheduledWarning &w : firing)
            warn(w, choice.repeatSound);
    });
    Q_EMIT ticked();
}

// The computer's time zone changed (a laptop moved): the zoned auctions'
// local close dates are worked out again, and the lists show them.
void AlarmMonitor::followComputerZone()
{
    bool moved = false;
    quietly([&] { moved = LocalCloseDates::refreshIfZoneChanged(database()); });
    if (moved)
        Q_EMIT closeDatesMoved();
}

void AlarmMonitor::noteSkippedTick()
{
    // Only the first skipped tick since the last tick that ran is kept; checkGap clears it.
    if (m_skipped)
        return;
    AlarmGap gap;
    // Not running means the HoldStill branch; m_warning is non-null only while a SnipeWindow
    // exists, so any other open window counts as a message.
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
    // Every tick that runs moves m_lastTick and clears m_skipped; skipped ticks leave m_lastTick
    // alone, so they widen the gap.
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
        // The list is stored before the modal window, so the record does not wait on the user.
        recordMissed(missed, gap, now);
        Platform::instance().beep();
        MissedAlarmsWindow window(missed, gap, m_owner);
        window.exec();
    });
}

QList<MissedAlarm> AlarmMonitor::missedAlarms(const QDateTime &lastTick, const QDateTime &now)
{
    // The tick at lastTick covered the moments of its following minute.
    QList<MissedAlarm> missed;
    QSet<QString> listed;
    // dueBetween returns the warnings in due order, and the stable sort keeps that order within
    // one auction, so the row kept per ID is its earliest due. Warnings at 10 and 5 minutes both
    // in the gap give one row, for the 10-minute one.
    QList<ScheduledWarning> due = AlarmSchedule::dueBetween(database(), lastTick.addSecs(60), now);
    std::stable_sort(due.begin(), due.end(), [](const ScheduledWarning &a, const ScheduledWarning &b) {
        return a.closeMoment < b.closeMoment;
    });
    const QDateTime nowUtc = now.toUTC();
    for (const ScheduledWarning &w : due) {
        if (listed.contains(w.id))
            continue;
        listed.insert(w.id);
        // The fourth value says whether the auction had closed by now; due goes to local time.
        missed.append({w.id, w.item, w.closeDate, w.closeMoment <= nowUtc, w.hyperLink, w.due.toLocalTime()});
    }
    return missed;
}

void AlarmMonitor::recordMissed(const QList<MissedAlarm> &missed, const AlarmGap &gap, const QDateTime &now)
{
    quietly([&] {
        for (const MissedAlarm &alarm : missed) {
            database().execute(
                QStringLiteral("INSERT INTO missedAlarms ([Noticed], [ID], [Item], [Due], [Cause]) "
                               "VALUES (:noticed, :id, :item, :due, :cause)"),
                {{QStringLiteral("noticed"), Value(DateText::stored(now))},
                 {QStringLiteral("id"), Value(alarm.id)},
                 {QStringLiteral("item"), Value(alarm.item)},
                 {QStringLiteral("due"), Value(DateText::stored(alarm.due))},
                 {QStringLiteral("cause"), Value(gapReason(gap))}});
        }
    });
}

bool AlarmMonitor::alreadySent(const QString &key)
{
    // The flag is set before the read, so a failed read is not retried and m_sent then holds only
    // this run's sends.
    if (!m_sentLoaded) {
        m_sentLoaded = true;
        quietly([&] {
            // Older deliveries cannot fire again: a warning fires only in
            // the minute before its own due moment is a minute old.
            database().execute(QStringLiteral("DELETE FROM alarmDeliveries WHERE [Delivered] < :old"),
                               {{QStringLiteral("old"), Value(DateText::stored(ServerClock::instance().correctedNow().addDays(-30)))}});
            const auto rs = database().openRecordSet(
                QStringLiteral("SELECT [ID], [Warning], [Due] FROM alarmDeliveries WHERE [Channel] = 'sent'"),
                RecordSetType::Snapshot);
            for (const auto &row : rs->getRows())
                m_sent.insert(sentKey(row.at(0).displayText(), int(row.at(1).toInt64()), row.at(2).displayText()));
        });
    }
    return m_sent.contains(key);
}

void AlarmMonitor::sendToChannels(const QList<ScheduledWarning> &warnings)
{
    // With no channel on, nothing is marked sent, so a channel switched on later in the minute
    // still gets the warning.
    if (warnings.isEmpty() || !m_dispatcher->anyChannelOn())
        return;
    for (const ScheduledWarning &w : warnings) {
        const QString due = deliveryKey(w.due);
        const QString key = sentKey(w.id, w.warning, due);
        if (alreadySent(key))
            continue;
        // The key is marked in memory before the write, so a failing write still stops a repeat in
        // this run, though not after a restart.
        m_sent.insert(key);
        quietly([&] {
            database().execute(QStringLiteral("INSERT INTO alarmDeliveries ([ID], [Warning], [Due], [Channel], "
                                              "[Delivered], [Result]) VALUES (:id, :warning, :due, 'sent', :at, '')"),
                               {{QStringLiteral("id"), Value(w.id)},
                                {QStringLiteral("warning"), Value(qint64(w.warning))},
                                {QStringLiteral("due"), Value(due)},
                                {QStringLiteral("at"), Value(DateText::stored(ServerClock::instance().correctedNow()))}});
        });
        m_dispatcher->dispatch(messageFor(w));
    }
}

void AlarmMonitor::noteOutcome(const QString &channelKey, const AlarmMessage &message, const QString &result)
{
    if (message.test)
        return;
    quietly([&] {
        // The due text comes from deliveryKey, as in sendToChannels, so channel rows match their
        // 'sent' row.
        database().execute(QStringLiteral("INSERT INTO alarmDeliveries ([ID], [Warning], [Due], [Channel], "
                                          "[Delivered], [Result]) VALUES (:id, :warning, :due, :channel, :at, :result)"),
                           {{QStringLiteral("id"), Value(message.auctionId)},
                            {QStringLiteral("warning"), Value(qint64(message.warning))},
                            {QStringLiteral("due"), Value(deliveryKey(message.due))},
                            {QStringLiteral("channel"), Value(channelKey)},
                            {QStringLiteral("at"), Value(DateText::stored(ServerClock::instance().correctedNow()))},
                            {QStringLiteral("result"), Value(result)}});
    });
}

void AlarmMonitor::warn(const ScheduledWarning &warning, bool repeatSound)
{
    for (int i = 0; i < 4; ++i)
        Platform::instance().beep();
    quietly([&] {
        // INSERT OR IGNORE makes sure the 'window' row exists, so the UPDATE has a row to stamp.
        database().execute(QStringLiteral("INSERT OR IGNORE INTO alarmChannels ([Channel]) VALUES ('window')"));
        database().execute(QStringLiteral("UPDATE alarmChannels SET [Last Delivery] = :at WHERE [Channel] = 'window'"),
                           {{QStringLiteral("at"), Value(DateText::stored(ServerClock::instance().correctedNow()))}});
    });
    const auto auction = loadAuction(warning.id, QStringLiteral("buying"));
    // minutes is 1 to 60 from AlarmSchedule, so the qint16 cast keeps it.
    SnipeWindow window(auction, qint16(warning.minutes), m_owner);
    window.setRepeatSound(repeatSound);
    // m_warning is a QPointer to this stack window and turns null when the window is destroyed on
    // return, so noteSkippedTick reports WarningOpen only while the window exists.
    m_warning = &window;
    window.exec();
}

} // namespace gavelry
