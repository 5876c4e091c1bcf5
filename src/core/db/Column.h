#pragma once

#include "core/values/Value.h"

#include <QString>

namespace gavelry {

// How the program treats a column, read from its declared type:
// TEXT, VARCHAR(n) (with a length check), LONGTEXT, MONEY, DATETIME,
// SMALLINT, INTEGER, YESNO, REAL. A computed column of a query has no
// declared type and is taken as stored.
enum class ColumnKind { Text, LongText, Integer16, Integer32, Money, DateTime, YesNo, Real, Untyped };

struct Column
{
    QString name;
    ColumnKind kind = ColumnKind::Untyped;
    int maxLength = 0; // 0: no limit
};

// The kinds whose stored text is read back as it is.
inline bool keepsStoredText(ColumnKind kind)
{
    return kind == ColumnKind::Text || kind == ColumnKind::LongText || kind == ColumnKind::Untyped;
}

ColumnKind columnKindFromDeclaredType(const QString &declaredType, int *maxLength = nullptr);

// Turns a value given for a column (usually the text of a box) into the
// value the column stores. Empty text is stored as null by every kind but
// text. Fails with 524 when the text does not convert, 6 when a number is
// too large for the column and 3163 when a text is too long.
Value convertForColumn(const Value &value, const Column &column);

// Turns a stored value back into the program's kinds (money, date-time,
// yes/no) according to the column.
Value valueFromStorage(const Value &stored, ColumnKind kind);

} // namespace gavelry
