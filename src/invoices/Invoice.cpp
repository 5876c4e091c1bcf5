/*
 * Collects each item's shipping cost, in item order, for CombinedShipping::of, and adds up the
 * items' whole sale prices.
 */
#include "Invoice.h"

namespace gavelry {

QVector<std::optional<Money>> Invoice::itemShipping() const
{
    QVector<std::optional<Money>> costs;
    for (const InvoiceItem &i : items)
        costs.append(i.shippingCost);
    return costs;
}

Money Invoice::itemsTotal() const
{
    Money sum;
    for (const InvoiceItem &i : items)
        sum = sum + i.price;
    return sum;
}

} // namespace gavelry
