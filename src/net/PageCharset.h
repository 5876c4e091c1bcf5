#pragma once

#include <QByteArray>

namespace gavelry {

// The encoding a fetched page is written in, by the name Qt knows it under:
// the charset of the Content-Type header; else the page's own declaration,
// <meta charset=...> or <meta http-equiv="Content-Type"
// content="...; charset=...">, in its first 4 KB (where browsers look for
// it; a declared UTF-16 means UTF-8, as a declaration readable as ASCII
// cannot be UTF-16); else UTF-8. A name Qt does not know counts as none.
QByteArray pageCharset(const QByteArray &contentType, const QByteArray &body);

} // namespace gavelry
