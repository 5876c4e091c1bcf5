/*
 * Reads and writes the one tracking number kept per sale ID in sellingTracking, always through
 * bound parameters.
 */
#include "SaleTracking.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

namespace gavelry::SaleTracking {

QString read(Database &database, const QString &id)
{
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT [Tracking Number] FROM sellingTracking WHERE [ID] = :id"), RecordSetType::Snapshot,
        {{QStringLiteral("id"), Value(id)}});
    // No row for the ID and a NULL number both read as an empty string.
    if (rs->recordCount() == 0)
        return {};
    rs->moveFirst();
    const Value number = rs->field(0);
    return number.isNull() ? QString() : number.toText();
}

void write(Database &database, const QString &id, const QString &number)
{
    // A blank or whitespace-only number deletes the row, so no empty string is stored.
    if (number.trimmed().isEmpty()) {
        database.execute(QStringLiteral("DELETE FROM sellingTracking WHERE [ID] = :id"),
                         {{QStringLiteral("id"), Value(id)}});
        return;
    }
    // INSERT OR REPLACE replaces a conflicting row. The number is stored as given, without
    // trimming.
    database.execute(
        QStringLiteral("INSERT OR REPLACE INTO sellingTracking ([ID], [Tracking Number]) VALUES (:id, :number)"),
        {{QStringLiteral("id"), Value(id)}, {QStringLiteral("number"), Value(number)}});
}

} // namespace gavelry::SaleTracking
