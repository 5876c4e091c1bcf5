#include "ListingChecker.h"
#include "net/HtmlTags.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <set>

namespace gavelry {

namespace {

constexpr auto Insensitive = QRegularExpression::CaseInsensitiveOption;

// A value as a browser reads an address or a style in it: references
// decoded, then blanks and control characters dropped (a browser drops tabs
// and line breaks inside an address, and "java script:" is near enough to
// warn about), in lower case.
QString compacted(const QString &value)
{
    QString text = decodeCharacterReferences(value);
    text.removeIf([](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; });
    return text.toLower();
}

QString refused(const QString &what)
{
    return QStringLiteral("The listing contains %1, which auction sites refuse.").arg(what);
}

// Picture addresses: an <img>'s src and any tag's background, whole, each
// once.
void insecurePictures(const QList<HtmlTag> &tags, QStringList &warnings)
{
    QSet<QString> seen;
    for (const HtmlTag &tag : tags) {
        for (const HtmlAttribute &attribute : tag.attributes) {
            if (attribute.name != u"background" && !(tag.name == u"img" && attribute.name == u"src"))
                continue;
            const QString url = decodeCharacterReferences(attribute.value).trimmed();
            if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) && !seen.contains(url)) {
                seen.insert(url);
                warnings << QStringLiteral("Picture address is not HTTPS (browsers block it on a secure page): ")
                        + url;
            }
        }
    }
}

// Tags looked for in the whole text, comments and attribute values
// included, and with a blank after the '<': a warning too many costs a
// click, one too few the listing.
void refusedTags(const QString &page, QStringList &warnings)
{
    for (const char *tag : {"script", "form", "iframe", "object", "embed", "frame", "base", "link"}) {
        const QRegularExpression open(QStringLiteral(R"(<\s*%1\b)").arg(QLatin1String(tag)), Insensitive);
        if (open.match(page).hasMatch())
            warnings << refused(QStringLiteral("<%1>").arg(QLatin1String(tag)));
    }
}

bool isRefresh(const HtmlTag &tag)
{
    const HtmlAttribute *equiv = tag.attribute(u"http-equiv");
    return tag.name == u"meta" && equiv && compacted(equiv->value) == u"refresh";
}

// What the tags' attributes and the styles do.
void activeAttributes(const QList<HtmlTag> &tags, QStringList &warnings)
{
    static const QRegularExpression handlerName(QStringLiteral("^on[a-z]+$"));
    bool refresh = false;
    bool script = false;
    bool expression = false;
    bool styleScript = false;
    std::set<QString> handlers;
    const auto checkStyle = [&](const QString &style) {
        const QString css = compacted(style);
        expression = expression || css.contains(u"expression(");
        styleScript = styleScript || css.contains(u"url(javascript:");
    };
    for (const HtmlTag &tag : tags) {
        refresh = refresh || isRefresh(tag);
        if (tag.name == u"style")
            checkStyle(tag.text);
        for (const HtmlAttribute &attribute : tag.attributes) {
            if (handlerName.match(attribute.name).hasMatch())
                handlers.insert(attribute.name);
            else if (attribute.name == u"style")
                checkStyle(attribute.value);
            else
                script = script || compacted(attribute.value).contains(u"javascript:");
        }
    }
    if (refresh)
        warnings << refused(QStringLiteral("<meta http-equiv=refresh>"));
    for (const QString &name : handlers)
        warnings << refused(QStringLiteral("the event handler %1=").arg(name));
    if (script)
        warnings << refused(QStringLiteral("a javascript: address"));
    if (expression)
        warnings << refused(QStringLiteral("a style with expression("));
    if (styleScript)
        warnings << refused(QStringLiteral("a style with url(javascript:"));
}

QString kilobytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
}

} // namespace

QStringList checkListing(const ListingCheckInput &input)
{
    QStringList warnings;
    const QList<HtmlTag> tags = startTags(input.page);
    insecurePictures(tags, warnings);
    refusedTags(input.page, warnings);
    activeAttributes(tags, warnings);
    const qint64 pageBytes = input.page.toUtf8().size();
    if (pageBytes > MaxListingPageBytes)
        warnings << QStringLiteral("The page is %1, more than the 500 KB auction sites accept.")
                        .arg(kilobytes(pageBytes));
    for (const QString &file : input.pictureFiles) {
        const QFileInfo info(file);
        if (!file.isEmpty() && info.isFile() && info.size() > MaxPictureBytes)
            warnings << QStringLiteral("The picture %1 is %2, more than the 5 MB auction sites accept.")
                            .arg(QFileInfo(file).fileName(), kilobytes(info.size()));
    }
    return warnings;
}

} // namespace gavelry
