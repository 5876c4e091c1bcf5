#pragma once

#include <QDialog>
#include <QStringList>

namespace gavelry {

// What the listing is checked for: the preview in the seller's browser or
// the sell form that publishes it.
enum class ListingUse { Preview, Publish };

// frmListingWarnings: what the listing checker found, shown before a
// listing is previewed or published. The seller may go on anyway ("Show
// anyway" for a preview, "Publish anyway" for the sell form); the listing is
// never changed behind his back.
class ListingWarnings : public QDialog
{
    Q_OBJECT
public:
    // True when there is nothing to warn about (no window is shown) or the
    // seller chose to go on; false for "Go back" or closing.
    static bool confirm(QWidget *owner, const QStringList &warnings, ListingUse use);

private:
    ListingWarnings(QWidget *owner, const QStringList &warnings, ListingUse use);
};

} // namespace gavelry
