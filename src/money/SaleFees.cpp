/*
 * Picks the close date, else the paid date, finds the trimmed site's rule for that day and has it
 * work out the fees.
 */
#include "SaleFees.h"

namespace gavelry::SaleFees {

std::optional<FeeRule::Fees> byRule(const FeeRules &rules, const QString &site, const QDate &closed,
                                    const QDate &paid, Money price, Money shipping)
{
    const QDate day = closed.isValid() ? closed : paid;
    if (!day.isValid())
        return std::nullopt;
    const auto rule = rules.ruleFor(site.trimmed(), day);
    if (!rule)
        return std::nullopt;
    return rule->feesFor(price, shipping);
}

} // namespace gavelry::SaleFees
