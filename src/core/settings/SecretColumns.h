#pragma once

#include <QString>

namespace gavelry {

// The columns that hold the user's passwords for the online services (the
// mail server, the picture host, the auction site and the push server's
// access token). They are read only
// by the preferences and the transfers that sign in with them; nothing the
// program prints, exports or shows as a list may carry them.
bool isSecretColumn(const QString &table, const QString &column);

// Reads one of those passwords from the userinfo row at the moment a
// transfer signs in with it, so that no object keeps it for the program's
// life; null gives "". Throws what the engine throws.
QString loadStoredPassword(const QString &column);

} // namespace gavelry
