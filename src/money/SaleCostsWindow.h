#pragma once

#include "SaleCosts.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace gavelry {

class AmountEdit;
class CurrencyFields;
class Database;

// frmSaleCosts: what a sale cost beyond its price. It edits a copy; the
// view that opens it keeps what OK took with its row, saved when the row is.
class SaleCostsWindow : public QDialog
{
    Q_OBJECT
public:
    // What the fee rule goes by, as the view's boxes show it.
    struct Sale
    {
        QString site;
        QDate closed;
        QDate paid;
        Money price;
        Money shipping;
    };

    SaleCostsWindow(Database &database, const QString &homeCurrency, QWidget *parent = nullptr);

    void showCosts(const SaleCosts &costs, const Sale &sale);
    // What OK took.
    const SaleCosts &costs() const { return m_costs; }

    AmountEdit *txtSiteFees;
    AmountEdit *txtPaymentFees;
    QPushButton *cmdFillFees;
    QLabel *lblFeeSource;
    AmountEdit *txtPostagePaid;
    AmountEdit *txtPacking;
    QComboBox *cboBoughtId;
    AmountEdit *txtItemCost;
    CurrencyFields *currency;

private:
    // The most purchases the list offers; an older one is linked by typing
    // its ID.
    static constexpr int ListedPurchases = 2000;

    void buildLayout();
    void listPurchases(const QString &linked);
    void setFeesByHand(bool byHand);
    void fillFees();
    // The ID the purchase box names: a listed one's, or the one typed.
    QString boughtId() const;
    void linkPurchase();
    // The linked purchase's cost again, in the currency now named, unless
    // the user changed the item cost since it was filled.
    void refillItemCost();
    std::optional<Money> purchaseCost(const QString &id, bool tellUser);
    void acceptCosts();

    Database &m_database;
    QString m_home;
    Sale m_sale;
    SaleCosts m_costs;
    bool m_feesByHand = false;
    QString m_linkedId;
    // What linking filled the item cost with.
    std::optional<Money> m_filledCost;
};

} // namespace gavelry
