// The listing page generator with arbitrary theme and auction texts, local
// and remote, and the listing checker on what it builds. Besides not
// crashing: picture names, whatever they hold, add no tag or attribute to
// the page.
#include "FuzzInput.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "core/values/Auction.h"
#include "net/HtmlTags.h"
#include "studio/ListingChecker.h"
#include "studio/ListingPage.h"
#include "studio/Theme.h"

#include <cstdlib>

using namespace gavelry;

namespace {

// The page's start tags with their attributes' names: what markup it has.
QStringList markup(const QString &page)
{
    QStringList names;
    for (const HtmlTag &tag : startTags(page)) {
        names << tag.name;
        for (const HtmlAttribute &attribute : tag.attributes)
            names << u' ' + attribute.name;
    }
    return names;
}

// A page of a plain theme and auction with these picture names.
QString pageWithPictures(const QString &top, const QString &file, const QString &fileTitle, bool remote)
{
    Theme theme;
    theme.ImageTop = Value(top);
    theme.UserImage1File = Value(file);
    theme.UserImage1FileTitle = Value(fileTitle);
    Auction auction;
    auction.Title = Value(QStringLiteral("Lamp"));
    auction.AdDescription = QStringLiteral("<b>Brass</b>");
    return buildListingPage(theme, auction, remote).value_or(QString());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialize(argc, argv);
    auto preferences = std::make_shared<UserPreferences>();
    preferences->ImageHostURL = QStringLiteral("https://images.example.com/u");
    AppContext::instance().preferences = preferences;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList t = fuzz::parts(data, size, 14);
    Theme theme;
    theme.TitleFontSize = Value(t[0]);
    theme.DescFontSize = Value(t[1]);
    theme.TitleFontColor = Value(t[2]);
    theme.DescFontColor = Value(t[3]);
    theme.BackgroundColor = Value(t[4]);
    theme.TitleFont = Value(t[5]);
    theme.DescriptionFont = Value(t[6]);
    theme.ImageTop = Value(t[7]);
    theme.BackgroundImage = Value(t[8]);
    theme.UserImage1File = Value(t[9]);
    theme.UserImage1FileTitle = Value(t[10]);
    Auction auction;
    auction.Title = Value(t[11]);
    auction.AdDescription = t[12];
    const bool remote = !t[13].isEmpty() && t[13].at(0).unicode() % 2;
    if (const auto page = buildListingPage(theme, auction, remote))
        (void)checkListing({*page, {}});

    // A plain name where there is one, so that the same pictures are shown.
    const auto plain = [](const QString &name) { return name.isEmpty() ? name : QStringLiteral("x"); };
    if (markup(pageWithPictures(t[7], t[9], t[10], remote))
        != markup(pageWithPictures(plain(t[7]), plain(t[9]), plain(t[10]), remote)))
        std::abort();
    return 0;
}
