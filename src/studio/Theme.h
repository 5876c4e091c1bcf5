#pragma once

#include "core/values/Value.h"

#include <QString>

namespace gavelry {

// One listing-page theme, plus the auction's two picture references that
// the caller puts in before the page is built. A plain value holder: every
// property reads back exactly what was assigned (empty, null, text or a
// number), with no checks on the way in or out.
//
// Colours are 0x00BBGGRR values (red in the low byte). Theme pictures are
// paths relative to the application folder of the form
// "\theme\images\<file>".
struct Theme
{
    Value TitleFontSize;
    Value DescFontSize;
    Value TitleFontColor;
    Value DescFontColor;
    QString HTMLBodyString;
    Value UserImage2FileTitle;
    Value UserImage1FileTitle;
    Value UserImage2File;
    Value UserImage1File;
    bool IsValidTheme = false;
    Value BackgroundImage;
    Value BackgroundColor;
    Value Name;
    Value TitleFont;
    Value DescriptionFont;
    Value ShippingFont;
    Value ImageDirectory;
    Value MidiDirectory;
    Value MidiFile;
    Value ImageRight;
    Value ImageLeft;
    Value ImageBottom;
    Value ImageTop;
};

// The text form of a theme value: empty and null give the empty text, a
// number its decimal text, text itself. This is what the store writes.
QString themeText(const Value &value);

// A theme value is present when its text form is not empty: null and empty
// are absent, every number (0 included) is present.
bool isPresent(const Value &value);

} // namespace gavelry
