// The listing page generator with arbitrary theme and auction texts, local
// and remote.
#include "FuzzInput.h"
#include "core/AppContext.h"
#include "core/Auction.h"
#include "core/UserPreferences.h"
#include "studio/ListingPage.h"
#include "studio/Theme.h"

using namespace gavelry;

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
    (void)buildListingPage(theme, auction, remote);
    return 0;
}
