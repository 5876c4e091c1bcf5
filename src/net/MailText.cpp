#include "MailText.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>

namespace gavelry::MailText {

QString withCrLf(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += u"\r\n";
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

// The text as UTF-8 encoded words, each of at most `maxBytes` bytes of
// UTF-8, never splitting a character.
QStringList encodedWordList(const QString &text, qsizetype maxBytes)
{
    QStringList words;
    QByteArray chunk;
    const auto word = [&] { return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?="); };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        if (chunk.size() + character.size() > maxBytes) {
            words.append(word());
            chunk.clear();
        }
        chunk += character;
        i += length;
    }
    words.append(word());
    return words;
}

QByteArray headerLine(const QString &name, const QString &value)
{
    return name.toUtf8() + ": " + value.toUtf8() + "\r\n";
}

// The headers that say what the body is go with the body into its part;
// the rest stay with the message.
bool describesBody(const QString &name)
{
    return name.compare(u"Content-Type", Qt::CaseInsensitive) == 0
        || name.compare(u"Content-Transfer-Encoding", Qt::CaseInsensitive) == 0;
}

bool leftOutOfMixed(const QString &name)
{
    return name.compare(u"Content-Length", Qt::CaseInsensitive) == 0
        || name.compare(u"MIME-Version", Qt::CaseInsensitive) == 0;
}

// "=_" never occurs in base64 or quoted-printable, and the hash of the
// text could stand in it only if the text held its own hash: the boundary
// occurs in no part. The same letter gets the same boundary.
QByteArray boundaryFor(const QByteArray &text)
{
    return "=_Gavelry_" + QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
}

// Base64 in lines of 76 characters, CR LF between them.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out += encoded.mid(i, 76);
    }
    return out;
}

// A control character (a line break above all) would end the header the
// name stands in.
QString headerSafeName(const QString &fileName)
{
    QString name = fileName;
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = u'_';
    }
    return name;
}

QByteArray quotedString(const QString &ascii)
{
    QByteArray out = ascii.toLatin1();
    out.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + out + '"';
}

// RFC 2231: filename*=UTF-8''caf%C3%A9.pdf, in numbered pieces of at most
// 54 characters on lines of their own when longer (within 78 with
// " filename*0*=UTF-8''" and ";"), never splitting a "%XX".
QByteArray extendedParameter(const QByteArray &attribute, const QString &value)
{
    const QByteArray encoded = value.toUtf8().toPercentEncoding();
    constexpr qsizetype Piece = 54;
    if (encoded.size() <= Piece)
        return attribute + "*=UTF-8''" + encoded;
    QList<QByteArray> pieces;
    for (qsizetype i = 0; i < encoded.size();) {
        qsizetype end = qMin(i + Piece, encoded.size());
        for (qsizetype back = end - 1; back >= end - 2 && back > i; --back) {
            if (encoded[back] == '%')
                end = back;
        }
        pieces.append(encoded.mid(i, end - i));
        i = end;
    }
    QByteArray out;
    for (qsizetype n = 0; n < pieces.size(); ++n) {
        if (n > 0)
            out += ";\r\n ";
        out += attribute + '*' + QByteArray::number(n) + "*=" + (n == 0 ? "UTF-8''" : "") + pieces[n];
    }
    return out;
}

// A type of the form "type/subtype" as given, anything else (an empty one
// among them) as plain bytes.
QByteArray contentTypeOf(const MailAttachment &file)
{
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
    const QString type = QString::fromLatin1(file.contentType);
    return token.match(type).hasMatch() ? file.contentType : QByteArray("application/octet-stream");
}

// The part's headers: an ASCII name quoted, any other as encoded words in
// the type's name (what older mail programs read) and RFC 2231 in the
// disposition's filename.
QByteArray attachmentHeaders(const MailAttachment &file)
{
    const QString name = headerSafeName(file.fileName);
    QByteArray type = "Content-Type: " + contentTypeOf(file);
    QByteArray disposition = "Content-Disposition: attachment";
    if (!name.isEmpty() && isAscii(name)) {
        type += "; name=" + quotedString(name);
        disposition += "; filename=" + quotedString(name);
    } else if (!name.isEmpty()) {
        // 42 bytes make words of 68 characters, within 78 after ' name="'.
        type += ";\r\n name=\"" + encodedWordList(name, 42).join(QStringLiteral("\r\n ")).toLatin1() + '"';
        disposition += ";\r\n " + extendedParameter("filename", name);
    }
    return type + "\r\n" + disposition + "\r\nContent-Transfer-Encoding: base64\r\n";
}

} // namespace

