#include "ListingPage.h"
#include "ThemeImages.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"
#include "core/values/Auction.h"

#include <limits>

namespace gavelry {

namespace {

constexpr QChar LF = u'\n';
constexpr QChar Q = u'"';

QString twoHexDigits(int component)
{
    return QStringLiteral("%1").arg(component, 2, 16, QLatin1Char('0')).toUpper();
}

// The pictures of the page, each a whole <img> tag.
struct PictureTags
{
    QString top;
    QString bottom;
    QString left;
    QString right;
    QString first;
    QString second;
};

// A picture's path or name as part of an address: a '%', '#' or '?' would
// be read as an escape, the start of a fragment or of a query, so they are
// escaped; everything else stays as typed (blanks and letters beyond ASCII
// included: the browser escapes them itself).
QString addressPart(const QString &path)
{
    QString part;
    part.reserve(path.size());
    for (const QChar c : path) {
        if (c == u'%' || c == u'#' || c == u'?')
            part += u'%' + twoHexDigits(c.unicode());
        else
            part += c;
    }
    return part;
}

// The address goes into a quoted attribute escaped, so that no picture name
// can end the attribute and add one of its own.
QString tag(const QString &prefix, const QString &address)
{
    return prefix + Q + address.toHtmlEscaped() + Q + u'>';
}

// The image host serves every picture by its bare name, the upload's remote
// name: a theme picture under its file name alone (ThemeImages::remoteName).
PictureTags remoteTags(const Theme &theme, const QString &hostUrl)
{
    const QString plain = QStringLiteral("<img align=middle src=");
    const QString wide = QStringLiteral("<img align=middle  src=");
    const auto at = [&](const QString &name) { return hostUrl + u'/' + addressPart(name); };
    const auto themePicture = [&](const Value &reference) {
        return at(ThemeImages::remoteName(themeText(reference)));
    };
    return {tag(plain, themePicture(theme.ImageTop)),
            tag(plain, themePicture(theme.ImageBottom)),
            tag(plain, themePicture(theme.ImageLeft)),
            tag(wide, themePicture(theme.ImageRight)),
            tag(wide, at(themeText(theme.UserImage1FileTitle))),
            tag(plain, at(themeText(theme.UserImage2FileTitle)))};
}

// Theme pictures are relative to the application folder and begin with a
// backslash of their own; the auction's pictures are full paths.
PictureTags localTags(const Theme &theme)
{
    const QString prefix = QStringLiteral("<img align=middle src=");
    const auto file = [](const QString &path) { return QStringLiteral("file:///") + addressPart(path); };
    const auto inFolder = [&](const Value &picture) {
        return file(themeText(theme.ImageDirectory) + u'\\' + themeText(picture));
    };
    return {tag(prefix, inFolder(theme.ImageTop)),  tag(prefix, inFolder(theme.ImageBottom)),
            tag(prefix, inFolder(theme.ImageLeft)), tag(prefix, inFolder(theme.ImageRight)),
            tag(prefix, file(themeText(theme.UserImage1File))),
            tag(prefix, file(themeText(theme.UserImage2File)))};
}

// A present background colour that is no number gives #000000 (and a
// pending failure); an absent one gives no colour at all.
QString backgroundText(const Value &color, StepTrap &steps)
{
    if (!isPresent(color))
        return {};
    qint32 value = 0;
    steps.run([&] { value = color.toInt32(); });
    return colorToHtml(value);
}

// Every attribute piece begins with a blank, after the blank that ends
// "<p><font ". An attribute whose value is no number is left out whole.
QString paragraph(const Value &color, const Value &size, const Value &face, const QString &text, StepTrap &steps)
{
    QString p = QStringLiteral("<p><font ");
    if (isPresent(color))
        steps.run([&] { p += QStringLiteral(" color=") + colorToHtml(color.toInt32()); });
    if (isPresent(size))
        steps.run([&] { p += QStringLiteral(" size=") + QString::number(fontSizeToHtml(size)); });
    // Escaped like a picture address: a stored name must not end the attribute.
    p += QStringLiteral(" face=") + Q + themeText(face).toHtmlEscaped() + Q;
    p += QStringLiteral("> ") + text + QStringLiteral("</font></p>");
    return p;
}

QString assemble(const Theme &theme, const QString &background, const QString &title, const QString &description,
                 const PictureTags &tags, const QString &productPage)
{
    QString page;
    page += QStringLiteral("<center><hr><br><br>") + LF;
    // Without a colour the attribute is left out: an empty "bgcolor=" would
    // make browsers read the next attribute, "width=100%", as the colour
    // (a red table) and lose the table's width.
    page += QStringLiteral("<table border=8 cellspacing=0 cellpadding=8")
        + (background.isEmpty() ? QString() : QStringLiteral(" bgcolor=") + background)
        + QStringLiteral(" width=100%>") + LF;
    page += QStringLiteral("<tr><td>") + LF;
    page += title + LF;
    if (isPresent(theme.ImageLeft))
        page += tags.left;
    if (isPresent(theme.ImageTop))
        page += tags.top;
    page += description + LF;
    if (isPresent(theme.ImageBottom))
        page += tags.bottom;
    if (isPresent(theme.ImageRight))
        page += tags.right;
    page += QStringLiteral("</td><td>") + LF;
    // The full paths decide, in the remote form too.
    if (isPresent(theme.UserImage1File))
        page += tags.first + QStringLiteral("<br>") + LF;
    if (isPresent(theme.UserImage2File))
        page += tags.second + QStringLiteral("<br>") + LF;
    page += QStringLiteral("</td>") + LF;
    page += QStringLiteral("<br></tr></table>") + LF;
    page += QStringLiteral("<hr>") + LF;
    page += QStringLiteral("<font size=-3>Generated auto-magically with <a href=") + productPage
        + QStringLiteral(">Gavelry Auction Studio </a></font>") + LF;
    page += QStringLiteral("</center>") + LF;
    return page;
}

} // namespace

Rgb splitColor(qint32 color)
{
    const quint32 bits = quint32(color);
    return {int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF)};
}

