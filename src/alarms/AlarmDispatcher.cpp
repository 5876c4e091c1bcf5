#include "AlarmDispatcher.h"

namespace gavelry {

// The channels come in their own change; until then a warning goes to the
// window alone.
AlarmDispatcher::AlarmDispatcher(QObject *parent)
    : QObject(parent)
{
}

void AlarmDispatcher::dispatch(const AlarmMessage &)
{
}

void AlarmDispatcher::sendTest(const QString &)
{
}

bool AlarmDispatcher::anyChannelOn() const
{
    return false;
}

} // namespace gavelry
