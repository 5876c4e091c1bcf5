/*
 * Edits a copy of one sale's costs. showCosts fills the boxes from a SaleCosts and keeps the
 * sale's site, dates and amounts for the fee rule; OK runs acceptCosts, which checks every box and
 * the currency before replacing what costs() returns. Typing in either fee box marks the fees as
 * the user's own, and filling them from the rule marks them as the rule's again. Choosing or
 * typing a purchase ID fills the item cost from that purchase, and a later currency change refills
 * it only while the box still holds what the link filled. showCosts must run before the window is
 * used, since the fee rule reads the sale it kept.
 */
#include "SaleCostsWindow.h"
#include "AmountEdit.h"
#include "CostsForm.h"
#include "CurrencyFields.h"
#include "ResoldPurchase.h"
#include "SaleFees.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gavelry {

SaleCostsWindow::SaleCostsWindow(Database &database, const QString &homeCurrency, QWidget *parent)
    : QDialog(parent)
    , m_database(database)
    , m_home(homeCurrency)
{
    setObjectName(QStringLiteral("frmSaleCosts"));
    setWindowTitle(tr("Sale Costs"));
    buildLayout();
}

void SaleCostsWindow::buildLayout()
{
    txtSiteFees = CostsForm::amountBox(QStringLiteral("txtSiteFees"), tr("Site fees"), this);
    txtPaymentFees = CostsForm::amountBox(QStringLiteral("txtPaymentFees"), tr("Payment fees"), this);
    cmdFillFees = new QPushButton(tr("Fill from fee rule"), this);
    cmdFillFees->setObjectName(QStringLiteral("cmdFillFees"));
    // Not auto-default, so pressing Enter in a box does not press it and overwrite the fees.
    cmdFillFees->setAutoDefault(false);
    lblFeeSource = new QLabel(this);
    lblFeeSource->setObjectName(QStringLiteral("lblFeeSource"));
    lblFeeSource->setWordWrap(true);
    txtPostagePaid = CostsForm::amountBox(QStringLiteral("txtPostagePaid"), tr("Postage paid"), this);
    txtPacking = CostsForm::amountBox(QStringLiteral("txtPacking"), tr("Packing"), this);
    cboBoughtId = new QComboBox(this);
    cboBoughtId->setObjectName(QStringLiteral("cboBoughtId"));
    cboBoughtId->setEditable(true);
    // Typed IDs are never added as items, so the list holds only the blank entry and the listed
    // purchases, which boughtId relies on.
    cboBoughtId->setInsertPolicy(QComboBox::NoInsert);
    cboBoughtId->setToolTip(tr("The buying auction this sale resells: choose it, or type its ID"));
    txtItemCost = CostsForm::amountBox(QStringLiteral("txtItemCost"), tr("Item cost"), this);
    currency = new CurrencyFields(m_database, m_home, this);

    auto *form = new QFormLayout;
    form->addRow(txtSiteFees->accessibleName(), txtSiteFees);
    form->addRow(txtPaymentFees->accessibleName(), txtPaymentFees);
    form->addRow(cmdFillFees, lblFeeSource);
    form->addRow(txtPostagePaid->accessibleName(), txtPostagePaid);
    form->addRow(txtPacking->accessibleName(), txtPacking);
    form->addRow(tr("Resells purchase"), cboBoughtId);
    form->addRow(txtItemCost->accessibleName(), txtItemCost);
    currency->addTo(form);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // OK goes through acceptCosts, so a box that does not read keeps the window open.
    layout->addLayout(CostsForm::okCancel(this, [this] { acceptCosts(); }));

    // Only what the user types makes the fees his own; what the rule
    // fills does not.
    for (AmountEdit *fee : {txtSiteFees, txtPaymentFees})
        connect(fee, &QLineEdit::textEdited, this, [this] { setFeesByHand(true); });
    connect(cmdFillFees, &QPushButton::clicked, this, &SaleCostsWindow::fillFees);
    // A chosen item and a finished edit can both fire for one change; linkPurchase ignores an ID
    // it already has, so the item cost is filled once.
    connect(cboBoughtId, &QComboBox::activated, this, &SaleCostsWindow::linkPurchase);
    connect(cboBoughtId->lineEdit(), &QLineEdit::editingFinished, this, &SaleCostsWindow::linkPurchase);
    connect(currency, &CurrencyFields::changed, this, &SaleCostsWindow::refillItemCost);
}

void SaleCostsWindow::showCosts(const SaleCosts &costs, const Sale &sale)
{
    m_costs = costs;
    m_sale = sale;
    // Drops a fill from an earlier showing so a currency change cannot refill the item cost with
    // it.
    m_filledCost.reset();
    txtSiteFees->setAmount(costs.siteFees);
    txtPaymentFees->setAmount(costs.paymentFees);
    setFeesByHand(costs.feesByHand);
    txtPostagePaid->setAmount(costs.postagePaid);
    txtPacking->setAmount(costs.packing);
    txtItemCost->setAmount(costs.itemCost);
    currency->show(costs.currency);
    // Also sets m_linkedId to the stored link, so finishing an edit without changing it leaves the
    // stored item cost as it is.
    listPurchases(costs.boughtId);
}

