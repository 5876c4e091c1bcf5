/*
 * Keeps the yearly profit and loss lines where the report engine reads them. write drops and
 * recreates a temp table, then inserts one row for each entry of figures.byMonth, in the order the
 * map gives them, numbering them from 1 in [Line]. name() and definitionFile() give the table and
 * the report definition that reads it. Amounts go in through MoneyText::toCents; counts and the
 * currency go in as they are.
 */
#include "ProfitLossReportTable.h"
#include "MoneyText.h"
#include "ProfitLoss.h"

#include "core/db/Database.h"

#include <QLocale>

namespace gavelry::ProfitLossReportTable {

QString name()
{
    // Must stay the table name that write creates and fills.
    return QStringLiteral("profitLossYear");
}

QString definitionFile()
{
    return QStringLiteral("profitloss.rpt");
}

void write(Database &database, const ProfitLoss &figures)
{
    // Dropping first makes each run replace the rows of the one before instead of adding to them.
    // The script has to run before the inserts, which need the table to exist.
    database.executeScript(QStringLiteral("DROP TABLE IF EXISTS temp.[profitLossYear];\n"
                                          "CREATE TEMP TABLE [profitLossYear] (\n"
                                          "    [Line]            INTEGER,\n"
                                          "    [Month]           TEXT,\n"
                                          "    [Sales]           INTEGER,\n"
                                          "    [Revenue]         MONEY,\n"
                                          "    [Shipping]        MONEY,\n"
                                          "    [Fees]            MONEY,\n"
                                          "    [Postage]         MONEY,\n"
                                          "    [Shipping Margin] MONEY,\n"
                                          "    [Cost Of Goods]   MONEY,\n"
                                          "    [Net]             MONEY,\n"
                                          "    [Purchases]       MONEY,\n"
                                          "    [Currency]        TEXT\n"
                                          ");\n"));
    // The default locale names the months, so a key of 2026-03-01 gives "March 2026" with an
    // English locale, and other names under others.
    const QLocale locale;
    // Each line to the cent, as a statement shows it: the printed column
    // then adds up to the printed total.
    int line = 0;
    for (auto month = figures.byMonth.cbegin(); month != figures.byMonth.cend(); ++month) {
        const SaleFigures &sales = month.value();
        // The pre-increment numbers the first row 1. A month with no entry in purchasesByMonth
        // gets value()'s default-constructed figures, so its [Purchases] is that default's total.
        database.execute(
            QStringLiteral("INSERT INTO temp.[profitLossYear] VALUES (:line, :month, :sales, :revenue, :shipping, "
                           ":fees, :postage, :margin, :goods, :net, :purchases, :currency)"),
            {{QStringLiteral("line"), Value(++line)},
             {QStringLiteral("month"), Value(locale.standaloneMonthName(month.key().month()) + u' '
                                             + QString::number(month.key().year()))},
             {QStringLiteral("sales"), Value(sales.sales)},
             {QStringLiteral("revenue"), Value(MoneyText::toCents(sales.revenue))},
             {QStringLiteral("shipping"), Value(MoneyText::toCents(sales.shipping))},
             {QStringLiteral("fees"), Value(MoneyText::toCents(sales.fees))},
             {QStringLiteral("postage"), Value(MoneyText::toCents(sales.postage))},
             {QStringLiteral("margin"), Value(MoneyText::toCents(sales.shippingMargin()))},
             {QStringLiteral("goods"), Value(MoneyText::toCents(sales.costOfGoods))},
             {QStringLiteral("net"), Value(MoneyText::toCents(sales.net()))},
             {QStringLiteral("purchases"), Value(MoneyText::toCents(figures.purchasesByMonth.value(month.key()).total))},
             {QStringLiteral("currency"), Value(figures.homeCurrency)}});
    }
}

} // namespace gavelry::ProfitLossReportTable
