#pragma once

#include "MailHeaderList.h"

#include <QString>

namespace gavelry {

// A plain-text letter as the program sends every one: the letter window's
// and the alarms' mail go out with the same headers.
namespace PlainTextLetter {

// Fills `headers` (cleared first) for a letter from `from` to `to` and
// gives the body to send: CR LF line ends, in quoted-printable UTF-8 (and
// said so) when the text is not ASCII. Names and a subject beyond ASCII
// go as encoded words, so that the header section stays ASCII; ASCII text
// is left exactly as typed, since peers may rely on it.
QString compose(MailHeaderList &headers, const QString &to, const QString &from, const QString &subject,
                const QString &text);

// The Message-Id: the application title, the program clock's general date
// and seconds since midnight, and the sender, in angle brackets.
QString messageId(const QString &from);
// The Content-Length header's value for a body with CR LF line ends.
QString contentLength(const QString &body);

} // namespace PlainTextLetter

} // namespace gavelry
