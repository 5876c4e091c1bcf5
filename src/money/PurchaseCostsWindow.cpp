/*
 * A dialog for a purchase's tax, payment fees and currency. showCosts fills the boxes and keeps a
 * copy. OK runs acceptCosts, which builds new costs from the boxes and, only when every box reads,
 * replaces the copy and accepts. Cancel leaves the copy as showCosts set it.
 */
#include "PurchaseCostsWindow.h"
#include "AmountEdit.h"
#include "CostsForm.h"
#include "CurrencyFields.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace gavelry {

PurchaseCostsWindow::PurchaseCostsWindow(Database &database, const QString &homeCurrency, QWidget *parent)
    : QDialog(parent)
    , txtTax(CostsForm::amountBox(QStringLiteral("txtTax"), tr("Tax and import charges"), this))
    , txtPaymentFees(CostsForm::amountBox(QStringLiteral("txtPaymentFees"), tr("Payment fees"), this))
    , currency(new CurrencyFields(database, homeCurrency, this))
{
    setObjectName(QStringLiteral("frmPurchaseCosts"));
    setWindowTitle(tr("Purchase Costs"));
    auto *form = new QFormLayout;
    // Row labels are the accessible names given through amountBox.
    form->addRow(txtTax->accessibleName(), txtTax);
    form->addRow(txtPaymentFees->accessibleName(), txtPaymentFees);
    currency->addTo(form);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(CostsForm::okCancel(this, [this] { acceptCosts(); }));
}

void PurchaseCostsWindow::showCosts(const PurchaseCosts &costs)
{
    m_costs = costs;
    txtTax->setAmount(costs.tax);
    txtPaymentFees->setAmount(costs.paymentFees);
    currency->show(costs.currency);
}

void PurchaseCostsWindow::acceptCosts()
{
    // Fresh costs: every field comes from the form, and nothing carries over from m_costs.
    PurchaseCosts costs;
    // A box that does not read leaves the dialog open and m_costs unchanged.
    if (!CostsForm::readAmounts(this, {{txtTax, &costs.tax}, {txtPaymentFees, &costs.paymentFees}}))
        return;
    QString problem;
    const auto chosen = currency->read(&problem);
    if (!chosen) {
        // The problem text is passed along with the currency box it concerns, and the dialog stays
        // open.
        CostsForm::complain(this, problem, currency->txtCurrency);
        return;
    }
    costs.currency = *chosen;
    m_costs = costs;
    accept();
}

} // namespace gavelry
