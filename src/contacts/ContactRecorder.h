#pragma once

#include <QString>

namespace gavelry {

// Adds a trading partner to the address book unless a contact with exactly
// this name and e-mail address is there already. Does nothing when both are
// empty. Reports its own failures; the caller goes on with its save.
void recordContact(const QString &name, const QString &email, const QString &auctionId);

} // namespace gavelry
