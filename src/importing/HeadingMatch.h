#pragma once

#include "core/db/Column.h"

#include <QString>
#include <QVector>

namespace gavelry {

// Which column of one of our tables a file's heading names: our own column
// names, and the usual spellings of spreadsheets and other tools ("Item
// No", "End date", "P&P", "Qty", ...), matched without regard to case,
// blanks and punctuation. "Price" is the bid of a purchase and the sold
// price of a sale; "Email" the other party's address.
class HeadingMatch
{
public:
    // The index in `columns` of the column the heading names, or -1.
    static int columnFor(const QString &heading, const QString &table, const QVector<Column> &columns);
    // The heading without case, blanks and punctuation.
    static QString folded(const QString &heading);
};

} // namespace gavelry
