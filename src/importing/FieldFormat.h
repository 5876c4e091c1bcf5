#pragma once

#include "core/values/DateText.h"
#include "core/values/Money.h"

#include <QStringView>

#include <optional>

namespace gavelry {

// How a file writes the dates and amounts of one column. The ISO form
// (2026-12-15, with or without a time) reads whatever the order says.
enum class DateOrder { MonthDayYear, DayMonthYear };
enum class DecimalMark { Point, Comma };

struct FieldFormat
{
    DateOrder dates = DateOrder::MonthDayYear;
    DecimalMark decimals = DecimalMark::Point;
    bool operator==(const FieldFormat &) const = default;

    // A date with an optional time: 15.12.2026, 12/15/2026, 15-12-26,
    // 2026-12-15 14:30:00, 2026-12-15T14:30, 15/12/2026 2:30 PM.
    static std::optional<DateText::WallClock> parseDate(QStringView text, DateOrder order);
    // An amount with an optional sign, parentheses, currency sign and
    // thousands separators: with a point, "1,234.50" and "$12.5"; with a
    // comma, "1.234,50", "1 234,50" and "12,50 €". A separator must be
    // followed by three digits, so "12,50" is no amount with a point.
    static std::optional<Money> parseAmount(QStringView text, DecimalMark mark);
    // 1/0, yes/no, true/false, y/n, on/off, x/empty; -1 as some databases
    // write yes.
    static std::optional<bool> parseYesNo(QStringView text);

    // The order the user's language writes dates in.
    static DateOrder systemDateOrder();
    static DecimalMark systemDecimalMark();
};

// Which formats fit all the values of a column: fed each value, it tells
// the date order and decimal mark to read the column with. Where both fit
// (12/11/2026 alone; amounts without decimals) the system's own is taken,
// except that dates written with dots are day first.
class FormatGuess
{
public:
    void add(QStringView text);
    FieldFormat format() const;

private:
    bool m_dayFirstFits = true;
    bool m_monthFirstFits = true;
    bool m_sawDots = false;
    bool m_pointFits = true;
    bool m_commaFits = true;
};

} // namespace gavelry
