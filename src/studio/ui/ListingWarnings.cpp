#include "ListingWarnings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gavelry {

bool ListingWarnings::confirm(QWidget *owner, const QStringList &warnings)
{
    if (warnings.isEmpty())
        return true;
    ListingWarnings dialog(owner, warnings);
    return dialog.exec() == QDialog::Accepted;
}

ListingWarnings::ListingWarnings(QWidget *owner, const QStringList &warnings)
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
    QPushButton *publish = buttons->addButton(QStringLiteral("Publish anyway"), QDialogButtonBox::AcceptRole);
    publish->setObjectName(QStringLiteral("cmdPublishAnyway"));
    QPushButton *back = buttons->addButton(QStringLiteral("Go back"), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("cmdGoBack"));
    // Enter goes back: publishing what sites refuse takes a deliberate click.
    back->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(560, 260);
}

} // namespace gavelry
