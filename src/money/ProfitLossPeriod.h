#pragma once

#include <QDate>
#include <QString>

namespace gavelry {

// The stretch of close dates the profit and loss figures cover: a calendar
// month, quarter or year, or any days the user picks. Held as its first day
// and the day after its last, so that periods side by side neither overlap
// nor leave a gap.
struct ProfitLossPeriod
{
    enum class Kind { Month, Quarter, Year, Custom };

    Kind kind = Kind::Year;
    QDate from;
    QDate to; // exclusive

    // The month, quarter or year that holds `day`; for Custom, that day alone.
    static ProfitLossPeriod containing(Kind kind, const QDate &day);
    // The days `first` to `last`, both included (swapped when given the
    // wrong way round).
    static ProfitLossPeriod custom(QDate first, QDate last);

    QDate lastDay() const { return to.addDays(-1); }
    // "March 2026", "Q1 2026", "2026" or "3/1/2026 - 3/31/2026".
    QString name() const;

    bool operator==(const ProfitLossPeriod &) const = default;
};

} // namespace gavelry
