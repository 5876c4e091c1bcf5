#pragma once

#include <QString>

namespace gavelry {

class Database;

// The tracking number of a sale, kept beside its row in sellingTracking by
// the sale's ID (the selling rows are shown whole, so it has no column of
// theirs). It goes with its sale when that is deleted or renamed.
namespace SaleTracking {

// The number kept for sale `id`; empty for none.
QString read(Database &database, const QString &id);
// Keeps `number` for sale `id`; a blank number keeps none.
void write(Database &database, const QString &id, const QString &number);

} // namespace SaleTracking

} // namespace gavelry
