#pragma once

#include "MailAttachment.h"
#include "MailHeaderList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace gavelry {

// The text of an outgoing message as it goes on the wire.
namespace MailText {

// Every line break (LF as text boxes give it, CR LF, or a lone CR) as
// CR LF. Text that already has CR LF comes back unchanged.
QString withCrLf(const QString &text);

// "Name: value" lines in the list's order, a blank line, then the body with
// CR LF line ends, in UTF-8.
QByteArray wireMessage(const MailHeaderList &headers, const QString &body);

// The same letter with files (RFC 2045, 2046): a multipart/mixed message
// whose first part is the body exactly as the plain message carries it,
// with the headers that describe it (Content-Type,
// Content-Transfer-Encoding) moved from the message into the part; then
// each file in base64, named as RFC 2231 and 2047 have it when the name is
// not ASCII. The list's Content-Length, no longer the length of anything,
// is left out. Without files it is the plain message, byte for byte.
QByteArray wireMessage(const MailHeaderList &headers, const QString &body, const MailAttachments &attachments);

// The bare addresses of an address header: "Ann Lee <ann@example.com>,
// bob@example.com" gives ann@example.com and bob@example.com. Commas inside
// quotes, angle brackets or comments do not separate addresses.
QStringList bareAddresses(const QString &headerValue);

// True for one plain "local@domain" that can stand in an SMTP envelope:
// text on both sides of the last "@", and no blank, "<", ">", ";", ","
// or control character that could end the address early and add
// parameters or recipients of the typist's own to MAIL FROM or RCPT TO.
bool isEnvelopeAddress(const QString &address);

// A Date header's value (RFC 5322, 3.3): "Wed, 15 May 2024 15:04:05
// -0400", English names whatever the locale, the offset of `when`.
QString dateText(const QDateTime &when);

// Whether every character is 7-bit ASCII.
bool isAscii(const QString &text);

// The text (CR LF line ends) as UTF-8 in quoted-printable (RFC 2045, 6.7):
// plain ASCII lines of at most 76 characters, "=" and every byte outside
// printable ASCII as "=XX", a blank before a line end encoded, longer
// lines broken with a soft "=" line end.
QByteArray quotedPrintable(const QString &text);

// Text for a header: unchanged when it is ASCII, otherwise UTF-8 encoded
// words (RFC 2047, "=?UTF-8?B?...?="), each within 75 characters and
// never splitting a character.
QString encodedWords(const QString &text);

// An address header with every non-ASCII display name ("Seán Ó <s@x>",
// quoted or not) as encoded words; the addresses and separators stay as
// they are.
QString encodedAddressList(const QString &headerValue);

} // namespace MailText

} // namespace gavelry
