#pragma once

#include <QByteArray>

namespace gavelry::TimeZoneFile {

// DateText::nameTimeZoneFile() names the computer's zone file in TZ, and
// with it named glibc reads the file again only when TZ changes. A zone
// changed under the running program (Qt notices it: it looks at the file's
// name; `newZoneId` is what it found) would leave every local time, ours and
// SQLite's, in the old zone. This has glibc read the file again. Does
// nothing unless TZ is what nameTimeZoneFile() made it.
void reread(const QByteArray &newZoneId);

} // namespace gavelry::TimeZoneFile
