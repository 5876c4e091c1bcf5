#pragma once

#include <QString>

namespace gavelry {

// Whether `host` is a host name or address with an optional port
// ("host", "host:port", "[::1]:21") and nothing libcurl would read as
// something else: a user name, a path, a query, blanks.
bool isHostAndPort(const QString &host);

} // namespace gavelry
