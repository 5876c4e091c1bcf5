#pragma once

#include <QDateTime>

#include <optional>

namespace gavelry {

// The program's "now". Tests fix it; everything that works out "today"
// (the ending-today lists, the pickers' presets) asks here.
namespace Clock {
QDateTime now();
QDate today();
void setFixedNow(std::optional<QDateTime> fixed);
} // namespace Clock

} // namespace gavelry
