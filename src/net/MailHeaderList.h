#pragma once

#include <QList>
#include <QString>

namespace gavelry {

struct MailHeader
{
    QString name;
    QString value;
};

// The header lines of an outgoing message, in the order they were added.
// A name or value holding a line break would let the text start headers of
// its own: add() refuses it with a run-time error (380).
class MailHeaderList
{
public:
    void clear() { m_headers.clear(); }
    void add(const QString &name, const QString &value);

    int count() const { return int(m_headers.size()); }
    const QList<MailHeader> &headers() const { return m_headers; }
    // The first value of the header with this name (any case), or a null
    // string.
    QString value(const QString &name) const;

    // True when the text holds a carriage return or a line feed.
    static bool hasLineBreak(const QString &text);

private:
    QList<MailHeader> m_headers;
};

} // namespace gavelry
