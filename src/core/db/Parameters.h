#pragma once

#include "core/values/Value.h"

#include <QString>

#include <utility>
#include <vector>

namespace gavelry {

// Named parameters of a statement. Names may be given with or without their
// leading ':' and in any case ("id", ":id" and "ID" all bind ":id" in the text).
using Parameters = std::vector<std::pair<QString, Value>>;

} // namespace gavelry
