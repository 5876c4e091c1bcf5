/*
 * Parses and prints eight-place exchange rates, and converts Money to and from the home currency
 * through a 128-bit multiply and divide.
 */
#include "ExchangeRate.h"

#include <QRegularExpression>

namespace gavelry {

namespace {

// a * b / d rounded half to even, through 128 bits: an amount's units
// times a rate's overflow 64 bits beyond some ten million.
qint64 mulDivHalfEven(qint64 a, qint64 b, qint64 d)
{
    const __int128 product = __int128(a) * b;
    __int128 q = product / d;
    const __int128 r = product % d;
    const __int128 twice = 2 * (r < 0 ? -r : r);
    // Rounding half to even: for 5/2 (q 2, r 1) twice equals d and q is even, so the result stays
    // 2, while 7/2 goes to 4. For -5/2, q is -2 and r is -1, and the result stays -2.
    if (twice > d || (twice == d && q % 2 != 0))
        q += r < 0 ? -1 : 1;
    return qint64(q);
}

} // namespace

std::optional<ExchangeRate> ExchangeRate::parse(const QString &text)
{
    // The pattern takes up to nine whole digits and eight decimals, with a dot or a comma. Nine
    // digits times Scale fits in 64 bits. A lone "." matches but is refused just below.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{0,9})(?:[.,](\\d{0,8}))?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return std::nullopt;
    // The decimals are padded to eight places: "1.0853" gives 1 × Scale + 08530000 = 108530000.
    const qint64 units = match.captured(1).toLongLong() * Scale
                         + match.captured(2).leftJustified(8, u'0').toLongLong();
    // This refuses "0" and "0.0".
    if (units <= 0)
        return std::nullopt;
    return fromUnits(units);
}

QString ExchangeRate::toText() const
{
    // For 108530000, the fraction "08530000" loses its trailing zeros and prints "1.0853".
    QString fraction = QString::number(m_units % Scale).rightJustified(8, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    const QString whole = QString::number(m_units / Scale);
    return fraction.isEmpty() ? whole : whole + u'.' + fraction;
}

Money ExchangeRate::toHome(Money amount) const
{
    return Money::fromUnits(mulDivHalfEven(amount.units(), m_units, Scale));
}

Money ExchangeRate::fromHome(Money homeAmount) const
{
    // The divisor is m_units, which is above nought for every rate parse returns and for the
    // default rate.
    return Money::fromUnits(mulDivHalfEven(homeAmount.units(), Scale, m_units));
}

} // namespace gavelry
