/*
 * Joins the preferences' city and state display texts, with ", " between them, into one location
 * string.
 */
#include "UserLocation.h"
#include "core/settings/AppContext.h"

namespace gavelry {

QString userLocation()
{
    const auto preferences = AppContext::instance().preferences;
    return preferences->City.displayText() + QStringLiteral(", ") + preferences->State.displayText();
}

} // namespace gavelry
