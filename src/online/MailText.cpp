/*
 * Turns a header list and body into the bytes of a message and pulls plain addresses out of
 * address headers. withCrLf normalises line breaks for wireMessage's body; bareAddresses splits a
 * header value at top-level commas and semicolons, then reduces each piece with bareAddress;
 * isEnvelopeAddress vets those results before they may enter an SMTP envelope.
 */
#include "MailText.h"

namespace gavelry::MailText {

QString withCrLf(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += u"\r\n";
            // A CR directly followed by LF counts as one break, so "a\r\nb" stays as it is while
            // "a\rb" and "a\nb" both become "a\r\nb".
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray wireMessage(const MailHeaderList &headers, const QString &body)
{
    QByteArray message;
    for (const MailHeader &h : headers.headers())
        message += h.name.toUtf8() + ": " + h.value.toUtf8() + "\r\n";
    message += "\r\n";
    message += withCrLf(body).toUtf8();
    return message;
}

namespace {

// "Ann Lee <ann@example.com>" gives ann@example.com; "bob@example.com
// (Bob)" gives bob@example.com.
QString bareAddress(const QString &mailbox)
{
    // The last '<' with a '>' after it wins and everything outside the brackets is dropped;
    // without such a pair, parenthesised comments, nested or not, are stripped instead.
    const qsizetype open = mailbox.lastIndexOf(u'<');
    const qsizetype close = mailbox.indexOf(u'>', open + 1);
    if (open >= 0 && close > open)
        return mailbox.mid(open + 1, close - open - 1).trimmed();
    QString bare;
    int comment = 0;
    for (const QChar c : mailbox) {
        if (c == u'(')
            ++comment;
        else if (c == u')' && comment > 0)
            --comment;
        else if (comment == 0)
            bare += c;
    }
    return bare.trimmed();
}

} // namespace

QStringList bareAddresses(const QString &headerValue)
{
    QStringList mailboxes;
    QString current;
    bool quoted = false;
    int angle = 0;
    int comment = 0;
    for (const QChar c : headerValue) {
        if (c == u'"' && angle == 0 && comment == 0)
            quoted = !quoted;
        else if (!quoted && c == u'<')
            ++angle;
        else if (!quoted && c == u'>' && angle > 0)
            --angle;
        else if (!quoted && c == u'(')
            ++comment;
        else if (!quoted && c == u')' && comment > 0)
            --comment;
        // A top-level separator ends the mailbox and is not kept, so "\"Lee, Ann\" <ann@x>; bob@y"
        // splits only at the semicolon.
        if (!quoted && angle == 0 && comment == 0 && (c == u',' || c == u';')) {
            mailboxes.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The tail is always added; an empty piece, as after a trailing comma, yields no address
    // below.
    mailboxes.append(current);

    QStringList addresses;
    for (const QString &mailbox : mailboxes) {
        const QString address = bareAddress(mailbox);
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

bool isEnvelopeAddress(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    if (at <= 0 || at == address.size() - 1)
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'<' || c == u'>' || c == u';'
            || c == u',')
            return false;
    }
    return true;
}

} // namespace gavelry::MailText
