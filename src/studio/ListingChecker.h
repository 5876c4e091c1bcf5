#pragma once

#include <QString>
#include <QStringList>

namespace gavelry {

// What goes into a listing: the page as it will be published, the
// description the seller typed (the part of the page that is his HTML), and
// the picture files that go with it.
struct ListingCheckInput
{
    QString page;
    QString description;
    QStringList pictureFiles;
};

// The limits auction sites apply today.
constexpr qint64 MaxListingPageBytes = 500 * 1024;
constexpr qint64 MaxPictureBytes = 5 * 1024 * 1024;

// What auction sites refuse or browsers block in a listing, one warning a
// line, in the order: pictures addressed over plain http, active content in
// the description (<script>, <form>, <iframe>, <object>, <embed>, event
// handler attributes, javascript: addresses), a page over 500 KB, pictures
// over 5 MB. Empty when nothing is found. Changes nothing: the seller
// decides.
QStringList checkListing(const ListingCheckInput &input);

} // namespace gavelry