void SaleCostsWindow::listPurchases(const QString &linked)
{
    cboBoughtId->clear();
    // Index 0 is the blank entry meaning no link; each purchase's text is its ID and item, its
    // data the bare ID.
    cboBoughtId->addItem(QString());
    StepTrap steps;
    steps.run([&] {
        for (const auto &purchase : ResoldPurchase::candidates(m_database, ListedPurchases))
            cboBoughtId->addItem(purchase.item.isEmpty() ? purchase.id : purchase.id + QStringLiteral(" - ") + purchase.item,
                                 purchase.id);
    });
    // Without the list the ID can still be typed.
    steps.drop();
    m_linkedId = linked;
    // An empty link selects the blank entry; a link not among the listed purchases, such as one
    // older than the ListedPurchases newest, is shown as typed text.
    const int listed = linked.isEmpty() ? 0 : cboBoughtId->findData(linked);
    if (listed >= 0)
        cboBoughtId->setCurrentIndex(listed);
    else
        cboBoughtId->setEditText(linked);
}

void SaleCostsWindow::setFeesByHand(bool byHand)
{
    m_feesByHand = byHand;
    lblFeeSource->setText(byHand ? tr("Typed by hand: the fee rule no longer fills them.")
                                 : tr("Filled from the site's fee rule when the sale is marked paid."));
}

void SaleCostsWindow::fillFees()
{
    std::optional<FeeRule::Fees> fees;
    // Errors raised while loading the rules go to trapped; with no rule both boxes keep what they
    // had.
    trapped([&] {
        fees = SaleFees::byRule(FeeRules::load(m_database), m_sale.site, m_sale.closed, m_sale.paid, m_sale.price,
                                m_sale.shipping);
        if (!fees) {
            showMessage(tr("There is no fee rule for '%1' on the day this sale closed or was paid.")
                            .arg(m_sale.site.trimmed()),
                        MsgIcon::Information, MsgButtons::Ok, this);
            return;
        }
        txtSiteFees->setAmount(fees->site);
        txtPaymentFees->setAmount(fees->payment);
        // The amounts came from the rule, not from typing, so the fees are the rule's again.
        setFeesByHand(false);
    });
}

QString SaleCostsWindow::boughtId() const
{
    const QString text = cboBoughtId->currentText().trimmed();
    const int listed = cboBoughtId->findText(text);
    // Index 0 is the blank entry, so only a listed purchase gives its data: text 'A12 - Lamp'
    // found at index 3 gives 'A12', while a typed 'A12' matches no item text and comes back as it
    // is.
    return listed > 0 ? cboBoughtId->itemData(listed).toString() : text;
}

// Linking a purchase fills the item cost with what it cost in all, in the
// sale's currency as the boxes name it.
void SaleCostsWindow::linkPurchase()
{
    const QString id = boughtId();
    if (id == m_linkedId)
        return;
    m_linkedId = id;
    m_filledCost.reset();
    // Clearing the link keeps whatever item cost the box holds.
    if (id.isEmpty())
        return;
    m_filledCost = purchaseCost(id, true);
    if (m_filledCost)
        txtItemCost->setAmount(*m_filledCost);
}

void SaleCostsWindow::refillItemCost()
{
    // Example: the link filled 12.00 and the user then typed 15.00, so the box no longer equals
    // the fill and stays as typed.
    if (!m_filledCost || txtItemCost->amount() != m_filledCost)
        return;
    // tellUser is false, so editing the currency never pops up complaints.
    if (const auto cost = purchaseCost(m_linkedId, false)) {
        m_filledCost = cost;
        txtItemCost->setAmount(*cost);
    }
}

// None when the boxes name no currency or no purchase has the ID; the
// user is told only when he asked for the link.
std::optional<Money> SaleCostsWindow::purchaseCost(const QString &id, bool tellUser)
{
    QString problem;
    const auto saleCurrency = currency->read(&problem);
    if (!saleCurrency) {
        if (tellUser)
            CostsForm::complain(this, problem, currency->txtCurrency);
        return std::nullopt;
    }
    std::optional<Money> cost;
    // A raised error goes to trapped and counts as no cost.
    if (!trapped([&] { cost = ResoldPurchase::itemCost(m_database, id, *saleCurrency); }))
        return std::nullopt;
    if (!cost && tellUser)
        CostsForm::complain(this, tr("No buying auction has the ID '%1'.").arg(id), cboBoughtId);
    return cost;
}

void SaleCostsWindow::acceptCosts()
{
    SaleCosts costs;
    if (!CostsForm::readAmounts(this, {{txtSiteFees, &costs.siteFees},
                                       {txtPaymentFees, &costs.paymentFees},
                                       {txtPostagePaid, &costs.postagePaid},
                                       {txtPacking, &costs.packing},
                                       {txtItemCost, &costs.itemCost}}))
        return;
    QString problem;
    const auto chosen = currency->read(&problem);
    if (!chosen) {
        CostsForm::complain(this, problem, currency->txtCurrency);
        return;
    }
    costs.currency = *chosen;
    costs.feesByHand = m_feesByHand;
    costs.boughtId = boughtId();
    // A link kept from before stands even when its purchase is gone.
    if (costs.boughtId != m_costs.boughtId && !costs.boughtId.isEmpty() && !purchaseCost(costs.boughtId, true))
        return;
    // m_costs changes only here, once every check has passed, so Cancel or a refused OK leaves
    // costs() as it was shown.
    m_costs = costs;
    accept();
}

} // namespace gavelry
