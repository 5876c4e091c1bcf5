/*
 * Keeps an outgoing message's header lines in the order they were added. add() refuses a name that
 * is not a field name and a value that spans lines. value() finds the first matching header
 * regardless of case.
 */
#include "MailHeaderList.h"

#include "core/errors/RuntimeError.h"

namespace gavelry {

namespace {

// RFC 5322 field names: printable ASCII without blank or colon.
bool isFieldName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // Space (32), control characters, DEL and anything beyond ASCII fail: "X-Tag" passes,
        // while "X Tag" and "Sujet-é" do not.
        if (c.unicode() <= 32 || c.unicode() >= 127 || c == u':')
            return false;
    }
    return true;
}

} // namespace

void MailHeaderList::add(const QString &name, const QString &value)
{
    if (!isFieldName(name))
        raise(ErrorCode::InvalidPropertyValue, QStringLiteral("'%1' is not a mail header name.").arg(name));
    if (hasLineBreak(value))
        raise(ErrorCode::InvalidPropertyValue,
              QStringLiteral("The mail header '%1' must be a single line.").arg(name));
    m_headers.append({name, value});
}

QString MailHeaderList::value(const QString &name) const
{
    // Duplicate names are kept, and the first one added wins.
    for (const MailHeader &h : m_headers) {
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    }
    return QString();
}

bool MailHeaderList::hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace gavelry
