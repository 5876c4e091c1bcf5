/*
 * Shows a dialog where the user ticks the auctions that are alternatives to auction m_id. The
 * constructor builds the label, the list and the OK and Cancel buttons, then fill() loads the list
 * through WantGroups. accept() sends m_id plus the ticked IDs to makeGroup() and closes the dialog
 * only when trapped() reports success.
 */
#include "WantOneWindow.h"
#include "WantGroups.h"
#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Clock.h"
#include "core/values/DateText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace gavelry {

WantOneWindow::WantOneWindow(std::shared_ptr<Database> database, const QString &id, QWidget *parent)
    : QDialog(parent)
    , m_database(std::move(database))
    , m_id(id)
{
    setObjectName(QStringLiteral("frmWantOne"));
    setWindowTitle(QStringLiteral("Want Only One"));
    lblAuction = new QLabel(QStringLiteral("Tick the auctions you would take instead of %1: you want only one of "
                                           "them. Winning one turns off the others' alarms.")
                                .arg(id),
                            this);
    lblAuction->setObjectName(QStringLiteral("lblAuction"));
    lblAuction->setWordWrap(true);
    lstAuctions = new QListWidget(this);
    lstAuctions->setObjectName(QStringLiteral("lstAuctions"));
    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &WantOneWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &WantOneWindow::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblAuction);
    layout->addWidget(lstAuctions);
    layout->addWidget(buttons);
    resize(520, 360);
    // The reads in fill() go through trapped(), as the write in accept() does.
    trapped([&] { fill(); });
}

// The open auctions, and the members of this one's group whatever their
// state, so that each can be unticked.
void WantOneWindow::fill()
{
    // m_id's group decides which rows start ticked.
    const auto group = WantGroups::groupOf(*m_database, m_id);
    // Members of the group come first, in close-date order. Open auctions that are not yet shown,
    // other than m_id itself, follow.
    QList<WantGroups::Auction> shown = WantGroups::othersOf(*m_database, m_id);
    for (const WantGroups::Auction &open : WantGroups::openAuctions(*m_database, Clock::now())) {
        if (open.id != m_id && std::none_of(shown.cbegin(), shown.cend(), [&](const auto &a) { return a.id == open.id; }))
            shown << open;
    }
    for (const WantGroups::Auction &auction : std::as_const(shown)) {
        QString text = auction.id + QStringLiteral("  ") + auction.item;
        if (auction.close.isValid())
            text += QStringLiteral("  (closes %1)").arg(DateText::generalDate(auction.close));
        // A row is ticked only when m_id is in a group. If m_id is in group 4, an auction in group
        // 4 is ticked, one in group 9 is marked as in another group, and one with no group is
        // plain.
        const bool member = group && auction.group == group;
        if (auction.group && !member)
            text += QStringLiteral("  [in another group]");
        auto *item = new QListWidgetItem(text, lstAuctions);
        // The ID is stored apart from the text, which also holds the item and the date; ticked()
        // reads it back from here.
        item->setData(Qt::UserRole, auction.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList WantOneWindow::ticked() const
{
    QStringList ids;
    for (int i = 0; i < lstAuctions->count(); ++i) {
        if (lstAuctions->item(i)->checkState() == Qt::Checked)
            ids << lstAuctions->item(i)->data(Qt::UserRole).toString();
    }
    return ids;
}

void WantOneWindow::accept()
{
    // A failed write leaves the window open with the ticks as they are.
    if (trapped([&] { WantGroups::makeGroup(*m_database, QStringList{m_id} + ticked()); }))
        QDialog::accept();
}

} // namespace gavelry
