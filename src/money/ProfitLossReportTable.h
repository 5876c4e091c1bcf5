#pragma once

#include <QString>

namespace gavelry {

class Database;
struct ProfitLoss;

// The lines of the yearly profit and loss report, put where the report
// engine reads a report's rows: a table. It is a TEMP table of the
// connection given (the program's own, which the engine reads through), so
// nothing is written to the user's file and it goes when the program ends.
// Each run replaces the lines of the one before: one line per month of the
// figures, in order ([Line]), and the report's totals sum them.
namespace ProfitLossReportTable {

QString name(); // "profitLossYear"
// The report definition that prints it, in the application folder.
QString definitionFile(); // "profitloss.rpt"
void write(Database &database, const ProfitLoss &figures);

} // namespace ProfitLossReportTable

} // namespace gavelry
