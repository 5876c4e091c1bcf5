#pragma once

#include "core/values/Value.h"

#include <QString>

namespace gavelry {

// The user's own details and the online services' settings, built from the
// one userinfo row by loadPreferences. Replaced, never edited. The
// passwords are not among them: a transfer reads its own when it starts
// (loadStoredPassword), so none stays in memory for the program's life.
struct UserPreferences
{
    QString ImageHostURL;
    QString ImageHostDirectory;
    QString ImageHostUsername;
    Value Email;
    Value Address2;
    Value Address;
    Value SMTPHost;
    Value ImageHost;
    Value City;
    Value State;
    Value LastName;
    Value FirstName;
    Value EbayUserID;
};

// Replaces the application's preferences with a fresh instance filled from
// the userinfo row. Failures are reported; what was read before stays.
void loadPreferences();

} // namespace gavelry
