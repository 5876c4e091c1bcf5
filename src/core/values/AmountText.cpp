/*
 * Pads an amount's plain text to two decimals: "3" gains ".00", "2.5" becomes "2.50", longer
 * fractions stay.
 */
#include "AmountText.h"

namespace gavelry::AmountText {

QString withCents(Money amount)
{
    QString text = amount.toPlainText();
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text + QStringLiteral(".00");
    return text.leftJustified(point + 3, u'0');
}

} // namespace gavelry::AmountText
