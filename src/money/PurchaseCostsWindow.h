#pragma once

#include "PurchaseCosts.h"

#include <QDialog>

namespace gavelry {

class AmountEdit;
class CurrencyFields;
class Database;

// frmPurchaseCosts: what a purchase cost beyond bid and shipping. It edits
// a copy; the view that opens it keeps what OK took with its row, saved when
// the row is.
class PurchaseCostsWindow : public QDialog
{
    Q_OBJECT
public:
    PurchaseCostsWindow(Database &database, const QString &homeCurrency, QWidget *parent = nullptr);

    void showCosts(const PurchaseCosts &costs);
    // What OK took.
    const PurchaseCosts &costs() const { return m_costs; }

    AmountEdit *txtTax;
    AmountEdit *txtPaymentFees;
    CurrencyFields *currency;

private:
    void acceptCosts();

    PurchaseCosts m_costs;
};

} // namespace gavelry
