/*
 * Builds profit-and-loss periods as half-open date ranges and names them. containing finds the
 * calendar month, quarter or year around a given day. custom turns two inclusive days, given in
 * either order, into the range from the first day up to the day after the last.
 */
#include "ProfitLossPeriod.h"

#include "core/values/DateText.h"

#include <QLocale>

namespace gavelry {

ProfitLossPeriod ProfitLossPeriod::containing(Kind kind, const QDate &day)
{
    switch (kind) {
    case Kind::Month: {
        const QDate first(day.year(), day.month(), 1);
        return {kind, first, first.addMonths(1)};
    }
    case Kind::Quarter: {
        // Finds the quarter's first month: August (8) gives 7 / 3 = 2, then 2 * 3 + 1 = 7, July.
        const QDate first(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
        return {kind, first, first.addMonths(3)};
    }
    case Kind::Year: {
        const QDate first(day.year(), 1, 1);
        return {kind, first, first.addYears(1)};
    }
    case Kind::Custom:
        break;
    }
    // Custom has no calendar span, so the period falls back to the one given day.
    return custom(day, day);
}

ProfitLossPeriod ProfitLossPeriod::custom(QDate first, QDate last)
{
    if (last < first)
        std::swap(first, last);
    // The end is exclusive, so a single day yields [day, day + 1).
    return {Kind::Custom, first, last.addDays(1)};
}

QString ProfitLossPeriod::name() const
{
    switch (kind) {
    case Kind::Month:
        return QLocale().standaloneMonthName(from.month()) + u' ' + QString::number(from.year());
    case Kind::Quarter:
        return QStringLiteral("Q%1 %2").arg((from.month() - 1) / 3 + 1).arg(from.year());
    case Kind::Year:
        return QString::number(from.year());
    case Kind::Custom:
        break;
    }
    // A custom period is named by its first and last days.
    return DateText::shortDate(from) + QStringLiteral(" - ") + DateText::shortDate(lastDay());
}

} // namespace gavelry
