/*
 * Implements Value's conversions by switching on the stored kind. Null makes each to...()
 * conversion but toObject fail with InvalidUseOfNull, while displayText turns it into empty text.
 * toInt64, toInt16 and toInt32 take doubles, money and text through toMoney, so Money's parsing
 * and rounding decide them. True is -1 as a number and "True" as text.
 */
#include "Value.h"
#include "DateText.h"
#include "RuntimeError.h"

#include <cmath>
#include <limits>

namespace gavelry {

namespace {

// Both are noreturn, so switch cases that call them need no return or break.
[[noreturn]] void nullUsed() { raise(ErrorCode::InvalidUseOfNull); }
[[noreturn]] void mismatch() { raise(ErrorCode::TypeMismatch); }

QString booleanText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<bool> parseBoolean(const QString &text)
{
    const QString t = text.trimmed().toLower();
    // "-1" counts as true like "1", matching true's numeric value of -1.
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

QString Value::toText() const
{
    switch (kind()) {
    case Kind::Empty: return QString();
    case Kind::Null: nullUsed();
    case Kind::Bool: return booleanText(std::get<bool>(m_data));
    case Kind::Integer: return QString::number(std::get<qint64>(m_data));
    // Fifteen significant digits: 0.1 + 0.2 prints "0.3", and 1e20 prints "1e+20".
    case Kind::Double: return QString::number(std::get<double>(m_data), 'g', 15);
    case Kind::Money: return std::get<gavelry::Money>(m_data).toPlainText();
    case Kind::Text: return std::get<QString>(m_data);
    // Follows generalDate, so a midnight value prints as its date alone.
    case Kind::DateTime: return DateText::generalDate(std::get<QDateTime>(m_data));
    case Kind::Object: mismatch();
    }
    mismatch();
}

QString Value::displayText() const
{
    // These three give "" where toText would fail for null and object.
    if (isNull() || isEmpty() || isObject())
        return QString();
    return toText();
}

gavelry::Money Value::toMoney() const
{
    switch (kind()) {
    case Kind::Empty: return {};
    case Kind::Null: nullUsed();
    case Kind::Bool: return gavelry::Money::fromWhole(std::get<bool>(m_data) ? -1 : 0);
    case Kind::Integer: return gavelry::Money::fromWhole(std::get<qint64>(m_data));
    case Kind::Double: return gavelry::Money::fromDouble(std::get<double>(m_data));
    case Kind::Money: return std::get<gavelry::Money>(m_data);
    case Kind::Text: {
        const auto m = gavelry::Money::parse(std::get<QString>(m_data));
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
    // Double, Money and Text are rounded by roundedToWhole after going through toMoney; DateTime
    // and Object fail with TypeMismatch inside toMoney.
    default: return toMoney().roundedToWhole();
    }
}

qint16 Value::toInt16() const
{
    const qint64 v = toInt64();
    // For example, 40000 raises Overflow, while -32768 passes.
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
        // Text that QString reads as a floating number, such as "1e3", is taken first. Anything
        // else goes to Money::parse, and fails with TypeMismatch when that gives nothing too.
        const double d = std::get<QString>(m_data).trimmed().toDouble(&ok);
        if (ok)
            return d;
        return toMoney().toDouble();
    }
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
        // Boolean words are tried before amounts: "yes" gives true, and text that reads as an
        // amount is true when its units are nonzero.
        if (const auto b = parseBoolean(std::get<QString>(m_data)))
            return *b;
        if (const auto m = gavelry::Money::parse(std::get<QString>(m_data)))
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
    // Empty gives zero(), the date-time that generalDate prints as midnight's date only.
    case Kind::Empty: return DateText::zero();
    case Kind::Null: nullUsed();
    case Kind::DateTime: return std::get<QDateTime>(m_data);
    case Kind::Text: {
        const auto d = DateText::parse(std::get<QString>(m_data));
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
    // Compares the variants: kinds must match, so Integer 1 and Double 1.0 are unequal. Two nulls
    // are equal through NullTag, and objects are equal only when they hold the same pointer.
    return m_data == other.m_data;
}

} // namespace gavelry
