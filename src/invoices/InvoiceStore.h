#pragma once

#include "Invoice.h"

#include <QVector>

#include <memory>

namespace gavelry {

class Database;

// The invoices kept in the file (invoices and invoiceItems), each as it was
// made. Numbers come from the file's own counter, which never gives a
// number twice, not even that of an invoice since deleted.
namespace InvoiceStore {

// Writes the invoice and its items in one transaction and gives back its
// number (also set in `invoice`); nothing is written when a step fails.
qint64 make(const std::shared_ptr<Database> &database, Invoice &invoice);

// The invoice of that number as it was made; 3021 when there is none.
Invoice load(Database &database, qint64 number);

// Notes when the invoice went to the buyer.
void markSent(Database &database, qint64 number, const QDateTime &when);

// Every invoice, the newest first, with its items.
QVector<Invoice> all(Database &database);

} // namespace InvoiceStore

} // namespace gavelry
