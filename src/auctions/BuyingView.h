#pragma once

#include "DetailView.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gavelry {

class BuyingCloseZone;
class DataNavigator;
class PurchaseCostsCompanion;
class RecordSource;

// frmbuying: one auction the user bids on.
class BuyingView : public DetailView
{
    Q_OBJECT
public:
    explicit BuyingView(QWidget *parent = nullptr);

    // Bound boxes.
    QLineEdit *idTB;
    QLineEdit *linkTB;
    QLineEdit *itemTB; // txtFields(5)
    QLineEdit *Text4;
    QLineEdit *sellerNameTB;
    QLineEdit *sellerEmailTB;
    QLineEdit *Text7;
    QPlainTextEdit *Text1;
    QLineEdit *openDateTimeTB;
    QLineEdit *closeDateTimeTB;
    QComboBox *Combo1;
    QLineEdit *paymentSentTB;
    QLineEdit *itemReceivedTB;
    QLineEdit *bidTB;
    QLineEdit *shippingCostTB;
    QLineEdit *numberOfItemsTB;
    // Unbound: the stored row's total (emptied by New), not what is typed.
    QLabel *totalL;
    // The close as the site shows it, for an auction entered in its zone.
    QLabel *lblZoneClose;
    // The auction's "want only one" alternatives, and the button to pick them.
    QLabel *lblWantGroup;
    QPushButton *cmdWantOne;

    // The buttons' handlers.
    void newRecord();
    void deleteRecord();
    void updateRecord();
    void openAlarms();
    // frmWantOne, for the row saved first.
    void pickAlternatives();
    void goToAuction();
    void generateLetter();
    // The close date picker, with the zones.
    void pickCloseDate();
    // "Costs...": tax, payment fees and currency, kept with the row.
    void editPurchaseCosts();

private:
    void buildLayout();
    QWidget *buildWantGroupRow();
    void showWantGroup();
    // `statusBefore`: the row's status as stored before the save.
    void disarmAlternativesIfWon(const QString &statusBefore);
    void bindBoxes();
    void showAlarmOptions(const QString &id);
    void addPurchaseCosts();

    BuyingCloseZone *m_closeZone = nullptr; // owned by the record source
    PurchaseCostsCompanion *m_purchaseCosts = nullptr; // owned by the record source
};

} // namespace gavelry
