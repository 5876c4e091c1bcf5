#pragma once

#include "DateText.h"
#include "Money.h"

#include <QByteArray>
#include <QByteArrayView>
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
    // A date-time as the database keeps it: a wall-clock time of the local
    // zone. It is a date-time like any other, but the zone's offset is
    // looked up only when it is used, as toDateTime() or as text; a list
    // reads many more date cells than it ever shows.
    static Value localDateTime(QDate date, QTime time);
    static Value localDateTime(const DateText::WallClock &dateTime)
    {
        return localDateTime(dateTime.date, dateTime.time);
    }
    // A text as the database gave it: UTF-8 bytes in a block shared with
    // the other texts read with it, decoded when used. A page of rows then
    // costs one block rather than an allocation for every cell.
    static Value storedText(std::shared_ptr<const QByteArray> block, qsizetype offset, qsizetype size);

    Kind kind() const
    {
        switch (m_data.index()) {
        case WallClockIndex: return Kind::DateTime;
        case StoredTextIndex: return Kind::Text;
        default: return Kind(m_data.index());
        }
    }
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
    // The date and time of day as stored, for showing and writing: a
    // QDateTime of local time does not hold every one of them.
    DateText::WallClock toWallClock() const;
    std::shared_ptr<QObject> toObject() const;

    // What a bound text box or a grid cell shows: null and empty give "".
    QString displayText() const;

    bool operator==(const Value &other) const;

private:
    struct NullTag { bool operator==(const NullTag &) const { return true; } };
    using WallClock = DateText::WallClock;
    struct StoredText
    {
        std::shared_ptr<const QByteArray> block;
        quint32 offset = 0;
        quint32 size = 0;
        QByteArrayView bytes() const { return QByteArrayView(block->constData() + offset, size); }
        bool operator==(const StoredText &other) const { return bytes() == other.bytes(); }
    };
    using Data = std::variant<std::monostate, NullTag, bool, qint64, double, gavelry::Money, QString, QDateTime,
                              std::shared_ptr<QObject>, WallClock, StoredText>;
    static constexpr std::size_t WallClockIndex = 9;
    static constexpr std::size_t StoredTextIndex = 10;
    explicit Value(Data d) : m_data(std::move(d)) {}
    QDateTime dateTime() const;
    WallClock wallClock() const;
    QString text() const;
    Data m_data;
};

} // namespace gavelry
