#pragma once

#include "core/values/Money.h"

#include <QString>
#include <QVector>

#include <optional>

namespace gavelry {

// What a buyer pays for the postage of several sales sent together. The
// seller picks one rule:
//   "highest plus": the dearest item's shipping, and a fixed amount for
//                   each further item (one parcel, a little more per item);
//   "sum":          every item's shipping added up;
//   "typed":        an amount the seller types.
// An item is one sale (one line of the invoice), whatever its quantity: a
// lot of three sent as one sale already carries its own shipping cost.
// An item without a shipping cost counts as nought.
class CombinedShipping
{
public:
    enum class Rule { HighestPlus, Sum, Typed };

    // The rule's name as kept in the database ("highest plus", "sum",
    // "typed"); an unknown name reads as "highest plus", the default.
    static QString ruleName(Rule rule);
    static Rule ruleNamed(const QString &name);

    Rule rule = Rule::HighestPlus;
    Money perFurtherItem; // "highest plus" only
    Money typed;          // "typed" only

    Money of(const QVector<std::optional<Money>> &itemShipping) const;
};

} // namespace gavelry
