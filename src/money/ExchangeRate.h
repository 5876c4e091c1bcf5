#pragma once

#include "core/values/Money.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace gavelry {

// What one unit of an auction's currency is worth in the home currency.
// Exact decimal with eight places: a rate needs more than money's four
// (a yen is worth 0.0064 dollars, and 0.0064 against 0.00641 is a cent
// on every 15 dollars).
class ExchangeRate
{
public:
    static constexpr qint64 Scale = 100000000;

    // The home currency's own rate.
    constexpr ExchangeRate() = default;
    static constexpr ExchangeRate fromUnits(qint64 units) { ExchangeRate r; r.m_units = units; return r; }
    // Plain decimal text, "1.0853" or "0,0064"; a rate must be above nought.
    // More than eight decimals are refused rather than rounded, as the
    // user meant a rate he can see.
    static std::optional<ExchangeRate> parse(const QString &text);

    qint64 units() const { return m_units; }
    bool isOne() const { return m_units == Scale; }
    // Plain decimal text without trailing zeros, as stored.
    QString toText() const;
    // The amount in the home currency, rounded half to even to four decimals.
    Money toHome(Money amount) const;
    // The home amount in this currency, rounded likewise.
    Money fromHome(Money homeAmount) const;

    auto operator<=>(const ExchangeRate &) const = default;

private:
    qint64 m_units = Scale;
};

} // namespace gavelry
