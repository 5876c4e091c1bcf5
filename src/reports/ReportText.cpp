/*
 * Turns stored values into one-line report cell text: cell chooses a form by the column's format,
 * money writes an exact fixed-point amount with thousands separators, and plain flattens line
 * breaks and tabs.
 */
#include "ReportText.h"

#include "core/errors/RuntimeError.h"
#include "core/values/DateText.h"

namespace gavelry::ReportText {

QString money(Money amount)
{
    const bool negative = amount.units() < 0;
    // Negating as -(x + 1) + 1 in unsigned arithmetic keeps the most negative amount from
    // overflowing.
    const quint64 units = negative ? quint64(-(amount.units() + 1)) + 1 : quint64(amount.units());
    const quint64 whole = units / Money::Scale;
    // The fraction is padded to four digits, then trailing zeros are dropped down to two: "5000"
    // becomes "50", "1250" becomes "125".
    QString fraction = QStringLiteral("%1").arg(units % Money::Scale, 4, 10, QLatin1Char('0'));
    while (fraction.size() > 2 && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString digits = QString::number(whole);
    // Commas go in from the right every three digits: "1234567" gets one at 4, then at 1, giving
    // "1,234,567".
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return (negative ? QStringLiteral("-") : QString()) + digits + u'.' + fraction;
}

QString plain(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return line;
}

QString cell(const Value &value, ReportFormat format)
{
    // A null or empty value is a blank cell, whatever the format.
    if (value.isNull() || value.isEmpty())
        return QString();
    try {
        switch (format) {
        case ReportFormat::Money:
            return money(value.toMoney());
        case ReportFormat::Date:
            // Only a date-time value gets the short date; any other value under a Date format
            // falls through to its display text.
            if (value.kind() == Value::Kind::DateTime)
                return DateText::shortDate(value.toWallClock().date);
            break;
        case ReportFormat::Integer:
            return QString::number(value.toInt64());
        case ReportFormat::Text:
            break;
        }
    } catch (const RuntimeError &) {
        // Shown as stored below.
    }
    return plain(value.displayText());
}

} // namespace gavelry::ReportText
