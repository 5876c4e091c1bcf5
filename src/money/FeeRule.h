#pragma once

#include "core/values/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace gavelry {

class Database;

// What an auction site charges for a sale, from a date on: a percentage of
// the final price (with or without the shipping charged), a fixed amount
// per sale, at most the cap; and for the payment a percentage of what the
// buyer paid plus a fixed amount. Percentages are in per cent (12.9 is
// 12.9 %).
struct FeeRule
{
    QString site;
    QDate from;
    Money percent;
    bool withShipping = false;
    Money fixed;
    Money paymentPercent;
    Money paymentFixed;
    std::optional<Money> cap;

    struct Fees
    {
        Money site;
        Money payment;
        bool operator==(const Fees &) const = default;
    };
    // The fees of a sale at `price` with `shipping` charged. Each fee is
    // rounded to the cent, a half away from nought, as fee statements show
    // them; the cap bounds the site's fee.
    Fees feesFor(Money price, Money shipping) const;

    bool operator==(const FeeRule &) const = default;
};

// Every site's rules, as kept in feeRules.
class FeeRules
{
public:
    static FeeRules load(Database &database);
    // Replaces every rule in the file by `rules` (the rules window's Save).
    static void save(Database &database, const QVector<FeeRule> &rules);

    // The sites the auctions name in their Auctioneer box, bought from or
    // sold on, each once (case ignored), in alphabetical order: what the
    // rules window offers.
    static QStringList knownSites(Database &database);

    explicit FeeRules(QVector<FeeRule> rules = {});

    // The rule of `site` (case and spaces around it ignored) that holds on
    // `date`: the one with the latest start on or before it. None when the
    // site has none yet.
    std::optional<FeeRule> ruleFor(const QString &site, const QDate &date) const;
    const QVector<FeeRule> &rules() const { return m_rules; }

private:
    QVector<FeeRule> m_rules;
};

} // namespace gavelry
