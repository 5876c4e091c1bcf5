/*
 * Money's parsing, text and arithmetic, all on a count of ten-thousandths. The plain parser checks
 * the text and rounds digits past the fourth half to even; the locale overload only rewrites a
 * localized number into plain form and passes it on. Rounding to whole amounts and multiplying
 * amounts also round half to even, and results out of range raise ErrorCode::Overflow.
 */
#include "Money.h"
#include "core/errors/RuntimeError.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace gavelry {

// Truncating division leaves the remainder with the numerator's sign once the denominator is
// positive; twice its size against the denominator tells below, above or exactly half: 25000/10000
// gives 2, 35000/10000 gives 4, -35000/10000 gives -4.
qint64 divideRoundHalfEven(qint64 numerator, qint64 denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    qint64 q = numerator / denominator;
    qint64 r = numerator % denominator;
    if (r == 0)
        return q;
    const bool negative = r < 0;
    const qint64 twice = 2 * (negative ? -r : r);
    if (twice > denominator || (twice == denominator && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return q;
}

Money Money::fromDouble(double value)
{
    const double scaled = value * Scale;
    // Non-finite values and scaled sizes past 9e17 raise before the integer conversion.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e17)
        raise(ErrorCode::Overflow);
    return fromUnits(qint64(std::nearbyint(scaled)));
}

std::optional<Money> Money::parse(const QString &input)
{
    QString text = input.trimmed();
    bool negative = false;
    // Brackets negate and a minus inside them negates again: "(3.25)" is -3.25, "(-3.25)" is 3.25.
    // A minus after the dollar sign counts only with no earlier sign: "$-3" is -3.
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    if (text.startsWith(u'-')) {
        negative = !negative;
        text = text.mid(1).trimmed();
    } else if (text.startsWith(u'+')) {
        text = text.mid(1).trimmed();
    }
    if (text.startsWith(u'$'))
        text = text.mid(1).trimmed();
    if (text.startsWith(u'-') && !negative) {
        negative = true;
        text = text.mid(1).trimmed();
    }

    static const QRegularExpression pattern(
        QStringLiteral("^(?:(\\d{1,3}(?:,\\d{3})+)|(\\d*))(?:\\.(\\d*))?$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    whole.remove(u',');
    QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Fourteen whole digits times Scale stay within qint64.
    if (whole.size() > 14)
        return std::nullopt;

    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    // Four decimals kept; the rest rounds half to even.
    QString kept = fraction.left(4).leftJustified(4, u'0');
    units += kept.toLongLong();
    const QString rest = fraction.mid(4);
    // Only the first dropped digit and any later nonzero one matter: "0.00015" keeps 1 unit, an
    // exact half on an odd count, and becomes 2; "0.00025" stays 2. The sign comes after, so
    // rounding is symmetric.
    if (!rest.isEmpty()) {
        const int first = rest.at(0).digitValue();
        const bool beyondHalf = first > 5
                                || (first == 5 && rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]"))));
        const bool exactlyHalf = first == 5 && !beyondHalf;
        if (beyondHalf || (exactlyHalf && (units % 2 != 0)))
            ++units;
    }
    return fromUnits(negative ? -units : units);
}

std::optional<Money> Money::parse(const QString &input, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    if (point == u"." || point.size() != 1)
        return parse(input);
    // The locale's form, with the signs and brackets parse() takes around
    // it, is turned into that form; anything else is read as it is.
    QString group = QRegularExpression::escape(locale.groupSeparator());
    if (locale.groupSeparator() == u"\u00a0" || locale.groupSeparator() == u"\u202f")
        group = QStringLiteral("[ \u00a0\u202f]");
    const QRegularExpression pattern(QStringLiteral("^(\\D*?)(\\d{1,3}(?:%1\\d{3})+|\\d*)(?:%2(\\d*))?(\\D*)$")
                                         .arg(group, QRegularExpression::escape(point)));
    const auto match = pattern.match(input.trimmed());
    static const QRegularExpression notDigit(QStringLiteral("\\D"));
    // Text with neither a group separator nor the locale's point is not in the locale's form and
    // is read plainly, so "12.50" stays 12.5 under a comma-point locale; "1.234,50" is rebuilt as
    // "1234.50", with prefix and suffix left for parse() to check.
    if (!match.hasMatch() || (!match.captured(2).contains(notDigit) && !match.hasCaptured(3)))
        return parse(input);
    QString whole = match.captured(2);
    whole.remove(notDigit);
    const QString fraction = match.hasCaptured(3) ? u'.' + match.captured(3) : QString();
    return parse(match.captured(1) + whole + fraction + match.captured(4));
}

QString Money::toPlainText() const
{
    const qint64 absUnits = m_units < 0 ? -m_units : m_units;
    // Whole part, then the fraction padded to four digits and stripped of trailing zeros: -25000
    // units give "-2.5", 1 unit gives "0.0001".
    QString text = QString::number(absUnits / Scale);
    qint64 fraction = absUnits % Scale;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return m_units < 0 ? u'-' + text : text;
}

qint64 Money::roundedToWhole() const
{
    return divideRoundHalfEven(m_units, Scale);
}

Money Money::operator*(Money o) const
{
    // Both factors carry four decimals, so the product has eight and is held in 128 bits before
    // dividing back by Scale: 1.5 times 0.0001 gives 15000, an exact half on odd 1, so 0.0002.
    const __int128 product = __int128(m_units) * o.m_units;
    const __int128 q = product / Scale;
    const __int128 r = product % Scale;
    __int128 result = q;
    const __int128 twice = 2 * (r < 0 ? -r : r);
    if (twice > Scale || (twice == Scale && (q % 2 != 0)))
        result += r < 0 ? -1 : 1;
    if (result > std::numeric_limits<qint64>::max() || result < std::numeric_limits<qint64>::min())
        raise(ErrorCode::Overflow);
    return fromUnits(qint64(result));
}

} // namespace gavelry
