/*
 * Offers a buyer or a seller auction entry in a small fixed-size dialog: Go emits the signal for
 * the checked radio button and then accepts, and Cancel rejects.
 */
#include "NewAuctionOption.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gavelry {

NewAuctionOption::NewAuctionOption(QWidget *parent)
    : QDialog(parent)
    , m_buyer(new QRadioButton(QStringLiteral("Buyer Auction Entry")))
    , m_seller(new QRadioButton(QStringLiteral("Seller Auction Entry")))
{
    setObjectName(QStringLiteral("frmNewAuctionOption"));
    setWindowTitle(QStringLiteral("Question"));
    // Title and close button only, with no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_buyer->setObjectName(QStringLiteral("optBuyerAuction"));
    m_seller->setObjectName(QStringLiteral("optSellerAuction"));
    // Buyer is preselected, so Go with nothing changed emits newBuyerAuction.
    m_buyer->setChecked(true);

    auto *go = new QPushButton(QStringLiteral("Go"));
    go->setObjectName(QStringLiteral("Command1"));
    // As the default button, Go is pressed by Enter.
    go->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_buyer);
    layout->addWidget(m_seller);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(go, &QPushButton::clicked, this, [this] {
        // The signal is emitted before accept(), so whatever it starts runs while the chooser is
        // still open.
        if (m_seller->isChecked())
            Q_EMIT newSellerAuction();
        else
            Q_EMIT newBuyerAuction();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace gavelry
