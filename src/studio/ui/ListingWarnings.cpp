/*
 * Shows the listing checker's findings in a modal dialog and turns the seller's answer into true
 * or false. confirm builds the dialog on the stack only when there are warnings and runs it with
 * exec, so the call returns once the seller has chosen. The accept and reject roles of the two
 * buttons decide what exec returns.
 */
#include "ListingWarnings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gavelry {

bool ListingWarnings::confirm(QWidget *owner, const QStringList &warnings, ListingUse use)
{
    // No warnings: no window is built, and the answer is to go on.
    if (warnings.isEmpty())
        return true;
    ListingWarnings dialog(owner, warnings, use);
    return dialog.exec() == QDialog::Accepted;
}

ListingWarnings::ListingWarnings(QWidget *owner, const QStringList &warnings, ListingUse use)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmListingWarnings"));
    setWindowTitle(QStringLiteral("Check Your Listing"));
    auto *intro = new QLabel(
        QStringLiteral("Auction sites may refuse this listing, or browsers block parts of it:"), this);
    auto *list = new QListWidget(this);
    list->setObjectName(QStringLiteral("lstWarnings"));
    list->addItems(warnings);
    list->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    // Only the go-on button's caption and object name depend on the use; Publish gets "Publish
    // anyway" and cmdPublishAnyway.
    const bool preview = use == ListingUse::Preview;
    QPushButton *goOn = buttons->addButton(preview ? QStringLiteral("Show anyway") : QStringLiteral("Publish anyway"),
                                           QDialogButtonBox::AcceptRole);
    goOn->setObjectName(preview ? QStringLiteral("cmdShowAnyway") : QStringLiteral("cmdPublishAnyway"));
    QPushButton *back = buttons->addButton(QStringLiteral("Go back"), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("cmdGoBack"));
    // Enter goes back: going on with what sites refuse takes a deliberate click.
    back->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    // Stretch factor 1 gives the warning list any extra height when the window grows.
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(560, 260);
}

} // namespace gavelry
