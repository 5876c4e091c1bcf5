/*
 * Gives the ID column as text, but only when the record set sits on a row.
 */
#include "AuctionRowId.h"
#include "core/db/RecordSet.h"

namespace gavelry {

QString auctionRowId(const RecordSet *rs)
{
    if (!rs || rs->absolutePosition() < 0)
        return {};
    return rs->field(QStringLiteral("ID")).displayText();
}

} // namespace gavelry
