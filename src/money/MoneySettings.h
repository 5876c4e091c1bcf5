#pragma once

#include "core/values/Money.h"

#include <QString>

#include <optional>

namespace gavelry {

class Database;

// The trader's money settings, kept in userinfo: the currency every figure
// is summed in (its code, "USD"; empty until he names one) and the most he
// means to spend on buying in a month (none set: no budget).
struct MoneySettings
{
    QString homeCurrency;
    std::optional<Money> monthlyBudget;

    bool operator==(const MoneySettings &) const = default;

    static MoneySettings read(Database &database);
    static void write(Database &database, const MoneySettings &settings);
};

} // namespace gavelry
