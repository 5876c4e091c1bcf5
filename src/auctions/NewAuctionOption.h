#pragma once

#include <QDialog>

class QRadioButton;

namespace gavelry {

// frmNewAuctionOption ("Question"): a buyer or a seller auction?
class NewAuctionOption : public QDialog
{
    Q_OBJECT
public:
    explicit NewAuctionOption(QWidget *parent = nullptr);

Q_SIGNALS:
    // "Go": run the new-auction command for this side; the chooser closes
    // once the detail view it opened has closed.
    void newBuyerAuction();
    void newSellerAuction();

private:
    QRadioButton *m_buyer;
    QRadioButton *m_seller;
};

} // namespace gavelry
