/*
 * Turns one AlarmMessage into notification text, with fixed wording for test messages; testMessage
 * builds such a message whose close is the current clock time.
 */
#include "AlarmMessage.h"
#include "core/platform/Clock.h"

#include <QLocale>

namespace gavelry {

QString AlarmMessage::title() const
{
    return test ? QStringLiteral("Gavelry test warning") : QStringLiteral("Auction ending: ") + item;
}

QString AlarmMessage::body() const
{
    if (test)
        return QStringLiteral("This is a test. Your auction warnings will arrive here.");
    const QString at = QLocale::system().toString(close, QLocale::ShortFormat);
    // The three arg calls fill %1 and %2, then %3, then %4 and %5; %4 is empty for 1 minute and
    // "s" otherwise, so 5 gives "5 minutes".
    return QStringLiteral("%1 (%2) closes in %3 minute%4, at %5.")
        .arg(item, auctionId)
        .arg(minutes)
        .arg(minutes == 1 ? QString() : QStringLiteral("s"), at);
}

AlarmMessage AlarmMessage::testMessage()
{
    AlarmMessage message;
    message.test = true;
    message.close = Clock::now();
    return message;
}

} // namespace gavelry
