#pragma once

#include "money/SaleCosts.h"

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;

namespace gavelry {

// fraSaleNet: what the sale shown earned, read-only, with the button that
// opens its costs; the view puts it under its total, captioned "Net". In the sale's currency and, for a sale in another one,
// in the home currency at its rate.
class SaleNetPanel : public QFrame
{
    Q_OBJECT
public:
    explicit SaleNetPanel(QWidget *parent = nullptr);

    // The net of a sale at `price` with `shipping` charged; none (a price
    // that is not an amount, or no row) shows nothing.
    void showNet(std::optional<Money> price, std::optional<Money> shipping, const SaleCosts &costs,
                 const QString &homeCurrency);
    void clear();

    QLabel *lblSaleNet;
    QLabel *lblSaleNetHome;
    QPushButton *cmdSaleCosts;
};

} // namespace gavelry
