/*
 * Reads and writes the trader's home currency and monthly budget in userinfo. read takes the first
 * row and leaves the defaults when the table has none; write sets every row.
 */
#include "MoneySettings.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

namespace gavelry {

MoneySettings MoneySettings::read(Database &database)
{
    MoneySettings settings;
    const auto rs = database.openRecordSet(QStringLiteral("SELECT [HomeCurrency], [MonthlyBudget] FROM userinfo"),
                                           RecordSetType::Snapshot);
    if (rs->recordCount() == 0)
        return settings;
    rs->moveFirst();
    settings.homeCurrency = rs->field(0).isNull() ? QString() : rs->field(0).toText();
    // A budget cell that is null or empty reads as no budget, not as a budget of nought.
    if (!rs->field(1).isNull() && !rs->field(1).isEmpty())
        settings.monthlyBudget = rs->field(1).toMoney();
    return settings;
}

void MoneySettings::write(Database &database, const MoneySettings &settings)
{
    // The code is trimmed and put in capitals on the way in, and a missing budget is stored as
    // null.
    database.execute(QStringLiteral("UPDATE userinfo SET [HomeCurrency] = :home, [MonthlyBudget] = :budget"),
                     {{QStringLiteral("home"), Value(settings.homeCurrency.trimmed().toUpper())},
                      {QStringLiteral("budget"), settings.monthlyBudget ? Value(*settings.monthlyBudget) : Value::null()}});
}

} // namespace gavelry
