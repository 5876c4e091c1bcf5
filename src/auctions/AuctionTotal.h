#pragma once

#include "core/values/Money.h"

#include <QString>

namespace gavelry {

class RecordSet;

// What an auction comes to: quantity x price + shipping. The detail views
// show it for the row as stored; an amount never set counts as nothing, as
// the views fill empty amount boxes with zeros.
Money auctionTotal(const RecordSet &rs, const QString &priceColumn);

} // namespace gavelry
