/*
 * Builds the auction and theme values for a listing page from the selling view's texts, and writes
 * a finished page to the preview file in the application folder.
 */
#include "ListingPreview.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/settings/AppContext.h"


namespace gavelry {

Auction listingAuction(const ListingTexts &texts)
{
    Auction auction;
    auction.Description = Value(texts.description);
    auction.AdDescription = texts.description;
    auction.Title = Value(texts.title);
    auction.ID = Value(texts.id);
    return auction;
}

void putListingIntoTheme(Theme &theme, const ListingTexts &texts)
{
    theme.UserImage1File = Value(texts.image1File);
    theme.UserImage2File = Value(texts.image2File);
    theme.UserImage1FileTitle = Value(texts.image1FileTitle);
    theme.UserImage2FileTitle = Value(texts.image2FileTitle);
    theme.BackgroundColor = Value(texts.backgroundColor);
}

QString previewFilePath()
{
    return AppContext::appFile(QStringLiteral("44321jjKD.htm"));
}

void writePreviewFile(const QString &path, const QString &page)
{
    // The mark is added as bytes after encoding, so it stays the file's first three bytes; the CR
    // LF is encoded along with the page.
    writeWholeFile(path, QByteArray("\xEF\xBB\xBF") + (page + QStringLiteral("\r\n")).toUtf8());
}

} // namespace gavelry
