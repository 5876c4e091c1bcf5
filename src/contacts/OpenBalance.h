#pragma once

#include "core/values/Money.h"

#include <QList>
#include <QString>

namespace gavelry {

class Database;

// What a buyer still owes on the invoices made for him.
//
// His sales are those whose [Buyer Email] is the contact's e-mail, or, for
// a contact without one, whose [Buyer Name] is the contact's name (both
// without regard to surrounding blanks and to the case of ASCII letters).
// A sale counts while it has no [Payment Received Date], at the price its
// invoice gives it; a sale put on several invoices (an invoice made again
// with a later purchase) counts with the newest of them only. Each invoice
// with a sale that counts adds its combined shipping once: shipping is owed
// until every item it covers is paid. A sale deleted after it was invoiced
// no longer counts: without its row no payment could ever be recorded for
// it.
class OpenBalance
{
public:
    static OpenBalance of(Database &database, const QString &name, const QString &email);

    Money amount() const { return m_amount; }
    // The invoices it is owed on, in ascending order.
    QList<qint64> invoices() const { return m_invoices; }
    // "Open balance: 57.50 on 2 invoices (12, 15)", or "No open balance".
    QString text() const;

private:
    Money m_amount;
    QList<qint64> m_invoices;
};

} // namespace gavelry
