/*
 * Owns the notification, push and mail channels and sends each warning to those switched on in
 * userinfo. It then turns their later outcomes into signals and rows in alarmChannels. Outcomes
 * arrive through the lambdas that watch() connects, which pass the sending channel on to
 * onDelivered or onFailed. Each outcome becomes a queued write in m_pending. The write runs at
 * once, unless HoldStill is active; then HoldStill's released signal runs the queue. m_told keeps
 * the failure text last announced for each channel, so identical failures in a row are told only
 * once.
 */
#include "AlarmDispatcher.h"
#include "MailChannel.h"
#include "NotificationChannel.h"
#include "PushChannel.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/settings/AppContext.h"

#include <utility>

namespace gavelry {

namespace {

// The userinfo column that switches each channel on.
QString switchColumn(const QString &channelKey)
{
    // Any key other than notification and push maps to AlarmMail.
    if (channelKey == QLatin1String("notification"))
        return QStringLiteral("AlarmNotify");
    if (channelKey == QLatin1String("push"))
        return QStringLiteral("AlarmPush");
    return QStringLiteral("AlarmMail");
}

} // namespace

AlarmDispatcher::AlarmDispatcher(QObject *parent)
    : QObject(parent)
{
    // The order of this list fixes the order of channels() and of channelsOn().
    for (AlarmChannel *channel :
         {static_cast<AlarmChannel *>(new NotificationChannel(this)), static_cast<AlarmChannel *>(new PushChannel(this)),
          static_cast<AlarmChannel *>(new MailChannel(this))})
        watch(channel);
    connect(&HoldStill::instance(), &HoldStill::released, this, &AlarmDispatcher::writePending);
}

void AlarmDispatcher::watch(AlarmChannel *channel)
{
    m_channels.append(channel);
    connect(channel, &AlarmChannel::delivered, this,
            [this, channel](const AlarmMessage &message) { onDelivered(channel, message); });
    connect(channel, &AlarmChannel::failed, this,
            [this, channel](const AlarmMessage &message, const QString &why) { onFailed(channel, message, why); });
}

AlarmChannel *AlarmDispatcher::channel(const QString &channelKey) const
{
    for (AlarmChannel *channel : m_channels) {
        if (channel->key() == channelKey)
            return channel;
    }
    return nullptr;
}

QStringList AlarmDispatcher::channelsOn() const
{
    const auto rs = AppContext::instance().database()->openRecordSet(
        QStringLiteral("SELECT AlarmNotify, AlarmPush, AlarmMail FROM userinfo"), RecordSetType::Snapshot);
    QStringList on;
    for (AlarmChannel *channel : m_channels) {
        // Each channel's flag is looked up in the column its key maps to; a null flag counts as
        // off.
        const Value flag = rs->field(switchColumn(channel->key()));
        if (!flag.isNull() && flag.toBool())
            on.append(channel->key());
    }
    return on;
}

bool AlarmDispatcher::anyChannelOn() const
{
    return !channelsOn().isEmpty();
}

// channelsOn returns only keys of channels in m_channels, so channel(key) below is never null.
void AlarmDispatcher::dispatch(const AlarmMessage &message)
{
    // Every send returns at once; the outcomes come later, each on its own.
    for (const QString &key : channelsOn())
        channel(key)->send(message);
}

void AlarmDispatcher::sendTest(const QString &channelKey)
{
    // An unknown key sends nothing, so no testFinished follows.
    if (AlarmChannel *target = channel(channelKey))
        target->send(AlarmMessage::testMessage());
}

void AlarmDispatcher::onDelivered(AlarmChannel *channel, const AlarmMessage &message)
{
    const QString key = channel->key();
    // Any delivery, a test's included, clears the told failure, so the channel's next failure is
    // told again even when its text is the same.
    m_told.remove(key);
    if (message.test) {
        record(key, Outcome::Test, QStringLiteral("Delivered"));
        Q_EMIT testFinished(key, true, QString());
        return;
    }
    record(key, Outcome::Delivery, QString());
    Q_EMIT channelDelivered(key, message);
}

void AlarmDispatcher::onFailed(AlarmChannel *channel, const AlarmMessage &message, const QString &why)
{
    const QString key = channel->key();
    // A test failure skips both channelFailedFor and m_told, which leaves the once-only telling of
    // real failures untouched.
    if (message.test) {
        record(key, Outcome::Test, why);
        Q_EMIT testFinished(key, false, why);
        return;
    }
    record(key, Outcome::Error, why);
    Q_EMIT channelFailedFor(key, message, why);
    // Example: push fails with "timeout" twice, and channelFailed fires once. It then fails with
    // another text, and that is told. After a delivery, "timeout" is told again.
    const auto told = m_told.constFind(key);
    if (told != m_told.cend() && *told == why)
        return;
    m_told.insert(key, why);
    Q_EMIT channelFailed(key, why);
}

// The outcome goes to the channel's row, made when it is missing. While
// long work holds the connection, it waits for the hold to end.
void AlarmDispatcher::record(const QString &channelKey, Outcome outcome, const QString &text)
{
    // A delivery sets only [Last Delivery]. A test sets [Last Test] and its result, and an error
    // sets [Last Error] and its date. Every case stamps the time taken here, not the time the
    // write finally runs.
    QString assignments = QStringLiteral("[Last Delivery] = :now");
    Parameters parameters{{QStringLiteral("channel"), Value(channelKey)}, {QStringLiteral("now"), Value(Clock::now())}};
    if (outcome != Outcome::Delivery) {
        assignments = outcome == Outcome::Test ? QStringLiteral("[Last Test] = :now, [Last Test Result] = :text")
                                               : QStringLiteral("[Last Error] = :text, [Last Error Date] = :now");
        parameters.emplace_back(QStringLiteral("text"), Value(text));
    }
    // The closure holds its own key, assignments and parameters because it may run long after this
    // call returns. The INSERT OR IGNORE makes sure the UPDATE has a row to change.
    m_pending.append([channelKey, assignments, parameters] {
        const auto database = AppContext::instance().database();
        database->execute(QStringLiteral("INSERT OR IGNORE INTO alarmChannels ([Channel]) VALUES (:channel)"),
                          {{QStringLiteral("channel"), Value(channelKey)}});
        database->execute(QStringLiteral("UPDATE alarmChannels SET %1 WHERE [Channel] = :channel").arg(assignments),
                          parameters);
    });
    if (!HoldStill::instance().active())
        writePending();
}

void AlarmDispatcher::writePending()
{
    // The signals have told the outcome already; a row that cannot be
    // written (the file locked by another program) is not worth a message
    // in the middle of the trader's work.
    StepTrap steps;
    // std::exchange empties m_pending before the writes run, so an outcome recorded meanwhile goes
    // into a fresh list. Each write runs in the trap, so a failing one does not stop the rest, and
    // drop() lets its failure go unreported.
    for (const auto &write : std::exchange(m_pending, {}))
        steps.run(write);
    steps.drop();
}

} // namespace gavelry
