#pragma once

#include <QString>

namespace gavelry {

// The user's city, ", " and state from the preferences: where a new
// selling auction's item is. A null or empty part adds nothing; the ", " is
// always there.
QString userLocation();

} // namespace gavelry
