/*
 * Builds the headers and the wire body of every plain-text letter. compose first turns line breaks
 * into CR LF, encodes the From list once and reuses that text for the Message-Id, then picks the
 * charset by whether the body is ASCII. Headers are added in the order they go on the wire, so the
 * MIME headers of a non-ASCII letter come after Content-Length.
 */
#include "PlainTextLetter.h"
#include "MailText.h"

#include "core/platform/Clock.h"
#include "core/platform/Platform.h"
#include "core/values/DateText.h"

namespace gavelry::PlainTextLetter {

QString messageId(const QString &from)
{
    const QDateTime now = Clock::now();
    // Seconds since midnight as a general number: whole seconds, then the
    // fraction without trailing zeros (54245.67).
    const double seconds = now.time().msecsSinceStartOfDay() / 1000.0;
    // `from` is the already-encoded From text when compose calls this, so the id carries the same
    // text as the From header.
    return u'<' + appTitle() + u'.' + DateText::generalDate(now) + u'.' + QString::number(seconds, 'g', 15) + u'.'
        + from + u'>';
}

QString contentLength(const QString &body)
{
    // A leading blank, then the size plus two: the body "Hi\r\n" (4 characters) gives " 6".
    return u' ' + QString::number(body.size() + 2);
}

QString compose(MailHeaderList &headers, const QString &to, const QString &from, const QString &subject,
                const QString &text)
{
    const QString body = MailText::withCrLf(text);
    const QString encodedFrom = MailText::encodedAddressList(from);
    const bool ascii = MailText::isAscii(body);
    headers.clear();
    headers.add(QStringLiteral("Date"), MailText::dateText(Clock::now()));
    headers.add(QStringLiteral("To"), MailText::encodedAddressList(to));
    headers.add(QStringLiteral("From"), encodedFrom);
    headers.add(QStringLiteral("Subject"), MailText::encodedWords(subject));
    // Takes encodedFrom, not `from`, so a non-ASCII name reaches the id in its header form.
    headers.add(QStringLiteral("Message-Id"), messageId(encodedFrom));
    headers.add(QStringLiteral("Content-Type"), ascii ? QStringLiteral("TEXT/PLAIN; charset=US-ASCII")
                                                      : QStringLiteral("TEXT/PLAIN; charset=UTF-8"));
    headers.add(QStringLiteral("Content-Length"), contentLength(body));
    // An ASCII body goes out unchanged, with no MIME-Version or Content-Transfer-Encoding header.
    if (ascii)
        return body;
    headers.add(QStringLiteral("MIME-Version"), QStringLiteral("1.0"));
    headers.add(QStringLiteral("Content-Transfer-Encoding"), QStringLiteral("quoted-printable"));
    // quotedPrintable yields only ASCII bytes, so reading them as Latin-1 keeps each byte as one
    // character.
    return QString::fromLatin1(MailText::quotedPrintable(body));
}

} // namespace gavelry::PlainTextLetter
