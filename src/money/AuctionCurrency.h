#pragma once

#include "ExchangeRate.h"

#include <QString>

namespace gavelry {

class Database;
class Value;

// The currency an auction ran in and its rate to the home currency. An
// empty code is the home currency itself, at a rate of one.
struct AuctionCurrency
{
    QString code;
    ExchangeRate rate;

    bool isHome() const { return code.isEmpty(); }
    bool operator==(const AuctionCurrency &) const = default;

    // As kept in a [Currency] and a [Rate] column; a rate that cannot be
    // read counts as one, so that a hand-edited file still adds up.
    static AuctionCurrency fromColumns(const Value &code, const Value &rate);
    Value codeColumn() const;
    Value rateColumn() const;
};

// The rate last used for each currency, offered for the next auction in it.
namespace CurrencyRates {

std::optional<ExchangeRate> lastUsed(Database &database, const QString &code);
void remember(Database &database, const AuctionCurrency &currency);

} // namespace CurrencyRates

} // namespace gavelry
