#pragma once

#include "Money.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <variant>

namespace gavelry {

// A variant value: empty (never set), null (from a null column), a boolean,
// a whole number, a floating number, money, text, a date-time or an object
// reference. Reading gives back exactly what was stored.
//
// The to...() conversions follow the program's rules: null used as a value
// fails with 94, text that does not convert fails with 13, a number too
// large for the target fails with 6. Empty converts to the target's zero.
class Value
{
public:
    enum class Kind { Empty, Null, Bool, Integer, Double, Money, Text, DateTime, Object };

    Value() = default;
    Value(bool b) : m_data(b) {}
    Value(int i) : m_data(qint64(i)) {}
    Value(qint64 i) : m_data(i) {}
    Value(double d) : m_data(d) {}
    Value(gavelry::Money m) : m_data(m) {}
    Value(const QString &s) : m_data(s) {}
    Value(const char *s) : m_data(QString::fromUtf8(s)) {}
    Value(const QDateTime &d) : m_data(d) {}
    static Value null();
    static Value object(std::shared_ptr<QObject> object);

    Kind kind() const { return Kind(m_data.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isObject() const { return kind() == Kind::Object; }

    QString toText() const;
    qint64 toInt64() const;
    // Rounds half to even; fails with 6 outside -32768..32767.
    qint16 toInt16() const;
    // Rounds half to even; fails with 6 outside the 32-bit range.
    qint32 toInt32() const;
    double toDouble() const;
    gavelry::Money toMoney() const;
    bool toBool() const;
    QDateTime toDateTime() const;
    std::shared_ptr<QObject> toObject() const;

    // What a bound text box or a grid cell shows: null and empty give "".
    QString displayText() const;

    bool operator==(const Value &other) const;

private:
    struct NullTag { bool operator==(const NullTag &) const { return true; } };
    using Data = std::variant<std::monostate, NullTag, bool, qint64, double, gavelry::Money, QString, QDateTime,
                              std::shared_ptr<QObject>>;
    explicit Value(Data d) : m_data(std::move(d)) {}
    Data m_data;
};

} // namespace gavelry