QString rgbToHtml(int red, int green, int blue)
{
    return u'#' + twoHexDigits(red) + twoHexDigits(green) + twoHexDigits(blue);
}

QString colorToHtml(qint32 color)
{
    const Rgb rgb = splitColor(color);
    return rgbToHtml(rgb.red, rgb.green, rgb.blue);
}

qint16 fontSizeToHtml(const Value &pointSize)
{
    const int html = int(pointSize.toInt16()) - 8;
    if (html < std::numeric_limits<qint16>::min())
        raise(ErrorCode::Overflow);
    return qint16(html);
}

std::optional<QString> buildListingPage(Theme &theme, const Auction &auction, bool remote,
                                        const ShowPreferences &showPreferences, QObject *owner)
{
    StepTrap steps;
    theme.ImageDirectory = Value(AppContext::appFolder());
    const QString background = backgroundText(theme.BackgroundColor, steps);

    const QString hostUrl = AppContext::instance().preferences->ImageHostURL;
    if (remote && hostUrl.isEmpty()) {
        showMessage(QStringLiteral("You need to set Image Host URL in preferences first."), MsgIcon::Information,
                    MsgButtons::Ok, owner);
        if (showPreferences)
            steps.run(showPreferences);
        // No page: what failed on the way stays unreported, as nothing was built.
        steps.drop();
        return std::nullopt;
    }

    const PictureTags tags = remote ? remoteTags(theme, hostUrl) : localTags(theme);
    const QString title = paragraph(theme.TitleFontColor, theme.TitleFontSize, theme.TitleFont,
                                    themeText(auction.Title), steps);
    const QString description = paragraph(theme.DescFontColor, theme.DescFontSize, theme.DescriptionFont,
                                          auction.AdDescription, steps);
    const QString page = assemble(theme, background, title, description, tags,
                                  DeploymentSettings::productPageUrl(AppContext::appFolder()));
    steps.report();
    return page;
}

} // namespace gavelry
