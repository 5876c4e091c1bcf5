#include "TimeZoneFile.h"

#include <QtGlobal>

#include <ctime>

namespace gavelry::TimeZoneFile {

void reread(const QByteArray &newZoneId)
{
    const QByteArray named = QByteArrayLiteral(":/etc/localtime");
    if (qgetenv("TZ") != named)
        return;
    // glibc compares TZ with what it last read. Passing through the new
    // zone's own name keeps other threads' local times right in between.
    qputenv("TZ", ':' + newZoneId);
    tzset();
    qputenv("TZ", named);
    tzset();
}

} // namespace gavelry::TimeZoneFile
