#pragma once

#include "core/values/Money.h"

#include <QString>

namespace gavelry::AmountText {

// An amount as a plain decimal with at least two decimals, the third and
// fourth only when they are not zero, a point and no group separators:
// "12.50", "3.00", "0.0001", "-2.50". Exact at any size.
QString withCents(Money amount);

} // namespace gavelry::AmountText
