#pragma once

#include "Value.h"

#include <QString>

namespace gavelry {

// The user's own details and the online services' settings, built from the
// one userinfo row by loadPreferences. Replaced, never edited.
struct UserPreferences
{
    QString ImageHostURL;
    QString ImageHostDirectory;
    QString ImageHostPassword;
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
    Value EbayPassword;
    Value EbayUserID;
};

// Replaces the application's preferences with a fresh instance filled from
// the userinfo row. Failures are reported; what was read before stays.
void loadPreferences();

} // namespace gavelry
