#pragma once

#include "SaleCosts.h"
#include "core/db/Parameters.h"
#include "core/values/Value.h"

#include <QVector>

namespace gavelry {

class Database;

// What each sale earned, for the figures and reports that sum sales: one
// read of the selling rows with their costs beside them.
class SaleLedger
{
public:
    struct Sale
    {
        QString id;
        QString item;
        QString site;
        Value closeDate; // as stored; null when not set
        Value paymentDate;
        Money soldPrice;
        Money shipping;
        SaleCosts costs;
        // What the sale earned, in its own currency (SaleCosts::net).
        Money net;
        // The same in the home currency, at the sale's rate.
        Money homeNet;
        // The sale ran in another currency: homeNet went through its rate,
        // and a sum of them should say so.
        bool converted = false;
    };

    // The selling rows that meet `condition` (an SQL condition over the
    // selling table, its columns named s.[Close Date] and so on, with its
    // named parameters; empty for every row), in the order they closed.
    static QVector<Sale> read(Database &database, const QString &condition = {}, const Parameters &parameters = {});
};

} // namespace gavelry
