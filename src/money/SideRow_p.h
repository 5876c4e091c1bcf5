#pragma once

#include "core/db/Database.h"
#include "core/db/RecordSet.h"

namespace gavelry::SideRow {

// A money column of a side table: null (never entered) is nought.
inline Money money(const Value &value)
{
    return value.isNull() || value.isEmpty() ? Money() : value.toMoney();
}

// The side table's row of an auction, positioned on it; null when it has none.
inline std::shared_ptr<RecordSet> read(Database &database, const QString &sql, const QString &id)
{
    const auto rs = database.openRecordSet(sql, RecordSetType::Snapshot, {{QStringLiteral("id"), Value(id)}});
    if (rs->recordCount() == 0)
        return nullptr;
    rs->moveFirst();
    return rs;
}

} // namespace gavelry::SideRow
