#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

class QLocale;

namespace gavelry {

// Exact fixed-point currency with four decimals, kept as ten-thousandths.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { Money m; m.m_units = tenThousandths; return m; }
    static constexpr Money fromWhole(qint64 whole) { return fromUnits(whole * Scale); }
    // Rounds to four decimals, half to even; throws overflow (6) when out of range.
    static Money fromDouble(double value);
    // Accepts what a user types: "12", "12.5", "$1,234.50", "-3.25", "(3.25)".
    static std::optional<Money> parse(const QString &text);
    // What a user types in his language as well: where the locale writes
    // "1.234,50", that is read, and so is a "." that cannot be one of its
    // group separators ("12.50"); text in the form above reads as above.
    // Only for typed text: stored and program text is read with parse().
    static std::optional<Money> parse(const QString &text, const QLocale &locale);

    qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    // Plain decimal text: no currency sign, no separators, no trailing zeros.
    QString toPlainText() const;
    // The nearest whole amount, a half going to the even neighbour.
    qint64 roundedToWhole() const;

    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money operator*(qint64 factor) const { return fromUnits(m_units * factor); }
    // Product of two amounts, rounded half to even to four decimals.
    Money operator*(Money o) const;
    auto operator<=>(const Money &) const = default;

private:
    qint64 m_units = 0;
};

// Integer division rounding half to even.
qint64 divideRoundHalfEven(qint64 numerator, qint64 denominator);

} // namespace gavelry
