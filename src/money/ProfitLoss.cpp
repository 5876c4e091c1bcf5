#include "ProfitLoss.h"
#include "AuctionCurrency.h"
#include "MoneySettings.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"

namespace gavelry {

namespace {

// Money columns as whole ten-thousandths: SQL's own sum and arithmetic on
// them would be floating point.
QString units(const QString &column)
{
    return QStringLiteral("CAST(round(%1 * 10000) AS INTEGER)").arg(column);
}

Money moneyAt(const QVector<Value> &row, int column)
{
    const Value &value = row.at(column);
    return value.isNull() || value.isEmpty() ? Money() : Money::fromUnits(value.toInt64());
}

QString textAt(const QVector<Value> &row, int column)
{
    const Value &value = row.at(column);
    return value.isNull() || value.isEmpty() ? QString() : value.toText();
}

// The first day of the month of a stored close date ("2026-03-14 ...").
QDate monthOf(const QString &closeDate)
{
    return QDate(closeDate.left(4).toInt(), closeDate.mid(5, 2).toInt(), 1);
}

Parameters periodParameters(const QDate &from, const QDate &to)
{
    const auto stored = [](const QDate &date) { return Value(date.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))); };
    return {{QStringLiteral("from"), stored(from)}, {QStringLiteral("to"), stored(to)}};
}

// Converts a row's amounts with the rate kept beside it; an auction kept in
// the home currency under its code counts as one in the home currency.
class Conversion
{
public:
    Conversion(const QString &homeCurrency, const Value &code, const Value &rate)
        : m_currency(AuctionCurrency::fromColumns(code, rate))
    {
        if (!homeCurrency.isEmpty() && m_currency.code.compare(homeCurrency, Qt::CaseInsensitive) == 0)
            m_currency = AuctionCurrency();
    }
    bool converts() const { return !m_currency.isHome(); }
    Money operator()(Money amount) const { return converts() ? m_currency.rate.toHome(amount) : amount; }

private:
    AuctionCurrency m_currency;
};

constexpr int RowsBetweenChecks = 4096;

// The close-date condition on `alias`'s rows. A short period reads its rows
// through the close-date index; a long one reads the table straight
// through (the "+" keeps SQLite off the index): the index visits the rows
// in date order, all over the file, and a year of them through it costs
// about four times a read of the whole table.
QString inPeriod(const QString &alias, const QDate &from, const QDate &to)
{
    constexpr qint64 LongPeriodDays = 62;
    const QString column = (from.daysTo(to) > LongPeriodDays ? QStringLiteral("+") : QString()) + alias
                           + QStringLiteral(".[Close Date]");
    return QStringLiteral("%1 >= :from AND %1 < :to").arg(column);
}

} // namespace

SaleFigures &SaleFigures::operator+=(const SaleFigures &other)
{
    revenue = revenue + other.revenue;
    shipping = shipping + other.shipping;
    fees = fees + other.fees;
    postage = postage + other.postage;
    costOfGoods = costOfGoods + other.costOfGoods;
    sales += other.sales;
    return *this;
}

ProfitLoss ProfitLoss::compute(Database &database, const QDate &from, const QDate &to,
                               const std::function<bool()> &wanted)
{
    ProfitLoss result;
    result.from = from;
    result.to = to;
    result.homeCurrency = MoneySettings::read(database).homeCurrency;
    for (QDate month(from.year(), from.month(), 1); month < to; month = month.addMonths(1)) {
        result.byMonth.insert(month, {});
        result.purchasesByMonth.insert(month, {});
    }
    const auto stillWanted = [&](int row) { return row % RowsBetweenChecks != 0 || !wanted || wanted(); };

    const auto sales = database.openRecordSet(
        QStringLiteral("SELECT s.[Auctioneer], substr(s.[Close Date], 1, 7), %1, %2, %3, %4, %5, %6, %7, "
                       "c.[Currency], c.[Rate] FROM selling s LEFT JOIN sellingCosts c ON c.[ID] = s.[ID] "
                       "WHERE %8")
            .arg(units(QStringLiteral("s.[Sold Price]")), units(QStringLiteral("s.[Shipping Cost]")),
                 units(QStringLiteral("c.[Site Fees]")), units(QStringLiteral("c.[Payment Fees]")),
                 units(QStringLiteral("c.[Postage Paid]")), units(QStringLiteral("c.[Packing]")),
                 units(QStringLiteral("c.[Item Cost]")), inPeriod(QStringLiteral("s"), from, to)),
        RecordSetType::Snapshot, periodParameters(from, to));
    const QVector<QVector<Value>> saleRows = sales->getRows();
    for (int i = 0; i < saleRows.size(); ++i) {
        if (!stillWanted(i))
            return result;
        const QVector<Value> &row = saleRows[i];
        const Conversion home(result.homeCurrency, row[9], row[10]);
        SaleFigures sale;
        sale.revenue = home(moneyAt(row, 2));
        sale.shipping = home(moneyAt(row, 3));
        sale.fees = home(moneyAt(row, 4)) + home(moneyAt(row, 5));
        sale.postage = home(moneyAt(row, 6)) + home(moneyAt(row, 7));
        sale.costOfGoods = home(moneyAt(row, 8));
        sale.sales = 1;
        result.bySite[textAt(row, 0)] += sale;
        result.byMonth[monthOf(textAt(row, 1))] += sale;
        result.sales += sale;
        result.convertedRows += home.converts() ? 1 : 0;
    }

    const auto purchases = database.openRecordSet(
        QStringLiteral("SELECT substr(b.[Close Date], 1, 7), %1, %2, %3, %4, c.[Currency], c.[Rate] "
                       "FROM buying b LEFT JOIN buyingCosts c ON c.[ID] = b.[ID] "
                       "WHERE b.[Status] = 'Auction Won' AND %5")
            .arg(units(QStringLiteral("b.[bid]")), units(QStringLiteral("b.[Shipping Cost]")),
                 units(QStringLiteral("c.[Tax]")), units(QStringLiteral("c.[Payment Fees]")),
                 inPeriod(QStringLiteral("b"), from, to)),
        RecordSetType::Snapshot, periodParameters(from, to));
    const QVector<QVector<Value>> purchaseRows = purchases->getRows();
    for (int i = 0; i < purchaseRows.size(); ++i) {
        if (!stillWanted(i))
            return result;
        const QVector<Value> &row = purchaseRows[i];
        const Conversion home(result.homeCurrency, row[5], row[6]);
        const Money total = home(moneyAt(row, 1)) + home(moneyAt(row, 2)) + home(moneyAt(row, 3))
                            + home(moneyAt(row, 4));
        PurchaseFigures &month = result.purchasesByMonth[monthOf(textAt(row, 0))];
        month.total = month.total + total;
        ++month.purchases;
        result.purchases.total = result.purchases.total + total;
        ++result.purchases.purchases;
        result.convertedRows += home.converts() ? 1 : 0;
    }
    return result;
}

} // namespace gavelry
