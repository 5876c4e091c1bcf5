#include "SellForm.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/settings/AppContext.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace gavelry {

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// For a double-quoted attribute value and for the textarea's text alike:
// neither can end early, and character references come back as typed.
QString escaped(const QString &value)
{
    return value.toHtmlEscaped();
}

QString quotedField(const char *start, const QString &value)
{
    return QString::fromLatin1(start) + QLatin1Char('"') + escaped(value) + QStringLiteral("\">");
}

// The page as pieces of received text and fields put in; tokens are only
// looked for in the received text, so a value can never be taken for one.
struct Piece
{
    QString text;
    bool field = false;
};

void replaceFirst(QList<Piece> &pieces, const QString &token, const QString &field)
{
    if (token.isEmpty())
        return;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].field)
            continue;
        const qsizetype at = pieces[i].text.indexOf(token);
        if (at < 0)
            continue;
        const QString text = pieces[i].text;
        pieces[i].text = text.left(at);
        pieces.insert(i + 1, {field, true});
        pieces.insert(i + 2, {text.mid(at + token.size()), false});
        return;
    }
}

// Whether the encoding holds the character: it comes back from its bytes.
bool encodable(const QString &character, const char *encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(character);
    return !encoder.hasError() && QString(decoder.decode(bytes)) == character;
}

// The text in the encoding, a character it cannot hold written as a numeric
// character reference (&#8364;), which the browser shows as that character:
// the site's page declares its encoding, so the fields put in must be in it
// too. Only the fields can hold such characters, and they stand in
// attribute values and a textarea, where references are read.
QByteArray encodeWithReferences(const QString &text, const char *encoding)
{
    QStringEncoder whole(encoding);
    const QByteArray bytes = whole.encode(text);
    if (!whole.hasError() && QString(QStringDecoder(encoding).decode(bytes)) == text)
        return bytes;
    QHash<char32_t, bool> held;
    const auto holds = [&](char32_t c, const QString &character) {
        auto found = held.constFind(c);
        if (found == held.constEnd())
            found = held.insert(c, encodable(character, encoding));
        return *found;
    };
    QString referenced;
    referenced.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        referenced += holds(c, character) ? character : QStringLiteral("&#%1;").arg(quint32(c));
    }
    QStringEncoder encoder(encoding);
    return encoder.encode(referenced);
}

} // namespace

QString fillSellForm(const QString &page, const SellFormTokens &tokens, const SellFormValues &values)
{
    QList<Piece> pieces{{page, false}};
    replaceFirst(pieces, tokens.password,
                 quotedField("<input type=password name=pass size=18 maxlength=64 value=", values.password));
    replaceFirst(pieces, tokens.userID,
                 quotedField("<input type=text name=userid size=24 maxlength=64 value=", values.userID));
    replaceFirst(pieces, tokens.location,
                 quotedField("<input type=text name=location size=42 maxlength=100 value=", values.location));
    replaceFirst(pieces, tokens.title, quotedField("<input name=title value=", values.title));
    replaceFirst(pieces, tokens.description,
                 QStringLiteral("<textarea name=desc cols=56 rows=8>") + escaped(values.listingPage)
                     + QStringLiteral("</textarea>"));
    QString filled;
    for (const Piece &piece : pieces)
        filled += piece.text;
    return filled;
}

QString sellFormFilePath()
{
    return AppContext::appFile(QStringLiteral("44321jdssjKD.htm"));
}

void writeSellFormFile(const QString &path, const QString &page, const QString &encoding)
{
    const QByteArray name = encoding.isEmpty() ? QByteArray("UTF-8") : encoding.toLatin1();
    QStringEncoder encoder(name.constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringEncoder::Utf8);
    const QByteArray bytes = encodeWithReferences(page + QStringLiteral("\r\n"), encoder.name());
    // The form carries the user's password: his eyes only.
    writeWholeFile(path, bytes, OwnerOnly);
}

void removeSellFormFile()
{
    QFile::remove(sellFormFilePath());
}

} // namespace gavelry
