#include "ListingChecker.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace gavelry {

namespace {

constexpr auto Insensitive = QRegularExpression::CaseInsensitiveOption;

// Picture addresses of the page: src and background attributes, quoted or
// not.
void insecurePictures(const QString &page, QStringList &warnings)
{
    static const QRegularExpression address(
        QStringLiteral(R"((?:\bsrc|\bbackground)\s*=\s*["']?\s*(http://[^"'\s>]+))"), Insensitive);
    QSet<QString> seen;
    for (const auto &match : address.globalMatch(page)) {
        const QString url = match.captured(1);
        if (!seen.contains(url)) {
            seen.insert(url);
            warnings << QStringLiteral("Picture address is not HTTPS (browsers block it on a secure page): ") + url;
        }
    }
}

void activeContent(const QString &description, QStringList &warnings)
{
    for (const char *tag : {"script", "form", "iframe", "object", "embed"}) {
        const QRegularExpression open(QStringLiteral(R"(<\s*%1\b)").arg(QLatin1String(tag)), Insensitive);
        if (open.match(description).hasMatch())
            warnings << QStringLiteral("The description contains <%1>, which auction sites refuse.")
                            .arg(QLatin1String(tag));
    }
    // An attribute named on... inside a tag: onclick=, onerror =, ONLOAD=.
    static const QRegularExpression handler(QStringLiteral(R"(<[^>]*?[\s/"'](on[a-z]+)\s*=)"), Insensitive);
    QSet<QString> handlers;
    for (const auto &match : handler.globalMatch(description))
        handlers.insert(match.captured(1).toLower());
    QStringList names(handlers.begin(), handlers.end());
    names.sort();
    for (const QString &name : names)
        warnings << QStringLiteral("The description contains the event handler %1=, which auction sites refuse.")
                        .arg(name);
    static const QRegularExpression script(QStringLiteral(R"(javascript\s*:)"), Insensitive);
    if (script.match(description).hasMatch())
        warnings << QStringLiteral("The description contains a javascript: address, which auction sites refuse.");
}

QString kilobytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
}

} // namespace

QStringList checkListing(const ListingCheckInput &input)
{
    QStringList warnings;
    insecurePictures(input.page, warnings);
    activeContent(input.description, warnings);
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
