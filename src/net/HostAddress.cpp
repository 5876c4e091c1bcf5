/*
 * Matches a bracketed address or a delimiter-free name, with an optional one-to-five-digit port.
 */
#include "HostAddress.h"

#include <QRegularExpression>

namespace gavelry {

bool isHostAndPort(const QString &host)
{
    static const QRegularExpression form(QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[^\s/@?#\[\]:]+)(:\d{1,5})?$)"));
    return form.match(host).hasMatch();
}

} // namespace gavelry
