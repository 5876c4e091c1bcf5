#pragma once

#include "FeeRule.h"

namespace gavelry::SaleFees {

// The fees of a sale by its site's rule: the rule that held on the day the
// sale closed or, without a close date, the day it was paid. None when the
// site has no rule for that day (or the sale neither date).
std::optional<FeeRule::Fees> byRule(const FeeRules &rules, const QString &site, const QDate &closed,
                                    const QDate &paid, Money price, Money shipping);

} // namespace gavelry::SaleFees
