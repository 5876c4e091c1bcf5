/*
 * Works out a sale's site and payment fees from one rule, and loads, saves and looks up the rules
 * kept in the feeRules table. load reads every row, ordered by site and start date, into a
 * FeeRules. ruleFor picks from those the rule with the latest start not after a given date. save
 * replaces the whole table. knownSites gathers the Auctioneer names of buying and selling for the
 * rules window.
 */
#include "FeeRule.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"
#include "SideRow_p.h"

#include <algorithm>

namespace gavelry {

namespace {

// This is how many Money units make a cent: 100 with money's four decimal places.
constexpr qint64 UnitsPerCent = Money::Scale / 100;

// `amount` times `percent` per cent, to the cent, a half away from nought.
Money percentOf(Money amount, Money percent)
{
    const __int128 product = __int128(amount.units()) * percent.units(); // units² of per cent
    // The product carries Money::Scale twice. Dividing by Scale, by 100 for per cent and by
    // UnitsPerCent gives cents. For example, 100.00 at 12.9 gives 1,000,000 × 129,000 = 1.29e11,
    // and divided by 1e8 that is 1290 cents, or 12.90.
    const __int128 perCent = __int128(Money::Scale) * 100 * UnitsPerCent;
    const __int128 magnitude = (product < 0 ? -product : product);
    // Rounding the magnitude and then restoring the sign rounds halves away from nought.
    const __int128 cents = (magnitude + perCent / 2) / perCent;
    return Money::fromUnits(qint64(product < 0 ? -cents : cents) * UnitsPerCent);
}

Money toCent(Money amount)
{
    const qint64 u = amount.units();
    const qint64 magnitude = u < 0 ? -u : u;
    // For example, 0.3050 is 3050 units, and (3050 + 50) / 100 gives 31 cents; -0.3050 gives
    // -0.31.
    const qint64 cents = (magnitude + UnitsPerCent / 2) / UnitsPerCent;
    return Money::fromUnits((u < 0 ? -cents : cents) * UnitsPerCent);
}

} // namespace

FeeRule::Fees FeeRule::feesFor(Money price, Money shipping) const
{
    Fees fees;
    // The fixed part is rounded on its own, so the site fee is a whole number of cents.
    fees.site = percentOf(withShipping ? price + shipping : price, percent) + toCent(fixed);
    // The cap bounds the site fee with its fixed part included. The payment fee below has no cap.
    if (cap && fees.site > *cap)
        fees.site = *cap;
    // The payment percentage always applies to the price plus the shipping, whatever withShipping
    // says.
    fees.payment = percentOf(price + shipping, paymentPercent) + toCent(paymentFixed);
    return fees;
}

FeeRules::FeeRules(QVector<FeeRule> rules)
    : m_rules(std::move(rules))
{
}

FeeRules FeeRules::load(Database &database)
{
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT [Auctioneer], [From Date], [Percent], [With Shipping], [Fixed], [Payment Percent], "
                       "[Payment Fixed], [Cap] FROM feeRules ORDER BY [Auctioneer], [From Date]"),
        RecordSetType::Snapshot);
    QVector<FeeRule> rules;
    for (const auto &row : rs->getRows()) {
        FeeRule rule;
        rule.site = row[0].toText();
        rule.from = row[1].toWallClock().date;
        rule.percent = SideRow::money(row[2]);
        // An empty With Shipping counts as without.
        rule.withShipping = !row[3].isNull() && row[3].toBool();
        rule.fixed = SideRow::money(row[4]);
        rule.paymentPercent = SideRow::money(row[5]);
        rule.paymentFixed = SideRow::money(row[6]);
        // A null or empty Cap means the rule has no cap.
        if (!row[7].isNull() && !row[7].isEmpty())
            rule.cap = row[7].toMoney();
        rules << rule;
    }
    return FeeRules(rules);
}

void FeeRules::save(Database &database, const QVector<FeeRule> &rules)
{
    // The delete and every insert are committed together, and commit runs only after the last
    // insert.
    Transaction transaction(database.shared_from_this());
    database.execute(QStringLiteral("DELETE FROM feeRules"));
    for (const FeeRule &rule : rules) {
        database.execute(
            QStringLiteral("INSERT INTO feeRules ([Auctioneer], [From Date], [Percent], [With Shipping], [Fixed], "
                           "[Payment Percent], [Payment Fixed], [Cap]) "
                           "VALUES (:site, :from, :percent, :withShipping, :fixed, :paymentPercent, :paymentFixed, :cap)"),
            {{QStringLiteral("site"), Value(rule.site)},
             {QStringLiteral("from"), Value::localDateTime(rule.from, QTime(0, 0))},
             {QStringLiteral("percent"), Value(rule.percent)},
             {QStringLiteral("withShipping"), Value(rule.withShipping)},
             {QStringLiteral("fixed"), Value(rule.fixed)},
             {QStringLiteral("paymentPercent"), Value(rule.paymentPercent)},
             {QStringLiteral("paymentFixed"), Value(rule.paymentFixed)},
             {QStringLiteral("cap"), rule.cap ? Value(*rule.cap) : Value::null()}});
    }
    transaction.commit();
}

QStringList FeeRules::knownSites(Database &database)
{
    // UNION drops only exact duplicates. The loop below also drops names that differ only in case,
    // keeping the first spelling it meets.
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT trim([Auctioneer]) FROM buying UNION SELECT trim([Auctioneer]) FROM selling"),
        RecordSetType::Snapshot);
    QStringList sites;
    for (const auto &row : rs->getRows()) {
        const QString site = row[0].isNull() ? QString() : row[0].toText();
        if (!site.isEmpty() && !sites.contains(site, Qt::CaseInsensitive))
            sites << site;
    }
    // The sort ignores case, so "alpha" comes before "Beta".
    std::sort(sites.begin(), sites.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return sites;
}

std::optional<FeeRule> FeeRules::ruleFor(const QString &site, const QDate &date) const
{
    // The Auctioneer box is typed by hand, often with a space after the
    // name; the site is the same.
    const QString name = site.trimmed();
    std::optional<FeeRule> found;
    for (const FeeRule &rule : m_rules) {
        // Rules of other sites and rules starting after `date` are passed over.
        if (rule.site.trimmed().compare(name, Qt::CaseInsensitive) != 0 || rule.from > date)
            continue;
        // The comparison is strict, so of two rules starting on the same day the first in m_rules
        // wins. Given a rule starting earlier and one starting later, both on or before `date`,
        // the later one holds.
        if (!found || rule.from > found->from)
            found = rule;
    }
    return found;
}

} // namespace gavelry
