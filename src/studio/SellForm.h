#pragma once

#include <QString>

namespace gavelry {

// The snippets of the auction site's sell form page that are replaced by
// pre-filled fields (the EbayData row).
struct SellFormTokens
{
    QString password;
    QString userID;
    QString location;
    QString title;
    QString description;
};

// What the fields carry.
struct SellFormValues
{
    QString password;
    QString userID;
    QString location;
    QString title;
    // The listing page in its remote form.
    QString listingPage;
};

// Replaces, in the order password, user ID, location, title, description,
// the first occurrence of each token by its field. Tokens are looked for in
// the received page only, never inside a field put in before; a token that
// does not occur, and an empty one, changes nothing. The values are escaped for where they
// stand, so the browser's fields hold them exactly as given.
QString fillSellForm(const QString &page, const SellFormTokens &tokens, const SellFormValues &values);

// "44321jdssjKD.htm" in the application folder.
QString sellFormFilePath();

// Creates or replaces the file with the page and a CR LF, in the named
// encoding (UTF-8 when Qt does not know it; a character the encoding cannot
// hold as a numeric character reference), readable and writable by the
// owner only, also when the file existed with wider rights: it holds the
// user's password. Fails with 75 (path/file access error).
void writeSellFormFile(const QString &path, const QString &page, const QString &encoding);

// The browser has read the filled form long before the program ends, so the
// password is left on disk no longer than the program runs: the file goes
// at the end, and one a killed run left goes at the next start.
void removeSellFormFile();

} // namespace gavelry
