/*
 * Converts an auction's currency to and from its two stored columns. It also keeps, in
 * currencyRates, the last rate used for each foreign code, so that rate can be offered again.
 */
#include "AuctionCurrency.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/platform/Clock.h"

#include <QDateTime>

namespace gavelry {

AuctionCurrency AuctionCurrency::fromColumns(const Value &code, const Value &rate)
{
    AuctionCurrency currency;
    // Codes are normalised, so " usd " reads as USD; a null or blank code is the home currency,
    // and its rate column is not read.
    currency.code = code.isNull() ? QString() : code.toText().trimmed().toUpper();
    if (currency.isHome())
        return currency;
    // A rate that does not parse leaves the default rate in place.
    if (const auto parsed = ExchangeRate::parse(rate.isNull() ? QString() : rate.toText()))
        currency.rate = *parsed;
    return currency;
}

Value AuctionCurrency::codeColumn() const
{
    // The home currency is written as null, which fromColumns reads back as the home currency.
    return isHome() ? Value::null() : Value(code);
}

Value AuctionCurrency::rateColumn() const
{
    return isHome() ? Value::null() : Value(rate.toText());
}

namespace CurrencyRates {

std::optional<ExchangeRate> lastUsed(Database &database, const QString &code)
{
    const auto rs = database.openRecordSet(QStringLiteral("SELECT [Rate] FROM currencyRates WHERE [Currency] = :code"),
                                           RecordSetType::Snapshot, {{QStringLiteral("code"), Value(code)}});
    // No stored row, or a stored rate that does not parse, gives no suggestion.
    if (rs->recordCount() == 0)
        return std::nullopt;
    rs->moveFirst();
    return ExchangeRate::parse(rs->field(0).toText());
}

void remember(Database &database, const AuctionCurrency &currency)
{
    if (currency.isHome())
        return;
    const QDateTime now = Clock::now();
    // INSERT OR REPLACE overwrites any row that collides on a unique key, stamping it with the
    // local time of use.
    database.execute(QStringLiteral("INSERT OR REPLACE INTO currencyRates ([Currency], [Rate], [Used]) "
                                    "VALUES (:code, :rate, :used)"),
                     {{QStringLiteral("code"), Value(currency.code)},
                      {QStringLiteral("rate"), Value(currency.rate.toText())},
                      {QStringLiteral("used"), Value::localDateTime(now.date(), now.time())}});
}

} // namespace CurrencyRates

} // namespace gavelry
