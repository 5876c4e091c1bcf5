/*
 * Formats Money for the money windows. show builds locale-grouped text from the amount's exact
 * decimal text, toCents rounds half to even at the cent, showCents combines the two, and plain
 * hands over to AmountText.
 */
#include "MoneyText.h"
#include "core/values/AmountText.h"

#include <QLocale>

namespace gavelry::MoneyText {

QString show(Money amount, const QString &currency)
{
    // Scale / 100 units make one cent, so any remainder means digits below the cent and four
    // decimals are shown instead of two.
    const bool finerThanCents = amount.units() % (Money::Scale / 100) != 0;
    // Through the plain decimal text, not a double: exact at any size.
    const QString plain = amount.toPlainText();
    const qsizetype point = plain.indexOf(u'.');
    const QString whole = point < 0 ? plain : plain.left(point);
    // leftJustified pads with zeros but does not cut, so a longer fraction is kept whole.
    const QString fraction = (point < 0 ? QString() : plain.mid(point + 1)).leftJustified(finerThanCents ? 4 : 2, u'0');
    const QLocale locale;
    const bool negative = whole.startsWith(u'-');
    // The sign is taken off before grouping and put back after, so an amount whose whole part is
    // -0 (as in -0.50) keeps its minus.
    QString text = locale.toString(qlonglong((negative ? whole.mid(1) : whole).toLongLong()));
    text += locale.decimalPoint() + fraction;
    if (negative)
        text.prepend(locale.negativeSign());
    return currency.isEmpty() ? text : text + u' ' + currency;
}

Money toCents(Money amount)
{
    constexpr qint64 UnitsPerCent = Money::Scale / 100;
    // Example in cents: 2.5 cents becomes 2 and 3.5 cents becomes 4.
    return Money::fromUnits(divideRoundHalfEven(amount.units(), UnitsPerCent) * UnitsPerCent);
}

QString showCents(Money amount, const QString &currency)
{
    return show(toCents(amount), currency);
}

QString plain(Money amount)
{
    return AmountText::withCents(amount);
}

} // namespace gavelry::MoneyText
