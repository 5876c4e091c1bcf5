/*
 * Shows the net of a sale in the sale's currency beside a Costs button, whose click the owning
 * view connects. For a sale in a foreign currency, a second line adds an approximate home-currency
 * amount at the sale's rate. showNet computes the net through SaleCosts. clear blanks and hides
 * both lines.
 */
#include "SaleNetPanel.h"
#include "money/MoneyText.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace gavelry {

SaleNetPanel::SaleNetPanel(QWidget *parent)
    : QFrame(parent)
    , lblSaleNet(new QLabel(this))
    , lblSaleNetHome(new QLabel(this))
    , cmdSaleCosts(new QPushButton(tr("Costs..."), this))
{
    setObjectName(QStringLiteral("fraSaleNet"));
    lblSaleNet->setObjectName(QStringLiteral("lblSaleNet"));
    lblSaleNet->setToolTip(tr("Price and shipping charged, less fees, postage paid, packing and the item's cost"));
    lblSaleNetHome->setObjectName(QStringLiteral("lblSaleNetHome"));
    cmdSaleCosts->setObjectName(QStringLiteral("cmdSaleCosts"));
    cmdSaleCosts->setToolTip(tr("Fees, postage, packing, the item's cost and the currency of this sale"));
    // Not auto-default, so taking focus does not make it the dialog's default button.
    cmdSaleCosts->setAutoDefault(false);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblSaleNet, 0, 0);
    grid->addWidget(cmdSaleCosts, 0, 1);
    // The home line spans both columns, under the net and the button.
    grid->addWidget(lblSaleNetHome, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    // Shown only for a sale in another currency: an empty line would push
    // the net below its caption.
    lblSaleNetHome->hide();
}

void SaleNetPanel::showNet(std::optional<Money> price, std::optional<Money> shipping, const SaleCosts &costs,
                           const QString &homeCurrency)
{
    // A missing amount blanks the panel instead of showing a net built from part of the sum.
    if (!price || !shipping) {
        clear();
        return;
    }
    const Money net = costs.net(*price, *shipping);
    const auto &currency = costs.currency;
    lblSaleNet->setText(MoneyText::show(net, currency.isHome() ? homeCurrency : currency.code));
    lblSaleNetHome->setVisible(!currency.isHome());
    if (currency.isHome()) {
        lblSaleNetHome->clear();
        return;
    }
    // Only an approximation: to the cent is enough.
    const Money home = Money::fromUnits(divideRoundHalfEven(currency.rate.toHome(net).units(), 100) * 100);
    lblSaleNetHome->setText(tr("\u2248 %1 at %2").arg(MoneyText::show(home, homeCurrency), currency.rate.toText()));
}

void SaleNetPanel::clear()
{
    lblSaleNet->clear();
    lblSaleNetHome->clear();
    // Hidden as well as cleared, so the empty second line takes no room.
    lblSaleNetHome->hide();
}

} // namespace gavelry
