/*
 * Finds the start tags of an HTML page the way a lenient browser would, and decodes character
 * references in text. startTags jumps from '<' to '<'. It skips comments, declarations and
 * processing instructions, reads a lowercased name and its attributes, and drops end tags. For
 * raw-text elements it takes everything up to the matching end tag as the tag's text, so markup
 * inside a script is never read as tags. All helpers share one position passed by reference, each
 * leaving it just behind what it read.
 */
#include "HtmlTags.h"

#include <QHash>

#include <optional>

namespace gavelry {

namespace {

bool isBlank(QChar c)
{
    // The HTML whitespace set; other Unicode spaces do not separate names or values.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c)
{
    // Only ASCII letters start a tag name, so "< b" or "<1" stays text.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

qsizetype skipBlanks(const QString &page, qsizetype at)
{
    while (at < page.size() && isBlank(page[at]))
        ++at;
    return at;
}

// Just behind the first `end` from `at` on, or the end of the page.
qsizetype skipPast(const QString &page, qsizetype at, QStringView end)
{
    const qsizetype found = page.indexOf(end, at);
    // A missing end swallows the rest of the page, so an unclosed comment hides every later tag.
    return found < 0 ? page.size() : found + end.size();
}

// A tag or attribute name: up to a blank, '/', '>' or one of `stops`. The
// first character is always taken, as a browser takes a leading '='.
QString readName(const QString &page, qsizetype &at, QStringView stops = {})
{
    // For example, the attribute "=x" gets the name "=x", because the first character is taken
    // before any stop is checked.
    const qsizetype start = at++;
    while (at < page.size() && !isBlank(page[at]) && page[at] != u'/' && page[at] != u'>'
           && !stops.contains(page[at]))
        ++at;
    // Names are lowercased, so HtmlTag::attribute must be asked with lowercase names.
    return page.mid(start, at - start).toLower();
}

QString readValue(const QString &page, qsizetype &at)
{
    // A quoted value may hold blanks and '>'; an unclosed quote takes the rest of the page.
    if (at < page.size() && (page[at] == u'"' || page[at] == u'\'')) {
        const qsizetype end = page.indexOf(page[at], at + 1);
        const qsizetype stop = end < 0 ? page.size() : end;
        const QString value = page.mid(at + 1, stop - at - 1);
        at = end < 0 ? page.size() : end + 1;
        return value;
    }
    // An unquoted value ends at a blank or '>' only, so href=a/b stays whole.
    const qsizetype start = at;
    while (at < page.size() && !isBlank(page[at]) && page[at] != u'>')
        ++at;
    return page.mid(start, at - start);
}

// The attributes up to the '>' that ends the tag; `at` is left behind it.
QList<HtmlAttribute> readAttributes(const QString &page, qsizetype &at)
{
    QList<HtmlAttribute> attributes;
    for (;;) {
        // Slashes are skipped like blanks, so "<br/>" yields no attribute.
        while (at < page.size() && (isBlank(page[at]) || page[at] == u'/'))
            ++at;
        if (at >= page.size())
            return attributes;
        if (page[at] == u'>') {
            ++at;
            return attributes;
        }
        HtmlAttribute attribute;
        attribute.name = readName(page, at, u"=");
        // Blanks may surround '=': "a = 'b'" gives name a and value b; a name with no '=' keeps an
        // empty value.
        const qsizetype equals = skipBlanks(page, at);
        if (equals < page.size() && page[equals] == u'=') {
            at = skipBlanks(page, equals + 1);
            attribute.value = readValue(page, at);
        }
        attributes.append(attribute);
    }
}

// Elements whose text is no markup, up to their own end tag.
bool hasRawText(const QString &name)
{
    return name == u"script" || name == u"style" || name == u"textarea" || name == u"title" || name == u"xmp";
}

QString rawText(const QString &page, qsizetype &at, const QString &name)
{
    // The end tag is matched in any case; the position is left on it, so startTags then reads it
    // as an end tag and drops it.
    const qsizetype end = page.indexOf(QStringLiteral("</") + name, at, Qt::CaseInsensitive);
    const qsizetype stop = end < 0 ? page.size() : end;
    const QString text = page.mid(at, stop - at);
    at = stop;
    return text;
}

// The named references that spell out what the checker looks for, and the
// everyday ones. None of the others stands for an ASCII letter.
const QHash<QString, char16_t> &namedReferences()
{
    static const QHash<QString, char16_t> names{
        {QStringLiteral("amp"), u'&'},    {QStringLiteral("lt"), u'<'},      {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'},   {QStringLiteral("apos"), u'\''},   {QStringLiteral("colon"), u':'},
        {QStringLiteral("Tab"), u'\t'},   {QStringLiteral("NewLine"), u'\n'}, {QStringLiteral("lpar"), u'('},
        {QStringLiteral("rpar"), u')'},   {QStringLiteral("sol"), u'/'},     {QStringLiteral("bsol"), u'\\'},
        {QStringLiteral("period"), u'.'}, {QStringLiteral("nbsp"), u'\u00A0'},
    };
    return names;
}

int digitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The character of a numeric reference at `at` (just behind "&#"); `at` is
// left behind it. None when there are no digits. Like a browser, a null, a
// surrogate or a number beyond Unicode gives U+FFFD.
std::optional<char32_t> numericReference(const QString &text, qsizetype &at)
{
    const bool hex = at < text.size() && (text[at] == u'x' || text[at] == u'X');
    qsizetype next = hex ? at + 1 : at;
    char32_t value = 0;
    bool any = false;
    // digitValue returns -1 for any non-digit, which ends the run.
    for (int digit; next < text.size() && (digit = digitValue(text[next], hex)) >= 0; ++next) {
        any = true;
        // Clamping at 0x110000 keeps a long digit run from overflowing: "&#99999999;" stays at
        // 0x110000 and becomes U+FFFD.
        value = qMin<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
    }
    if (!any)
        return std::nullopt;
    // The ';' is optional, as in a browser: "&#65x" gives "A" followed by "x".
    at = next < text.size() && text[next] == u';' ? next + 1 : next;
    if (value == 0 || value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF))
        return char32_t(0xFFFD);
    return value;
}

} // namespace

const HtmlAttribute *HtmlTag::attribute(QStringView wanted) const
{
    // With duplicate names the first attribute wins, as a browser keeps the first.
    for (const HtmlAttribute &a : attributes)
        if (a.name == wanted)
            return &a;
    return nullptr;
}

QList<HtmlTag> startTags(const QString &page)
{
    QList<HtmlTag> tags;
    qsizetype at = 0;
    while ((at = page.indexOf(u'<', at)) >= 0) {
        ++at;
        const QStringView rest = QStringView(page).mid(at);
        if (rest.startsWith(u"!--")) {
            at = skipPast(page, at + 3, u"-->");
            continue;
        }
        if (rest.startsWith(u'!') || rest.startsWith(u'?')) {
            at = skipPast(page, at, u">");
            continue;
        }
        const bool endTag = rest.startsWith(u'/');
        const qsizetype nameAt = endTag ? at + 1 : at;
        // A '<' not followed by a letter is text; the search resumes just after it.
        if (nameAt >= page.size() || !isAsciiLetter(page[nameAt]))
            continue;
        at = nameAt;
        HtmlTag tag;
        tag.name = readName(page, at);
        tag.attributes = readAttributes(page, at);
        // An end tag's attributes are read only to move past its '>'.
        if (endTag)
            continue;
        if (hasRawText(tag.name))
            tag.text = rawText(page, at, tag.name);
        tags.append(tag);
    }
    return tags;
}

QString decodeCharacterReferences(const QString &text)
{
    QString decoded;
    decoded.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype amp = text.indexOf(u'&', at);
        if (amp < 0) {
            decoded += QStringView(text).mid(at);
            break;
        }
        decoded += QStringView(text).mid(at, amp - at);
        at = amp + 1;
        if (at < text.size() && text[at] == u'#') {
            qsizetype after = at + 1;
            // With no digits ("&#;", "&#x;") this falls through and the '&' is kept as text.
            if (const auto c = numericReference(text, after)) {
                decoded += QString::fromUcs4(&*c, 1);
                at = after;
                continue;
            }
        } else {
            const qsizetype semicolon = text.indexOf(u';', at);
            // Only names of one to eight characters are looked up, and case matters: "&AMP;" stays
            // as it is.
            if (semicolon > at && semicolon - at <= 8) {
                const auto found = namedReferences().constFind(text.mid(at, semicolon - at));
                if (found != namedReferences().constEnd()) {
                    decoded += QChar(*found);
                    at = semicolon + 1;
                    continue;
                }
            }
        }
        // An '&' that starts no known reference is kept, and copying goes on right after it.
        decoded += u'&';
    }
    return decoded;
}

} // namespace gavelry
