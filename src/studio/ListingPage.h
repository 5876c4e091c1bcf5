#pragma once

#include "Theme.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace gavelry {

struct Auction;

// The three colour components of a colour value, each 0 to 255.
struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// A colour value is 0x00BBGGRR: red in the low byte. The top byte is
// ignored, so a system colour (top bit set) splits like any other number.
Rgb splitColor(qint32 color);
// "#RRGGBB", two upper-case hexadecimal digits each.
QString rgbToHtml(int red, int green, int blue);
QString colorToHtml(qint32 color);

// The HTML font size for a point size: the size rounded to a whole number
// (a half to the even neighbour), minus 8. Fails with 13 for text that is no
// number and with 6 beyond a 16-bit number.
qint16 fontSizeToHtml(const Value &pointSize);

// Opens the preferences window modally above the window that asked for the
// page. The windows pass it in; the logic itself opens no window.
using ShowPreferences = std::function<void()>;

// The listing page of an auction in a theme: local (pictures as file:///
// addresses on this computer) or remote (pictures on the user's image
// host). Lines end with a line feed.
//
// Sets theme.ImageDirectory to the application folder. A theme colour or
// size that is no number leaves its attribute out; the last such failure is
// reported after the page is built and the page is returned all the same.
// The remote form without an image host address shows a message and the
// preferences window and gives no page.
std::optional<QString> buildListingPage(Theme &theme, const Auction &auction, bool remote,
                                        const ShowPreferences &showPreferences = {}, QObject *owner = nullptr);

} // namespace gavelry
