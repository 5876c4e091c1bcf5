/*
 * Maps declared SQL column types to ColumnKinds and converts Values in both directions.
 * convertForColumn() shapes a value before it is written to a column, and valueFromStorage() turns
 * what the file returned into the Value the column's kind implies. In convertForColumn(), every
 * RuntimeError from a conversion except Overflow becomes one conversion error naming the column.
 */
#include "Column.h"
#include "core/errors/RuntimeError.h"
#include "core/values/DateText.h"

#include <QLocale>
#include <QRegularExpression>

#include <limits>

namespace gavelry {

namespace {

[[noreturn]] void conversionFailed(const Column &column)
{
    raiseConversionFailed(column.name);
}

bool isText(ColumnKind kind)
{
    return kind == ColumnKind::Text || kind == ColumnKind::LongText;
}

qint64 checkedRange(qint64 v, ColumnKind kind)
{
    // Integer16 is checked against -32768..32767 and every other kind against the 32-bit range:
    // 40000 passes for Integer32 and raises Overflow for Integer16.
    const bool narrow = kind == ColumnKind::Integer16;
    const qint64 lo = narrow ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
    const qint64 hi = narrow ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
    if (v < lo || v > hi)
        raise(ErrorCode::Overflow);
    return v;
}

// A number typed into a box may be written the way the user's language
// writes it ("12,50" in German).
Money typedMoney(const Value &value)
{
    if (value.kind() != Value::Kind::Text)
        return value.toMoney();
    // QLocale() is the default locale, so the user's decimal separator is accepted.
    const auto money = Money::parse(value.toText(), QLocale());
    if (!money)
        raise(ErrorCode::TypeMismatch);
    return *money;
}

} // namespace

ColumnKind columnKindFromDeclaredType(const QString &declaredType, int *maxLength)
{
    // Matching ignores case and outer spaces: " varchar(40) " is tested as "VARCHAR(40)".
    const QString t = declaredType.trimmed().toUpper();
    if (maxLength)
        *maxLength = 0;
    // Sized forms set maxLength: "VARCHAR(40)", "CHARACTER(8)" and "TEXT(255)" give 40, 8 and 255,
    // the number sitting in group 1 for the CHAR forms and in group 2 for TEXT.
    static const QRegularExpression sized(QStringLiteral("^(?:VAR)?CHAR(?:ACTER)?\\s*\\((\\d+)\\)$|^TEXT\\s*\\((\\d+)\\)$"));
    if (const auto m = sized.match(t); m.hasMatch()) {
        if (maxLength)
            *maxLength = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
        return ColumnKind::Text;
    }
    if (t.isEmpty())
        return ColumnKind::Untyped;
    if (t == u"LONGTEXT" || t == u"MEMO")
        return ColumnKind::LongText;
    // Any other type starting with TEXT or containing CHAR, such as "NCHAR" or an unsized
    // "VARCHAR", is Text with no length limit.
    if (t.startsWith(u"TEXT") || t.contains(u"CHAR"))
        return ColumnKind::Text;
    if (t == u"MONEY" || t == u"CURRENCY")
        return ColumnKind::Money;
    if (t == u"DATETIME" || t == u"DATE")
        return ColumnKind::DateTime;
    if (t == u"YESNO" || t == u"BOOLEAN" || t == u"BIT")
        return ColumnKind::YesNo;
    // Tested before the INT check below, which "SMALLINT" would otherwise meet and become
    // Integer32.
    if (t == u"SMALLINT")
        return ColumnKind::Integer16;
    // LONG and any type containing INT, such as INTEGER, BIGINT or TINYINT, become Integer32.
    if (t.contains(u"INT") || t == u"LONG")
        return ColumnKind::Integer32;
    if (t == u"REAL" || t == u"DOUBLE" || t == u"FLOAT")
        return ColumnKind::Real;
    return ColumnKind::Untyped;
}

Value convertForColumn(const Value &value, const Column &column)
{
    if (value.isNull())
        return Value::null();
    // Empty text means no value for every kind except the text kinds, so clearing a number box
    // stores NULL while a text column keeps the empty text.
    const bool emptyText = value.kind() == Value::Kind::Empty
                           || (value.kind() == Value::Kind::Text && value.toText().isEmpty());
    if (isText(column.kind)) {
        const QString text = value.displayText();
        // maxLength counts UTF-16 units of the displayed text; 0 means no limit.
        if (column.maxLength > 0 && text.size() > column.maxLength)
            raise(ErrorCode::FieldTooLong,
                  QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add. "
                                 "Try inserting or pasting less data.")
                      .arg(column.name));
        return Value(text);
    }
    if (emptyText)
        return Value::null();

    try {
        switch (column.kind) {
        case ColumnKind::Money:
            return Value(typedMoney(value));
        case ColumnKind::Integer16:
        case ColumnKind::Integer32:
            // Typed text goes through the money parser, so "12,50" is accepted where the locale
            // writes it so, and it is rounded to whole before the range check.
            if (value.kind() == Value::Kind::Text)
                return Value(checkedRange(typedMoney(value).roundedToWhole(), column.kind));
            return Value(checkedRange(value.toInt64(), column.kind));
        case ColumnKind::DateTime:
            return Value::localDateTime(value.toWallClock());
        case ColumnKind::YesNo:
            return Value(value.toBool());
        case ColumnKind::Real:
            return Value(value.toDouble());
        default:
            return value;
        }
    } catch (const RuntimeError &e) {
        // Overflow passes through unchanged; any other RuntimeError, such as the TypeMismatch from
        // typedMoney(), becomes the column's conversion error.
        if (e.code == ErrorCode::Overflow)
            throw;
        conversionFailed(column);
    }
}

Value valueFromStorage(const Value &stored, ColumnKind kind)
{
    if (stored.isNull())
        return stored;
    switch (kind) {
    case ColumnKind::Text:
    case ColumnKind::LongText:
        return Value(stored.toText());
    case ColumnKind::Money:
        // A number is converted directly; text is parsed without a locale, and text that does not
        // parse is returned as it was stored.
        if (stored.kind() == Value::Kind::Integer || stored.kind() == Value::Kind::Double)
            return Value(stored.toMoney());
        if (const auto m = Money::parse(stored.toText()))
            return Value(*m);
        return stored;
    case ColumnKind::DateTime:
        if (stored.kind() == Value::Kind::Text) {
            if (const auto d = DateText::parseWallClock(stored.toText()))
                return Value::localDateTime(*d);
        }
        return stored;
    case ColumnKind::YesNo:
        // Any nonzero number reads as true: -1 and 1 both give true.
        if (stored.kind() == Value::Kind::Integer || stored.kind() == Value::Kind::Double)
            return Value(stored.toDouble() != 0.0);
        return stored;
    default:
        return stored;
    }
}

} // namespace gavelry
