#pragma once

#include <QString>

namespace gavelry {

class Database;
struct Invoice;

// An invoice's printed lines, put where the report engine reads a report's
// rows: a TEMP table of the connection given (the program's own, which the
// engine reads through), so nothing is written to the user's file. Each
// print has a table of its own, so that a report window open on one
// invoice keeps its lines while another is printed or sent. The
// report definition invoice.rpt prints it: the invoice's number and date,
// who sends it and to whom, the items, the items' total, the combined
// shipping and the amount due, then the payment instructions. Each line is
// a label, a text, a quantity and an amount, all as text ready to print, in
// the order of [Line].
namespace InvoiceReportTable {

QString definitionFile(); // "invoice.rpt"
// A table name no other print of this run has: invoice.rpt's table name
// ("invoicePrint") and a number.
QString freshName();
// Makes table `table` with the lines of `invoice`; drop() it once its
// report is done with it.
void write(Database &database, const Invoice &invoice, const QString &table);
void drop(Database &database, const QString &table);

} // namespace InvoiceReportTable

} // namespace gavelry