QByteArray wireMessage(const MailHeaderList &headers, const QString &body, const MailAttachments &attachments)
{
    if (attachments.isEmpty())
        return wireMessage(headers, body);
    const QByteArray text = withCrLf(body).toUtf8();
    const QByteArray boundary = boundaryFor(text);

    QByteArray message;
    QByteArray textHeaders;
    for (const MailHeader &h : headers.headers()) {
        if (describesBody(h.name))
            textHeaders += headerLine(h.name, h.value);
        else if (!leftOutOfMixed(h.name))
            message += headerLine(h.name, h.value);
    }
    message += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    message += "--" + boundary + "\r\n" + textHeaders + "\r\n" + text;
    for (const MailAttachment &file : attachments)
        message += "\r\n--" + boundary + "\r\n" + attachmentHeaders(file) + "\r\n" + base64Lines(file.data);
    message += "\r\n--" + boundary + "--\r\n";
    return message;
}

namespace {

// "Ann Lee <ann@example.com>" gives ann@example.com; "bob@example.com
// (Bob)" gives bob@example.com.
QString bareAddress(const QString &mailbox)
{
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

namespace {

// One mailbox of an address header, and the "," or ";" after it (empty for
// the last).
struct Mailbox
{
    QString text;
    QString separator;
};

// Commas and semicolons inside quotes, angle brackets or comments do not
// separate mailboxes.
QList<Mailbox> mailboxes(const QString &headerValue)
{
    QList<Mailbox> found;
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
        if (!quoted && angle == 0 && comment == 0 && (c == u',' || c == u';')) {
            found.append({current, QString(c)});
            current.clear();
        } else {
            current += c;
        }
    }
    found.append({current, QString()});
    return found;
}

// "Seán <s@x>" gives "=?UTF-8?B?U2XDoW4=?= <s@x>"; a quoted name loses its
// quotes, which the encoded words make needless.
QString encodedMailbox(const QString &mailbox)
{
    const qsizetype open = mailbox.lastIndexOf(u'<');
    if (isAscii(mailbox) || open < 0)
        return mailbox;
    const QString before = mailbox.left(open);
    QString name = before.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    if (name.isEmpty())
        return mailbox;
    qsizetype lead = 0;
    while (before.at(lead).isSpace())
        ++lead;
    return before.left(lead) + encodedWords(name) + u' ' + mailbox.mid(open);
}

} // namespace

QStringList bareAddresses(const QString &headerValue)
{
    QStringList addresses;
    for (const Mailbox &mailbox : mailboxes(headerValue)) {
        const QString address = bareAddress(mailbox.text);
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

QString dateText(const QDateTime &when)
{
    const int offset = when.offsetFromUtc() / 60;
    const int size = qAbs(offset);
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss "))
        + (offset < 0 ? u'-' : u'+') + QStringLiteral("%1%2").arg(size / 60, 2, 10, QLatin1Char('0')).arg(size % 60, 2, 10, QLatin1Char('0'));
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

QByteArray quotedPrintable(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QList<QByteArray> lines = text.toUtf8().split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        const bool hardBreak = n + 1 < lines.size();
        if (hardBreak && line.endsWith('\r'))
            line.chop(1);
        qsizetype column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line[i]);
            const bool last = i + 1 == line.size();
            const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            const char escaped[] = {'=', hex[c >> 4], hex[c & 15]};
            const QByteArray piece = plain ? QByteArray(1, char(c)) : QByteArray(escaped, 3);
            // Room for the soft break's "=" unless this ends the line.
            if (column + piece.size() > (last ? 76 : 75)) {
                out += "=\r\n";
                column = 0;
            }
            out += piece;
            column += piece.size();
        }
        if (hardBreak)
            out += "\r\n";
    }
    return out;
}

QString encodedWords(const QString &text)
{
    // 45 bytes of UTF-8 make 60 of base64, 72 with "=?UTF-8?B?" and "?=".
    return isAscii(text) ? text : encodedWordList(text, 45).join(u' ');
}

QString encodedAddressList(const QString &headerValue)
{
    QString out;
    for (const Mailbox &mailbox : mailboxes(headerValue))
        out += encodedMailbox(mailbox.text) + mailbox.separator;
    return out;
}

} // namespace gavelry::MailText
