#pragma once

#include <QString>
#include <QStringList>

namespace gavelry {

// What goes into a listing: the page as it will be published (title,
// description and picture addresses included) and the picture files that go
// with it.
struct ListingCheckInput
{
    QString page;
    QStringList pictureFiles;
};

// The limits auction sites apply today.
constexpr qint64 MaxListingPageBytes = 500 * 1024;
constexpr qint64 MaxPictureBytes = 5 * 1024 * 1024;

// What auction sites refuse or browsers block in a listing, one warning a
// line, in the order: pictures addressed over plain http; active content
// anywhere in the page (<script>, <form>, <iframe>, <object>, <embed>,
// <frame>, <base>, <link>, <meta http-equiv=refresh>, event handler
// attributes, javascript: addresses, styles with expression( or
// url(javascript:); character references are read and blanks and control
// characters inside a scheme dropped, as browsers do); a page over 500 KB;
// pictures over 5 MB. Empty when nothing is found. Changes nothing: the
// seller decides.
QStringList checkListing(const ListingCheckInput &input);

} // namespace gavelry
