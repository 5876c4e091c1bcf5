#pragma once

#include "MailHeaderList.h"

#include <QByteArray>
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

// The bare addresses of an address header: "Ann Lee <ann@example.com>,
// bob@example.com" gives ann@example.com and bob@example.com. Commas inside
// quotes, angle brackets or comments do not separate addresses.
QStringList bareAddresses(const QString &headerValue);

// True for one plain "local@domain" that can stand in an SMTP envelope:
// text on both sides of the last "@", and no blank, "<", ">", ";", ","
// or control character that could end the address early and add
// parameters or recipients of the typist's own to MAIL FROM or RCPT TO.
bool isEnvelopeAddress(const QString &address);

} // namespace MailText

} // namespace gavelry
