#pragma once

#include "Theme.h"
#include "core/values/Auction.h"

#include <QString>

namespace gavelry {

// What the selling view shows at the moment a page is built: the boxes'
// texts, saved or not.
struct ListingTexts
{
    QString title;
    QString id;
    QString description;
    QString image1File;
    QString image2File;
    QString image1FileTitle;
    QString image2FileTitle;
    QString backgroundColor;
};

// The auction the page is built from: title, ID and description (the
// description twice, as Description and AdDescription).
Auction listingAuction(const ListingTexts &texts);

// Puts the auction's own pictures and background colour into a theme
// loaded from the store; the auction's colour replaces the theme's.
void putListingIntoTheme(Theme &theme, const ListingTexts &texts);

// "44321jjKD.htm" in the application folder.
QString previewFilePath();

// Creates or replaces the file with the page and a CR LF, in UTF-8 behind a
// byte-order mark, so that the browser shows every character as typed.
// Fails with 75 (path/file access error) when the file cannot be written.
void writePreviewFile(const QString &path, const QString &page);

} // namespace gavelry
