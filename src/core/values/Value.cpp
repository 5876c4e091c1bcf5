/*
 * Conversions of a Value, a variant over empty, null, boolean, integer, double, Money, text,
 * date-time and shared-object data. Text may be a QString or a slice of a shared UTF-8 block, and
 * a date-time a QDateTime or a WallClock; text(), dateTime() and wallClock() hide which one is
 * held. Each conversion switches on kind(): null raises InvalidUseOfNull, kinds with no meaning
 * for the target raise TypeMismatch, and integer and double conversions of most kinds go through
 * Money, rounding half to even.
 */
#include "Value.h"
#include "DateText.h"
#include "core/errors/RuntimeError.h"

#include <cmath>
#include <limits>

namespace gavelry {

namespace {

// Marked noreturn so switch cases can end in them without returning a value.
[[noreturn]] void nullUsed() { raise(ErrorCode::InvalidUseOfNull); }
[[noreturn]] void mismatch() { raise(ErrorCode::TypeMismatch); }

QString booleanText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<bool> parseBoolean(const QString &text)
{
    const QString t = text.trimmed().toLower();
    // Compared case-insensitively after trimming; "-1" is true as well as "1", matching the -1
    // that true gives in the number conversions.
    if (t == u"true" || t == u"yes" || t == u"on" || t == u"-1" || t == u"1")
        return true;
    if (t == u"false" || t == u"no" || t == u"off" || t == u"0")
        return false;
    return std::nullopt;
}

} // namespace

Value Value::null()
{
    return Value(Data(NullTag{}));
}

Value Value::object(std::shared_ptr<QObject> object)
{
    return Value(Data(std::move(object)));
}

Value Value::localDateTime(QDate date, QTime time)
{
    return Value(Data(WallClock{date, time}));
}

// Keeps the shared block with an offset and length into it; the UTF-8 bytes are decoded each time
// text() is called.
Value Value::storedText(std::shared_ptr<const QByteArray> block, qsizetype offset, qsizetype size)
{
    Q_ASSERT(offset >= 0 && size >= 0 && offset + size <= block->size());
    return Value(Data(StoredText{std::move(block), quint32(offset), quint32(size)}));
}

QString Value::text() const
{
    // Ties the index constant to the variant's order, so reordering Data fails to compile.
    static_assert(std::is_same_v<std::variant_alternative_t<StoredTextIndex, Data>, StoredText>);
    if (const auto *stored = std::get_if<StoredText>(&m_data))
        return QString::fromUtf8(stored->bytes());
    return std::get<QString>(m_data);
}

// The date-time itself. A wall-clock time becomes exactly what reading it
// as a QDateTime at once would have given.
QDateTime Value::dateTime() const
{
    static_assert(std::is_same_v<std::variant_alternative_t<WallClockIndex, Data>, WallClock>);
    if (const auto *wall = std::get_if<WallClock>(&m_data))
        return QDateTime(wall->date, wall->time);
    return std::get<QDateTime>(m_data);
}

DateText::WallClock Value::wallClock() const
{
    if (const auto *wall = std::get_if<WallClock>(&m_data))
        return *wall;
    return DateText::wallClock(std::get<QDateTime>(m_data));
}

QString Value::toText() const
{
    switch (kind()) {
    case Kind::Empty: return QString();
    case Kind::Null: nullUsed();
    case Kind::Bool: return booleanText(std::get<bool>(m_data));
    case Kind::Integer: return QString::number(std::get<qint64>(m_data));
    case Kind::Double: return QString::number(std::get<double>(m_data), 'g', 15);
    case Kind::Money: return std::get<gavelry::Money>(m_data).toPlainText();
    case Kind::Text: return text();
    // Shown in general-date form from the wall-clock parts, so a time in a skipped hour still
    // prints.
    case Kind::DateTime: return DateText::generalDate(wallClock());
    case Kind::Object: mismatch();
    }
    // Reached only when kind() returns a value outside the cases; every path ends in a return or a
    // raise.
    mismatch();
}

QString Value::displayText() const
{
    if (isNull() || isEmpty() || isObject())
        return QString();
    return toText();
}

gavelry::Money Value::toMoney() const
{
    switch (kind()) {
    case Kind::Empty: return {};
    case Kind::Null: nullUsed();
    // True converts to -1, false to 0.
    case Kind::Bool: return gavelry::Money::fromWhole(std::get<bool>(m_data) ? -1 : 0);
    case Kind::Integer: return gavelry::Money::fromWhole(std::get<qint64>(m_data));
    case Kind::Double: return gavelry::Money::fromDouble(std::get<double>(m_data));
    case Kind::Money: return std::get<gavelry::Money>(m_data);
    case Kind::Text: {
        // The plain parser, not the locale one: a text "1.234,50" mismatches.
        const auto m = gavelry::Money::parse(text());
        if (!m)
            mismatch();
        return *m;
    }
    case Kind::DateTime:
    case Kind::Object: mismatch();
    }
    mismatch();
}

qint64 Value::toInt64() const
{
    switch (kind()) {
    case Kind::Empty: return 0;
    case Kind::Null: nullUsed();
    case Kind::Bool: return std::get<bool>(m_data) ? -1 : 0;
    case Kind::Integer: return std::get<qint64>(m_data);
    // Double, Money and Text round half to even through Money: 2.5 gives 2, 3.5 gives 4; DateTime
    // and Object raise mismatch inside toMoney.
    default: return toMoney().roundedToWhole();
    }
}

qint16 Value::toInt16() const
{
    const qint64 v = toInt64();
    // Checked after rounding: 40000 or "32767.6" raise overflow.
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        raise(ErrorCode::Overflow);
    return qint16(v);
}

qint32 Value::toInt32() const
{
    const qint64 v = toInt64();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        raise(ErrorCode::Overflow);
    return qint32(v);
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Double: return std::get<double>(m_data);
    case Kind::Text: {
        bool ok = false;
        const double d = text().trimmed().toDouble(&ok);
        if (ok)
            return d;
        return toMoney().toDouble();
    }
    // Null raises and empty gives 0 through toMoney.
    default: return toMoney().toDouble();
    }
}

bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Empty: return false;
    case Kind::Null: nullUsed();
    case Kind::Bool: return std::get<bool>(m_data);
    case Kind::Integer: return std::get<qint64>(m_data) != 0;
    case Kind::Double: return std::get<double>(m_data) != 0.0;
    case Kind::Money: return std::get<gavelry::Money>(m_data).units() != 0;
    case Kind::Text: {
        const QString t = text();
        // Boolean words come before numbers, so "0" is false as a word, "0.00" false as an amount,
        // and any other text mismatches.
        if (const auto b = parseBoolean(t))
            return *b;
        if (const auto m = gavelry::Money::parse(t))
            return m->units() != 0;
        mismatch();
    }
    case Kind::DateTime:
    case Kind::Object: mismatch();
    }
    mismatch();
}

QDateTime Value::toDateTime() const
{
    switch (kind()) {
    // An empty Value reads as the zero date rather than mismatching; numbers and booleans never
    // become dates.
    case Kind::Empty: return DateText::zero();
    case Kind::Null: nullUsed();
    case Kind::DateTime: return dateTime();
    case Kind::Text: {
        const auto d = DateText::parse(text());
        if (!d)
            mismatch();
        return *d;
    }
    default: mismatch();
    }
}

DateText::WallClock Value::toWallClock() const
{
    switch (kind()) {
    case Kind::Empty: return DateText::wallClock(DateText::zero());
    case Kind::Null: nullUsed();
    case Kind::DateTime: return wallClock();
    case Kind::Text: {
        const auto d = DateText::parseWallClock(text());
        if (!d)
            mismatch();
        return *d;
    }
    default: mismatch();
    }
}

std::shared_ptr<QObject> Value::toObject() const
{
    if (kind() != Kind::Object)
        mismatch();
    return std::get<std::shared_ptr<QObject>>(m_data);
}

bool Value::operator==(const Value &other) const
{
    // The same wall-clock time is the same date-time, and the same
    // characters the same text, however each one was made. (Two local
    // QDateTimes in the hour a spring-forward skips are both invalid, and
    // equal to each other whatever their times.)
    if (kind() == Kind::DateTime && other.kind() == Kind::DateTime)
        return wallClock() == other.wallClock();
    if (m_data.index() != other.m_data.index() && kind() == Kind::Text && other.kind() == Kind::Text)
        return text() == other.text();
    // Everything else needs the same alternative: variant equality is false across alternatives,
    // so integer 1 and double 1.0 differ.
    return m_data == other.m_data;
}

} // namespace gavelry
