#pragma once

#include <QDialog>
#include <QStringList>

namespace gavelry {

// frmListingWarnings: what the listing checker found, shown before a
// listing is previewed or published. The seller may publish anyway; the
// listing is never changed behind his back.
class ListingWarnings : public QDialog
{
    Q_OBJECT
public:
    // True when there is nothing to warn about (no window is shown) or the
    // seller chose "Publish anyway"; false for "Go back" or closing.
    static bool confirm(QWidget *owner, const QStringList &warnings);

private:
    ListingWarnings(QWidget *owner, const QStringList &warnings);
};

} // namespace gavelry
