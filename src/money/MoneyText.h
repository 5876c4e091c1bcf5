#pragma once

#include "core/values/Money.h"

#include <QString>

namespace gavelry::MoneyText {

// An amount as the money windows show it: the user's grouping and decimal
// mark, two decimals (four when the amount has them: a fee of 0.0125 is
// not rounded away on screen), and the currency's code after it when one is
// given ("1,234.50 EUR").
QString show(Money amount, const QString &currency = {});

// The amount as a statement shows it: to the cent, a half going to the
// even cent.
Money toCents(Money amount);

// The same to the cent, a half going to the even cent: for totals of
// converted amounts, which are kept exact but read like a statement
// ("6,960.28", not "6,960.2769").
QString showCents(Money amount, const QString &currency = {});

// An amount as typed, and as files for other programs want it: a point,
// no grouping, at least two decimals and all it has ("1234.50", "0.0125",
// "-3.00").
// (AmountText::withCents, kept under this name for the money windows.)
QString plain(Money amount);

} // namespace gavelry::MoneyText
