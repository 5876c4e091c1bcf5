#pragma once

#include "Invoice.h"

#include <QStringList>

namespace gavelry {

class Database;

// A new invoice put together from sales of the selling list, before it is
// made: the items as the sales stand, the buyer as the contacts know him
// (the Contacts row of his e-mail address, else of his name; without one,
// the name and address the sale carries), the shipping by the seller's
// default rule.
namespace InvoiceDraft {

// The invoice of the sales with these IDs, in closing order. Refused (380)
// when none of them is found, when they have no buyer, or when they were
// sold to more than one buyer: one invoice is one buyer's bill.
Invoice fromSales(Database &database, const QStringList &saleIds);

// Every sale not yet paid for ([Payment Received Date] empty) to the buyer
// of the sale `saleId`: the same [Buyer Email] when that sale has one,
// else the same [Buyer Name]; in closing order. Refused (380) when the
// sale has no buyer.
QStringList unpaidOfBuyer(Database &database, const QString &saleId);

} // namespace InvoiceDraft

} // namespace gavelry
