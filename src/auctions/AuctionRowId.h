#pragma once

#include <QString>

namespace gavelry {

class RecordSet;

// The ID of the saved row `rs` is on, which the side tables keep an
// auction's own data by; empty without a saved row (a new one too).
QString auctionRowId(const RecordSet *rs);

} // namespace gavelry
