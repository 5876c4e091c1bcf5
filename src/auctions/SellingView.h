#pragma once

#include "DetailView.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace gavelry {

class DataNavigator;
class ImageUpload;
class SaleCostsCompanion;
class SaleNetPanel;
class SellFormFetch;
class StepTrap;
class RecordSource;
class StudioTab;

// frmselling: one auction the user runs as seller, with its notes and the
// Auction Studio in which its listing page is designed. Unlike the buying
// view, its record source has no event handling of its own.
class SellingView : public DetailView
{
    Q_OBJECT
public:
    explicit SellingView(QWidget *parent = nullptr);

    StudioTab *studio() const { return m_studio; }

    // Lists the stored themes on the studio tab.
    void refreshThemeList();

    QTabWidget *SSTab1;
    QStatusBar *status;

    // Bound boxes of the "General" tab.
    QLineEdit *idTB;
    QLineEdit *linkTB;
    QLineEdit *titleTB;
    QLineEdit *locationTB;
    QLineEdit *buyerNameTB;
    QLineEdit *buyerEmailTB;
    QLineEdit *Text7;
    QLineEdit *openDateTimeTB;
    QLineEdit *closeDateTimeTB;
    QLineEdit *paymentReceivedTB;
    QLineEdit *itemShippedTB;
    QLineEdit *Text2;
    QLineEdit *Text4;
    QLineEdit *soldPriceTB;
    QLineEdit *shippingCostTB;
    QLineEdit *numberOfItemsTB;
    // "Notes".
    QPlainTextEdit *Text1;
    // Unbound: the stored row's total (emptied by New), not what is typed.
    QLabel *totalL;
    // What the sale earns, from the price and shipping as typed and its
    // costs, with the button that opens them.
    SaleNetPanel *fraSaleNet = nullptr;
    // Beside Ship Company: the sale's tracking number, kept with the row,
    // and the button that opens the carrier's tracking page for it.
    QLineEdit *txtTrackingNumber = nullptr;
    QPushButton *cmdTrack = nullptr;

    // The auction site's sell form pieces, read at load.
    QString descriptionToken;
    QString userIDToken;
    QString titleToken;
    QString passwordToken;
    QString locationToken;
    QString ebayStartScreenURL;
    // The listing page built by the last Start Auction.
    QString httpAd;

    // The buttons' handlers.
    void newRecord();
    void deleteRecord();
    void updateRecord();
    void goToAuction();
    void generateWinningLetter();
    // "Start  Auction": fetches the sell form and opens it pre-filled.
    void startAuction();
    // The running fetch of the sell form, and the page as received.
    SellFormFetch *sellForm() const { return m_sellForm; }
    // "Upload Images": sends the listing's pictures to the image host.
    void uploadImages();
    ImageUpload *upload() const { return m_upload; }
    // "Costs...": the sale's costs, kept with the row.
    void editSaleCosts();
    // "Track": the tracking page of the number as typed, at the carrier the
    // Ship Company box names.
    void trackShipment();

public Q_SLOTS:
    // Stays open while pictures are being sent: the upload ends with its
    // own steps, which need the window.
    void reject() override;

protected:
    // A view that closes ends its fetch and its upload.
    void hideEvent(QHideEvent *event) override;

private:
    void load();
    void readFormTokens(StepTrap &steps);
    void buildLayout();
    QWidget *buildGeneralTab();
    QWidget *buildNotesTab();
    void bindBoxes();

    void showStatus(int panel, const QString &text);
    void addSaleCosts();
    void showSaleNet();
    void addTracking();
    void offerCarriers();

    StudioTab *m_studio;
    SellFormFetch *m_sellForm;
    ImageUpload *m_upload;
    SaleCostsCompanion *m_saleCosts = nullptr; // owned by the record source
    QString m_homeCurrency;
};

} // namespace gavelry
