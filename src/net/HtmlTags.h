#pragma once

#include <QList>
#include <QString>

namespace gavelry {

// One attribute of a start tag: its name in lower case and its value as
// written (quotes taken off, character references left in).
struct HtmlAttribute
{
    QString name;
    QString value;
};

// A start tag of a page, its name in lower case. For the elements whose
// text a browser does not read as markup (<script>, <style>, <textarea>,
// <title>, <xmp>) `text` holds what stands up to their end tag.
struct HtmlTag
{
    QString name;
    QList<HtmlAttribute> attributes;
    QString text;

    // The first attribute of that (lower-case) name; null when there is none.
    const HtmlAttribute *attribute(QStringView name) const;
};

// The start tags of a page as a browser reads them: a tag begins with '<'
// and a letter ("< form" is text), attribute values may hold blanks and '>'
// inside quotes, comments and declarations are skipped. End tags are not
// listed.
QList<HtmlTag> startTags(const QString &page);

// Character references replaced by their characters, as a browser does in
// attribute values: numeric ones (decimal or hexadecimal, the ';' optional)
// and the named ones that can spell out an address or a style.
QString decodeCharacterReferences(const QString &text);

} // namespace gavelry
