#pragma once

#include "ReportDefinition.h"

#include "core/values/Money.h"
#include "core/values/Value.h"

#include <QString>

namespace gavelry::ReportText {

// A value as a report cell shows it, one line of plain text: money with two
// decimals (more only when the amount has them), dates as the short date,
// whole numbers as digits. A value that is not of its column's kind is shown
// as it is stored rather than dropped.
QString cell(const Value &value, ReportFormat format);

// "1234.5" -> "1,234.50"; never through a double.
QString money(Money amount);

// Line breaks and tabs become blanks: a cell is one line.
QString plain(const QString &text);

} // namespace gavelry::ReportText
