/*
 * Converts a shipping rule to and from its stored name and works out one invoice's combined
 * postage from its items' own shipping costs.
 */
#include "CombinedShipping.h"

#include <algorithm>

namespace gavelry {

QString CombinedShipping::ruleName(Rule rule)
{
    switch (rule) {
    case Rule::Sum:
        return QStringLiteral("sum");
    case Rule::Typed:
        return QStringLiteral("typed");
    case Rule::HighestPlus:
        break;
    }
    // HighestPlus leaves the switch and returns here.
    return QStringLiteral("highest plus");
}

CombinedShipping::Rule CombinedShipping::ruleNamed(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == u"sum")
        return Rule::Sum;
    if (n == u"typed")
        return Rule::Typed;
    return Rule::HighestPlus;
}

Money CombinedShipping::of(const QVector<std::optional<Money>> &itemShipping) const
{
    switch (rule) {
    case Rule::Typed:
        return typed;
    case Rule::Sum: {
        Money sum;
        for (const std::optional<Money> &cost : itemShipping)
            sum = sum + cost.value_or(Money());
        return sum;
    }
    case Rule::HighestPlus:
        break;
    }
    if (itemShipping.isEmpty())
        return Money();
    Money highest;
    for (const std::optional<Money> &cost : itemShipping)
        highest = std::max(highest, cost.value_or(Money()));
    // For example, item costs 5, none and 3 with 1 per further item give the highest, 5, plus 1 ×
    // 2 further items, which is 7.
    return highest + perFurtherItem * qint64(itemShipping.size() - 1);
}

} // namespace gavelry
