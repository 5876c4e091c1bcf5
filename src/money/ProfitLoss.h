#pragma once

#include "core/values/Money.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <functional>

namespace gavelry {

class Database;

// What the sales of a period earned and what its buying cost, every amount
// in the home currency.
//
// The sales are the selling rows that closed in the period, with their
// costs from sellingCosts (none kept: nought):
//   revenue          the sold price
//   shipping         the shipping the buyer was charged
//   fees             the site's fee and the payment fee
//   postage          the postage paid and the packing
//   shipping margin  shipping charged less postage and packing
//   cost of goods    what the item cost
//   net              revenue + shipping - fees - postage - cost of goods
// The purchases are the buying rows won ("Auction Won") that closed in the
// period: bid, shipping, tax and payment fees (buyingCosts).
//
// An auction in another currency has each of its amounts converted on its
// own with the rate kept beside it, to four decimals (half to even), before
// anything is added; so a figure is the same whichever way it is summed
// (by site, by month, in all). Sums are exact: money is read as whole
// ten-thousandths and added as Money, never as floating point.
struct SaleFigures
{
    Money revenue;
    Money shipping;
    Money fees;
    Money postage;
    Money costOfGoods;
    int sales = 0;

    Money shippingMargin() const { return shipping - postage; }
    Money net() const { return revenue + shipping - fees - postage - costOfGoods; }

    SaleFigures &operator+=(const SaleFigures &other);
    bool operator==(const SaleFigures &) const = default;
};

struct PurchaseFigures
{
    Money total;
    int purchases = 0;

    bool operator==(const PurchaseFigures &) const = default;
};

struct ProfitLoss
{
    // The period: close dates from `from` (inclusive) to `to` (exclusive).
    QDate from;
    QDate to;
    // The currency the figures are in; empty until the user names one.
    QString homeCurrency;

    // By the site as the selling row names it (an empty name for none).
    QMap<QString, SaleFigures> bySite;
    // By the first day of each month of the period, every month present.
    QMap<QDate, SaleFigures> byMonth;
    QMap<QDate, PurchaseFigures> purchasesByMonth;
    SaleFigures sales;
    PurchaseFigures purchases;
    // Sales and purchases converted from another currency.
    int convertedRows = 0;

    // Reads the period from `database`. `wanted` is asked now and then; when
    // it says no, the reading stops and what was read so far comes back.
    static ProfitLoss compute(Database &database, const QDate &from, const QDate &to,
                              const std::function<bool()> &wanted = {});
};

} // namespace gavelry
