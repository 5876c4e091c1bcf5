#include "ListingPreview.h"
#include "core/AppContext.h"
#include "core/RuntimeError.h"

#include <QFile>

namespace gavelry {

namespace {

constexpr int PathFileAccessError = 75;

} // namespace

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
    QFile file(path);
    const auto failed = [&] {
        raise(PathFileAccessError,
              QStringLiteral("Path/File access error (%1: %2)").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failed();
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + (page + QStringLiteral("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        failed();
    file.close();
    if (file.error() != QFileDevice::NoError)
        failed();
}

} // namespace gavelry
