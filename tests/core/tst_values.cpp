// The value types: exact money, the date module, the variant's conversions
// and how a typed value becomes what a column stores.
#include "support/ErrorCodeOf.h"

#include "auctions/WinnerLetter.h"
#include "backup/TableExport.h"
#include "core/db/Column.h"
#include "core/values/DateText.h"
#include "core/values/Money.h"
#include "core/values/Value.h"
#include "reports/ReportText.h"
#include "support/TestData.h"

#include <QtTest>

#include <memory>

using namespace gavelry;
using test::errorCodeOf;

// Lets Value serve as a column type in the QTest data tables below (addColumn<Value>,
// QFETCH(Value, ...)); without the declaration those tables would not compile.
Q_DECLARE_METATYPE(gavelry::Value)

namespace {

// Marker for the units column meaning "the parser must refuse this text"; no row expects this
// count as a real result, so it cannot be confused with a parsed amount.
constexpr qint64 Invalid = std::numeric_limits<qint64>::min();

// Runs one conversion of the variant and renders its result as text.
QString convert(const Value &value, const QString &target)
{
    // Each branch calls exactly one conversion of Value, so whatever it throws escapes to the
    // caller's errorCodeOf; results are rendered as text so one QString column can hold the
    // expected result for every target.
    if (target == u"text")
        return value.toText();
    if (target == u"int16")
        return QString::number(value.toInt16());
    if (target == u"int32")
        return QString::number(value.toInt32());
    if (target == u"int64")
        return QString::number(value.toInt64());
    if (target == u"money")
        return value.toMoney().toPlainText();
    if (target == u"bool")
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (target == u"date")
        return DateText::stored(value.toDateTime());
    // Seventeen significant digits tell any two different doubles apart, so a result that is only
    // close to the expected one still fails; "1e3" prints as 1000.
    if (target == u"double")
        return QString::number(value.toDouble(), 'g', 17);
    // A misspelt target stops the whole run instead of returning an empty string that could match
    // a row expecting an empty result.
    qFatal("unknown conversion target");
}

// What a column stores, as "kind:text" ("null" for null).
QString describe(const Value &stored)
{
    // The kind prefix keeps "int:12" apart from "text:12", so a value stored with the wrong kind
    // fails even when its text is right; dates use the stored form so the check does not depend on
    // the display format.
    switch (stored.kind()) {
    case Value::Kind::Null: return QStringLiteral("null");
    case Value::Kind::Text: return QStringLiteral("text:") + stored.toText();
    case Value::Kind::Money: return QStringLiteral("money:") + stored.toText();
    case Value::Kind::Integer: return QStringLiteral("int:") + stored.toText();
    case Value::Kind::Bool: return stored.toBool() ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    case Value::Kind::DateTime: return QStringLiteral("date:") + DateText::stored(stored.toDateTime());
    case Value::Kind::Double: return QStringLiteral("double:") + stored.toText();
    // Any kind not listed becomes "other"; no expected row uses that text, so such a result always
    // fails its comparison.
    default: return QStringLiteral("other");
    }
}

// Builds a column named "Field" whose kind and maxLength come only from the declared type, e.g.
// "VARCHAR(50)" gives Text with maxLength 50 and the other types 0, as columnKinds checks.
Column columnOf(const QString &declaredType)
{
    Column c;
    c.name = QStringLiteral("Field");
    c.kind = columnKindFromDeclaredType(declaredType, &c.maxLength);
    return c;
}

// Builds a local-time QDateTime from calendar parts; the time defaults to midnight, so at(2026, 1,
// 5) is the start of that day.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

// Each slot ending in _data fills a table of named rows, and QtTest runs the slot of the same name
// once per row, reading the columns with QFETCH.
class ValuesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Amounts are counted in ten-thousandths: "12" is 120000 units, and "$1,234.50" loses its sign
    // and grouping comma to become 1234.5, i.e. 12345000; parentheses or a minus on either side of
    // the sign make the amount negative.
    void moneyParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units"); // Invalid: refused

        QTest::newRow("whole") << "12" << qint64(120000);
        QTest::newRow("one decimal") << "12.5" << qint64(125000);
        QTest::newRow("sign and separators") << "$1,234.50" << qint64(12345000);
        QTest::newRow("separators only") << "1,234" << qint64(12340000);
        QTest::newRow("minus") << "-3.25" << qint64(-32500);
        QTest::newRow("parentheses") << "(3.25)" << qint64(-32500);
        QTest::newRow("parentheses with sign") << "($3.25)" << qint64(-32500);
        QTest::newRow("minus before sign") << "-$3.25" << qint64(-32500);
        QTest::newRow("minus after sign") << "$-3.25" << qint64(-32500);
        QTest::newRow("surrounding blanks") << "  7 " << qint64(70000);
        QTest::newRow("fraction only") << ".5" << qint64(5000);
        QTest::newRow("trailing point") << "12." << qint64(120000);
        QTest::newRow("four decimals kept") << "1234.5678" << qint64(12345678);
        // A fifth decimal is rounded half to even: 0.12345 is 1234.5 units and stays at the even
        // 1234, 0.12355 is 1235.5 and goes up to 1236, and anything past the half, as in
        // 0.123450001, rounds up to 1235.
        QTest::newRow("fifth decimal half, even stays") << "0.12345" << qint64(1234);
        QTest::newRow("fifth decimal half, odd rounds up") << "0.12355" << qint64(1236);
        QTest::newRow("just over half") << "0.123450001" << qint64(1235);
        QTest::newRow("negative half stays even") << "-0.12345" << qint64(-1234);

        // Refused forms: groups after a comma must have three digits ("1,23"), the comma is never
        // a decimal point in the default form ("12,5"), and an exponent is refused here although
        // the double conversion accepts "1e3".
        QTest::newRow("empty") << "" << Invalid;
        QTest::newRow("letters") << "abc" << Invalid;
        QTest::newRow("trailing letters") << "12abc" << Invalid;
        QTest::newRow("bad grouping") << "1,23" << Invalid;
        QTest::newRow("decimal comma") << "12,5" << Invalid;
        QTest::newRow("sign alone") << "$" << Invalid;
        QTest::newRow("point alone") << "." << Invalid;
        QTest::newRow("two points") << "1.2.3" << Invalid;
        QTest::newRow("double minus") << "--3" << Invalid;
        QTest::newRow("inner blank") << "12 34" << Invalid;
        QTest::newRow("exponent") << "1e5" << Invalid;
    }
    // parse returns an optional; the checks use it as a bool and through ->units().
    void moneyParse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        const auto parsed = Money::parse(text);
        if (units == Invalid) {
            // The failure message prints the units of a text that was wrongly accepted; the
            // ternary yields 0 when the optional is empty, so nothing is read through it.
            QVERIFY2(!parsed, qPrintable(QString::number(parsed ? parsed->units() : 0)));
        } else {
            QVERIFY(parsed);
            QCOMPARE(parsed->units(), units);
        }
    }

    // Same rules under a named QLocale; the program's own form ("$1,234.50" with a point as
    // decimal) is still accepted under de_DE.
    void moneyParseInLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units"); // Invalid: refused

        QTest::newRow("en: program's form") << "en_US" << "$1,234.50" << qint64(12345000);
        QTest::newRow("en: comma groups") << "en_US" << "1,234" << qint64(12340000);
        QTest::newRow("en: no decimal comma") << "en_US" << "12,5" << Invalid;
        // Under de_DE the comma is always the decimal point: "12,345" is 12.345, i.e. 123450
        // units, not twelve thousand.
        QTest::newRow("de: decimal comma") << "de_DE" << "12,5" << qint64(125000);
        QTest::newRow("de: three decimals") << "de_DE" << "12,345" << qint64(123450);
        QTest::newRow("de: groups") << "de_DE" << "1.234.567,89" << qint64(12345678900);
        // A lone point under de_DE is read by its digits: with exactly three digits after it,
        // "1.234" is a group (1234); with two or four digits after it, or after more than three
        // digits before it, it is a decimal point ("12.50", "1.2345", "1234.567").
        QTest::newRow("de: point as a group") << "de_DE" << "1.234" << qint64(12340000);
        QTest::newRow("de: point, two decimals") << "de_DE" << "12.50" << qint64(125000);
        QTest::newRow("de: point, four decimals") << "de_DE" << "1.2345" << qint64(12345);
        QTest::newRow("de: point after four digits") << "de_DE" << "1234.567" << qint64(12345670);
        QTest::newRow("de: program's grouped form") << "de_DE" << "$1,234.50" << qint64(12345000);
        QTest::newRow("de: minus and sign") << "de_DE" << "-$1.234,5" << qint64(-12345000);
        QTest::newRow("de: parentheses") << "de_DE" << "(3,25)" << qint64(-32500);
        QTest::newRow("de: comma alone first") << "de_DE" << ",5" << qint64(5000);
        QTest::newRow("de: fifth decimal half, even") << "de_DE" << "0,12345" << qint64(1234);
        QTest::newRow("de: two commas") << "de_DE" << "1,2,3" << Invalid;
        QTest::newRow("de: bad grouping") << "de_DE" << "1.23,5" << Invalid;
        QTest::newRow("de: letters") << "de_DE" << "12,5x" << Invalid;
        QTest::newRow("de: comma alone") << "de_DE" << "," << Invalid;
        // Under fr_FR both the narrow blank and the plain blank serve as group separators, while
        // the comma is the decimal point.
        QTest::newRow("fr: narrow blank groups") << "fr_FR" << "1\u202f234,5" << qint64(12345000);
        QTest::newRow("fr: blank groups") << "fr_FR" << "1 234,5" << qint64(12345000);
    }
    void moneyParseInLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(qint64, units);
        // The locale is built from its name, so each row chooses its separators by that name
        // alone.
        const auto parsed = Money::parse(text, QLocale(locale));
        if (units == Invalid) {
            QVERIFY2(!parsed, qPrintable(QString::number(parsed ? parsed->units() : 0)));
        } else {
            QVERIFY2(parsed, qPrintable(text));
            QCOMPARE(parsed->units(), units);
        }
    }

    // Plain text has no group separators, no trailing zeros and up to four decimals: 122500 units
    // are "12.25", 1 unit is "0.0001", and negatives carry a leading minus.
    void moneyPlainText_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << qint64(280000) << "28";
        QTest::newRow("two decimals") << qint64(122500) << "12.25";
        QTest::newRow("one decimal") << qint64(125000) << "12.5";
        QTest::newRow("smallest") << qint64(1) << "0.0001";
        QTest::newRow("cents") << qint64(100) << "0.01";
        QTest::newRow("four decimals") << qint64(12345678) << "1234.5678";
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("negative fraction") << qint64(-5000) << "-0.5";
        QTest::newRow("negative whole") << qint64(-30000) << "-3";
        QTest::newRow("no separators") << qint64(12345670000) << "1234567";
    }
    void moneyPlainText()
    {
        QFETCH(qint64, units);
        QFETCH(QString, text);
        const Money m = Money::fromUnits(units);
        QCOMPARE(m.toPlainText(), text);
        // What is shown is what is read back.
        QCOMPARE(Money::parse(text)->units(), units);
    }

    // Rounding to a whole number goes half to even on both sides of zero: 12.50 gives 12, 13.50
    // gives 14, -13.50 gives -14, and -0.5 gives 0.
    void moneyRoundedToWhole_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("whole");
        QTest::newRow("12.50 to even 12") << "12.50" << qint64(12);
        QTest::newRow("13.50 to even 14") << "13.50" << qint64(14);
        QTest::newRow("12.51 up") << "12.51" << qint64(13);
        QTest::newRow("12.49 down") << "12.49" << qint64(12);
        QTest::newRow("0.5 to 0") << "0.5" << qint64(0);
        QTest::newRow("1.5 to 2") << "1.5" << qint64(2);
        QTest::newRow("-12.50 to -12") << "-12.50" << qint64(-12);
        QTest::newRow("-13.50 to -14") << "-13.50" << qint64(-14);
        QTest::newRow("-12.51 to -13") << "-12.51" << qint64(-13);
        QTest::newRow("-0.5 to 0") << "-0.5" << qint64(0);
        QTest::newRow("-0.4999 to 0") << "-0.4999" << qint64(0);
    }
    void moneyRoundedToWhole()
    {
        QFETCH(QString, amount);
        QFETCH(qint64, whole);
        // Every row holds a valid amount, so dereferencing parse's result needs no check.
        QCOMPARE(Money::parse(amount)->roundedToWhole(), whole);
    }

    // parse("0.1") and parse("0.2") are 1000 and 2000 units, so their sum is exactly 3000;
    // fromDouble rounds the inexact double 0.30000000000000004 to the same 3000.
    void moneyArithmetic()
    {
        // Exact where doubles are not.
        const Money sum = Money::parse(QStringLiteral("0.1"))->operator+(*Money::parse(QStringLiteral("0.2")));
        QCOMPARE(sum.units(), qint64(3000));
        QCOMPARE(Money::fromDouble(0.1 + 0.2).units(), qint64(3000));
        QCOMPARE(Money::fromDouble(1234.5678).units(), qint64(12345678));
        QCOMPARE(Money::fromDouble(-1234.5678).units(), qint64(-12345678));
        // 1e20 would need 1e24 units, more than a qint64 holds, and gives Overflow; NaN has no
        // amount and gives the same code.
        QCOMPARE(errorCodeOf([] { Money::fromDouble(1e20); }), ErrorCode::Overflow);
        QCOMPARE(errorCodeOf([] { Money::fromDouble(std::nan("")); }), ErrorCode::Overflow);

        // Products round half to even at the fourth decimal.
        QCOMPARE((Money::fromUnits(1) * Money::fromUnits(5000)).units(), qint64(0));  // 0.00005
        // Multiplying amounts multiplies their values, not their unit counts: 0.0003 times 0.5 is
        // 0.00015, which sits exactly on a half and rounds to the even 0.0002, i.e. 2 units; the
        // negative mirrors it.
        QCOMPARE((Money::fromUnits(3) * Money::fromUnits(5000)).units(), qint64(2));  // 0.00015
        QCOMPARE((Money::fromUnits(-3) * Money::fromUnits(5000)).units(), qint64(-2));
        // 19.99 times the whole 3 is exactly 59.97, with no double error to show.
        QCOMPARE((*Money::parse(QStringLiteral("19.99")) * Money::fromWhole(3)).toPlainText(), QStringLiteral("59.97"));
        // 900000000000 times itself is 8.1e23, beyond what a qint64 of units can hold, so the
        // product reports Overflow.
        QCOMPARE(errorCodeOf([] { (void)(Money::fromWhole(900000000000) * Money::fromWhole(900000000000)); }),
                 ErrorCode::Overflow);
    }

    // The general date is month/day/year without leading zeros plus a 12-hour time with seconds; a
    // time of exactly midnight drops the time, and a time on 1899-12-30 drops the date, which is
    // kept only when both parts would vanish.
    void dateRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("general");
        QTest::newRow("late evening") << at(2026, 12, 14, 23, 59, 30) << "12/14/2026 11:59:30 PM";
        QTest::newRow("midnight shows date only") << at(2026, 1, 5) << "1/5/2026";
        QTest::newRow("just after midnight") << at(2026, 1, 5, 0, 0, 1) << "1/5/2026 12:00:01 AM";
        QTest::newRow("noon") << at(2026, 7, 4, 12, 0, 0) << "7/4/2026 12:00:00 PM";
        QTest::newRow("morning") << at(1999, 2, 28, 9, 5, 7) << "2/28/1999 9:05:07 AM";
        QTest::newRow("leap day") << at(2028, 2, 29, 13, 0, 0) << "2/29/2028 1:00:00 PM";
        QTest::newRow("time alone on the zero date") << at(1899, 12, 30, 15, 15, 0) << "3:15:00 PM";
        QTest::newRow("the zero date") << at(1899, 12, 30) << "12/30/1899";
    }
    // Each row is checked through every format: the general and stored forms must parse back to
    // the full value, the two date-only forms back to midnight of the same day, and timeOfDay back
    // to the same time.
    void dateRoundTrip()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, general);
        QCOMPARE(DateText::generalDate(value), general);
        QCOMPARE(DateText::parse(general), std::optional<QDateTime>(value));
        QCOMPARE(DateText::parse(DateText::stored(value)), std::optional<QDateTime>(value));
        QCOMPARE(DateText::parse(DateText::shortDate(value.date())),
                 std::optional<QDateTime>(QDateTime(value.date(), QTime(0, 0))));
        QCOMPARE(DateText::parse(DateText::monthDayYear(value.date())),
                 std::optional<QDateTime>(QDateTime(value.date(), QTime(0, 0))));
        QCOMPARE(DateText::parseTime(DateText::timeOfDay(value.time())), std::optional<QTime>(value.time()));
    }

    // A date-time at a turn of daylight saving time shows as stored in
    // every place that shows one (lists, boxes, reports, letters, the
    // export), and what is typed is written back as typed; two such times
    // are as equal as their wall-clock times.
    void daylightSavingTurns_data() { test::addDaylightSavingRows(); }
    // Each row gives a zone, the wall-clock text as stored and the general-date text it must show;
    // the stored text is split into date and time parts, and every check below is measured against
    // those parts.
    void daylightSavingTurns()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, stored);
        QFETCH(QString, general);
        // The row's zone is handed to test::LocalTimeZone, held in local until the function ends,
        // before any value is built.
        const test::LocalTimeZone local(zone);
        const auto parts = DateText::parseWallClock(stored);
        QVERIFY(parts);
        const Value read = Value::localDateTime(*parts); // as the engine reads a date cell
        QCOMPARE(read.displayText(), general);
        QCOMPARE(read.toText(), general);
        QCOMPARE(WinnerLetter::dateText(read), general);
        QCOMPARE(WinnerLetter::dateText(Value(stored)), general);
        // A date cell in a report keeps only the date part, the text before the first blank:
        // "12/14/2026 11:59:30 PM" would give "12/14/2026".
        QCOMPARE(ReportText::cell(read, ReportFormat::Date), general.section(u' ', 0, 0));
        // The export writes the stored wall-clock text with a T between date and time, e.g.
        // "2026-12-14 23:59:30" becomes "2026-12-14T23:59:30".
        QCOMPARE(TableExport::field(read), QString(stored).replace(u' ', u'T'));

        Column date;
        date.name = QStringLiteral("Close Date");
        date.kind = ColumnKind::DateTime;
        // Typing back exactly what is shown into a DateTime column must reproduce the stored text
        // and a value equal to the one read, so saving an unchanged box changes nothing.
        const Value typed = gavelry::convertForColumn(Value(general), date);
        QCOMPARE(DateText::stored(typed.toWallClock()), stored);
        QCOMPARE(typed, read);
        QCOMPARE(Value(QDateTime(parts->date, parts->time)), read);
        // A minute later must compare unequal, both for plain QDateTime values and for local
        // date-times, so the equalities above cannot pass by every time at the turn comparing
        // equal.
        const QTime minuteLater = parts->time.addSecs(60);
        QVERIFY(!(Value(QDateTime(parts->date, minuteLater)) == Value(QDateTime(parts->date, parts->time))));
        QVERIFY(!(Value::localDateTime(parts->date, minuteLater) == read));
    }

    // shortDate drops leading zeros, monthDayYear keeps two digits, timeOfDay uses a two-digit
    // 12-hour clock where midnight is 12 AM, and the stored form is year-first with a 24-hour
    // clock.
    void dateFormats()
    {
        const QDateTime t = at(2026, 3, 5, 7, 4, 9);
        QCOMPARE(DateText::shortDate(t.date()), QStringLiteral("3/5/2026"));
        QCOMPARE(DateText::monthDayYear(t.date()), QStringLiteral("03/05/2026"));
        QCOMPARE(DateText::timeOfDay(t.time()), QStringLiteral("07:04:09 AM"));
        QCOMPARE(DateText::timeOfDay(QTime(0, 0)), QStringLiteral("12:00:00 AM"));
        QCOMPARE(DateText::stored(t), QStringLiteral("2026-03-05 07:04:09"));
        QCOMPARE(DateText::zero(), at(1899, 12, 30));
    }

    // Times are read in 12-hour or 24-hour form; the designator may follow without a blank, in any
    // case, or as a single a or p; 12 AM is hour 0 and 12 PM is hour 12.
    void parseTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time"); // invalid: refused
        QTest::newRow("3:15 PM") << "3:15 PM" << QTime(15, 15);
        QTest::newRow("15:15") << "15:15" << QTime(15, 15);
        QTest::newRow("12:00 AM") << "12:00 AM" << QTime(0, 0);
        QTest::newRow("12:00 PM") << "12:00 PM" << QTime(12, 0);
        QTest::newRow("12:30 AM") << "12:30 AM" << QTime(0, 30);
        QTest::newRow("03:00:00 PM") << "03:00:00 PM" << QTime(15, 0);
        QTest::newRow("3 PM") << "3 PM" << QTime(15, 0);
        QTest::newRow("lower case, no blank") << "3:15pm" << QTime(15, 15);
        QTest::newRow("a and p") << "9:05 a" << QTime(9, 5);
        QTest::newRow("seconds, 24-hour") << "23:59:59" << QTime(23, 59, 59);
        QTest::newRow("0:00") << "0:00" << QTime(0, 0);

        // Refused: hours past 23, minutes or seconds past 59, an hour above 12 with a designator,
        // and a bare number with neither a colon nor a designator, although "3 PM" is accepted.
        QTest::newRow("25:61") << "25:61" << QTime();
        QTest::newRow("24:00") << "24:00" << QTime();
        QTest::newRow("minutes 60") << "3:60" << QTime();
        QTest::newRow("seconds 61") << "3:15:61" << QTime();
        QTest::newRow("13 PM") << "13:00 PM" << QTime();
        QTest::newRow("empty") << "" << QTime();
        QTest::newRow("blank") << "   " << QTime();
        QTest::newRow("abc") << "abc" << QTime();
        QTest::newRow("bare number") << "15" << QTime();
        QTest::newRow("bad designator") << "3:15 XM" << QTime();
        QTest::newRow("date") << "3/5/2026" << QTime();
    }
    void parseTime()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        const auto parsed = DateText::parseTime(text);
        // An invalid QTime in the row marks refusal; the failure message shows what was wrongly
        // accepted.
        if (!time.isValid())
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString() : QString()));
        else
            QCOMPARE(parsed, std::optional<QTime>(time));
    }

    // Dates are read as month/day/year with slashes or dashes, optionally followed by a time, or
    // in the stored year-first form with a blank or T; a two-digit year up to 29 is in the 2000s
    // and from 30 in the 1900s.
    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value"); // invalid: refused
        QTest::newRow("short date") << "12/14/2026" << at(2026, 12, 14);
        QTest::newRow("two-digit fields") << "03/05/2026" << at(2026, 3, 5);
        QTest::newRow("dashes") << "3-5-2026" << at(2026, 3, 5);
        QTest::newRow("with time") << "12/14/2026 11:59 PM" << at(2026, 12, 14, 23, 59);
        QTest::newRow("with 24-hour time") << "12/14/2026 23:59:30" << at(2026, 12, 14, 23, 59, 30);
        QTest::newRow("year 29 is 2029") << "1/2/29" << at(2029, 1, 2);
        QTest::newRow("year 30 is 1930") << "1/2/30" << at(1930, 1, 2);
        QTest::newRow("stored form") << "2026-12-14 23:59:30" << at(2026, 12, 14, 23, 59, 30);
        QTest::newRow("stored form with T") << "2026-12-14T23:59" << at(2026, 12, 14, 23, 59);
        QTest::newRow("stored date only") << "2026-12-14" << at(2026, 12, 14);
        // A time with no date lands on 1899-12-30, the date DateText::zero returns.
        QTest::newRow("time alone") << "3:15 PM" << at(1899, 12, 30, 15, 15);

        // Impossible calendar dates and times are refused rather than rolled into the next day or
        // month.
        QTest::newRow("February 30") << "2/30/2026" << QDateTime();
        QTest::newRow("month 13") << "13/1/2026" << QDateTime();
        QTest::newRow("bad time") << "12/14/2026 25:00" << QDateTime();
        QTest::newRow("bad stored date") << "2026-02-30" << QDateTime();
        QTest::newRow("bad stored time") << "2026-02-03 24:10:00" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("words") << "next tuesday" << QDateTime();
        QTest::newRow("number") << "12" << QDateTime();
    }
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        const auto parsed = DateText::parse(text);
        if (!value.isValid())
            QVERIFY2(!parsed, qPrintable(parsed ? DateText::stored(*parsed) : QString()));
        else
            QCOMPARE(parsed, std::optional<QDateTime>(value));
    }

    // The code column is 0 when the conversion must succeed with the given result, otherwise the
    // ErrorCode it must raise; the loops name their rows with addRow's printf-style format.
    void valueConversions_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("code"); // 0: converts to result

        // A null fails every target with InvalidUseOfNull, even text, while a never-set Value
        // converts to defaults (rows at the end); unreadable text fails every target except text
        // with TypeMismatch.
        const QString none;
        for (const char *target : {"text", "int16", "int32", "int64", "double", "money", "bool", "date"})
            QTest::addRow("null to %s", target) << Value::null() << QString::fromLatin1(target) << none
                                               << ErrorCode::InvalidUseOfNull;
        for (const char *target : {"int16", "int32", "int64", "double", "money", "bool", "date"})
            QTest::addRow("bad text to %s", target) << Value("abc") << QString::fromLatin1(target) << none
                                                   << ErrorCode::TypeMismatch;

        // The range is checked after rounding: 32767.5 rounds half to even to 32768 and overflows
        // int16, while -32768.5 rounds to the even -32768, which fits.
        QTest::newRow("40000 to int16") << Value(40000) << "int16" << none << ErrorCode::Overflow;
        QTest::newRow("text 40000 to int16") << Value("40000") << "int16" << none << ErrorCode::Overflow;
        QTest::newRow("32767.5 rounds out of int16") << Value(32767.5) << "int16" << none << ErrorCode::Overflow;
        QTest::newRow("-32768.5 rounds to even, fits") << Value(-32768.5) << "int16" << "-32768" << 0;
        QTest::newRow("3e9 to int32") << Value(qint64(3000000000)) << "int32" << none << ErrorCode::Overflow;
        QTest::newRow("1e300 to int64") << Value(1e300) << "int64" << none << ErrorCode::Overflow;
        QTest::newRow("1e300 to money") << Value(1e300) << "money" << none << ErrorCode::Overflow;

        // Integer targets round half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2; text and
        // money round the same way, so "12.5" gives 12 and 13.50 gives 14.
        QTest::newRow("2.5 to int16 is 2") << Value(2.5) << "int16" << "2" << 0;
        QTest::newRow("3.5 to int16 is 4") << Value(3.5) << "int16" << "4" << 0;
        QTest::newRow("-2.5 to int32 is -2") << Value(-2.5) << "int32" << "-2" << 0;
        QTest::newRow("text 12.5 to int32 is 12") << Value("12.5") << "int32" << "12" << 0;
        QTest::newRow("money 13.50 to int32 is 14") << Value(Money::fromUnits(135000)) << "int32" << "14" << 0;
        QTest::newRow("typed amount to money") << Value("$1,234.50") << "money" << "1234.5" << 0;
        QTest::newRow("0.1 + 0.2 to money") << Value(0.1 + 0.2) << "money" << "0.3" << 0;
        QTest::newRow("money to text") << Value(Money::fromUnits(122500)) << "text" << "12.25" << 0;
        QTest::newRow("exponent text to double") << Value("1e3") << "double" << "1000" << 0;

        // True is -1 as a number and "True" as text; text converts to bool from words such as Yes
        // or off, or from any number, where 2.5 counts as true.
        QTest::newRow("true to int32") << Value(true) << "int32" << "-1" << 0;
        QTest::newRow("true to text") << Value(true) << "text" << "True" << 0;
        QTest::newRow("yes to bool") << Value("Yes") << "bool" << "true" << 0;
        QTest::newRow("off to bool") << Value("off") << "bool" << "false" << 0;
        QTest::newRow("number text to bool") << Value("2.5") << "bool" << "true" << 0;
        QTest::newRow("maybe to bool") << Value("maybe") << "bool" << none << ErrorCode::TypeMismatch;

        // Dates convert to and from text through the general and stored forms, but there is no
        // numeric bridge: a date to money and a number to a date both fail.
        QTest::newRow("date to text") << Value(at(2026, 3, 5, 13, 2)) << "text" << "3/5/2026 1:02:00 PM" << 0;
        QTest::newRow("typed date to date") << Value("3/5/2026 1:02 PM") << "date" << "2026-03-05 13:02:00" << 0;
        QTest::newRow("date to money") << Value(at(2026, 3, 5)) << "money" << none << ErrorCode::TypeMismatch;
        QTest::newRow("number to date") << Value(12) << "date" << none << ErrorCode::TypeMismatch;
        // An object cannot be converted to text, although displayText (checked below) shows it as
        // an empty string.
        QTest::newRow("object to text") << Value::object(std::make_shared<QObject>()) << "text" << none
                                        << ErrorCode::TypeMismatch;

        // A Value never set converts to the target's empty default: empty text, 0, false, or the
        // zero date 1899-12-30 at midnight.
        QTest::newRow("empty to text") << Value() << "text" << "" << 0;
        QTest::newRow("empty to int32") << Value() << "int32" << "0" << 0;
        QTest::newRow("empty to money") << Value() << "money" << "0" << 0;
        QTest::newRow("empty to bool") << Value() << "bool" << "false" << 0;
        QTest::newRow("empty to date") << Value() << "date" << "1899-12-30 00:00:00" << 0;
    }
    void valueConversions()
    {
        QFETCH(Value, value);
        QFETCH(QString, target);
        QFETCH(QString, result);
        QFETCH(int, code);
        QString converted;
        // errorCodeOf runs the lambda and yields the code of any error it raised; rows expecting
        // success use 0, and only then is the converted text compared.
        QCOMPARE(errorCodeOf([&] { converted = convert(value, target); }), code);
        if (code == 0)
            QCOMPARE(converted, result);
    }

    // Null, never-set and object values all show as an empty string; money shows without trailing
    // zeros, and the double 0.1 + 0.2 shows as 0.3 rather than its full seventeen digits.
    void displayText()
    {
        // What a bound box shows never fails.
        QCOMPARE(Value::null().displayText(), QString());
        QCOMPARE(Value().displayText(), QString());
        QCOMPARE(Value::object(std::make_shared<QObject>()).displayText(), QString());
        QCOMPARE(Value(Money::fromUnits(280000)).displayText(), QStringLiteral("28"));
        QCOMPARE(Value(0.1 + 0.2).displayText(), QStringLiteral("0.3"));
    }

    // A text or a date-time read from the database is kept as it was
    // stored until it is used; used, it is the value it would have been.
    void storedFormsConvertAsTheirValues_data()
    {
        // Each row pairs a stored form with the ordinary Value it stands for; the test slot
        // requires them to behave the same in every way it checks.
        QTest::addColumn<Value>("stored");
        QTest::addColumn<Value>("value");

        // Several texts in one block, as a page of rows holds them.
        const QStringList texts{QStringLiteral("Hello, w\u00f6rld \U0001F600"), QStringLiteral("12.5"),
                                QStringLiteral("Yes"), QString(), QStringLiteral("3/5/2026 1:02 PM"),
                                QStringLiteral(" 1e3 ")};
        // All texts share one buffer, so each stored text is only an offset and a byte length into
        // it; non-ASCII characters take more UTF-8 bytes than characters, and the empty QString
        // gives a zero-length slice.
        auto block = std::make_shared<QByteArray>();
        QList<std::pair<qsizetype, qsizetype>> slices;
        for (const QString &text : texts) {
            const QByteArray utf8 = text.toUtf8();
            // The offset is read before appending, so it marks where this text starts.
            slices.append({block->size(), utf8.size()});
            block->append(utf8);
        }
        for (int i = 0; i < texts.size(); ++i)
            QTest::addRow("text '%s'", qPrintable(texts[i]))
                << Value::storedText(block, slices[i].first, slices[i].second) << Value(texts[i]);

        // Each date row pairs the local date-time built from separate parts with a QDateTime built
        // from the same parts.
        const auto date = [](const QDate &d, const QTime &t) {
            QTest::addRow("date %s", qPrintable(d.toString(Qt::ISODate) + u' ' + t.toString()))
                << Value::localDateTime(d, t) << Value(QDateTime(d, t));
        };
        date(QDate(2026, 3, 5), QTime(13, 2));
        date(QDate(2026, 12, 14), QTime(0, 0));
        // Not a local time in New York: the hour clocks skip in spring.
        date(QDate(2026, 3, 8), QTime(2, 30));
        date(QDate(1899, 12, 30), QTime(9, 15, 30));
    }
    // Kind, display text, every conversion's result or error code, and equality in both directions
    // must match between the stored form and its value; inequality with an unrelated text and date
    // shows the equality is not always true.
    void storedFormsConvertAsTheirValues()
    {
        QFETCH(Value, stored);
        QFETCH(Value, value);
        QCOMPARE(stored.kind(), value.kind());
        QCOMPARE(stored.displayText(), value.displayText());
        for (const char *target : {"text", "int16", "int32", "int64", "double", "money", "bool", "date"}) {
            const QString to = QString::fromLatin1(target);
            QString fromStored, fromValue;
            const int storedCode = errorCodeOf([&] { fromStored = convert(stored, to); });
            QCOMPARE(storedCode, errorCodeOf([&] { fromValue = convert(value, to); }));
            QCOMPARE(fromStored, fromValue);
        }
        QVERIFY(stored == value);
        QVERIFY(value == stored);
        // A Value built from the stored form must still compare equal to it.
        QVERIFY(stored == Value(stored));
        QVERIFY(!(stored == Value(QStringLiteral("something else"))));
        QVERIFY(!(stored == Value(at(2000, 1, 1, 12))));
    }

    // Declared types are matched without regard to case or a blank before the parenthesis; only
    // VARCHAR carries a length, and an empty declared type, as a computed column has, gives
    // Untyped.
    void columnKinds_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("VARCHAR(50)") << "VARCHAR(50)" << int(ColumnKind::Text) << 50;
        QTest::newRow("varchar (50)") << "varchar (50)" << int(ColumnKind::Text) << 50;
        QTest::newRow("TEXT") << "TEXT" << int(ColumnKind::Text) << 0;
        QTest::newRow("LONGTEXT") << "LONGTEXT" << int(ColumnKind::LongText) << 0;
        QTest::newRow("MONEY") << "MONEY" << int(ColumnKind::Money) << 0;
        QTest::newRow("DATETIME") << "DATETIME" << int(ColumnKind::DateTime) << 0;
        QTest::newRow("SMALLINT") << "SMALLINT" << int(ColumnKind::Integer16) << 0;
        QTest::newRow("INTEGER") << "INTEGER" << int(ColumnKind::Integer32) << 0;
        QTest::newRow("YESNO") << "YESNO" << int(ColumnKind::YesNo) << 0;
        QTest::newRow("REAL") << "REAL" << int(ColumnKind::Real) << 0;
        QTest::newRow("computed") << "" << int(ColumnKind::Untyped) << 0;
    }
    void columnKinds()
    {
        QFETCH(QString, declared);
        QFETCH(int, kind);
        QFETCH(int, maxLength);
        // Starting at -1 shows that the parse writes 0 for types without a length rather than
        // leaving the output unset.
        int length = -1;
        QCOMPARE(int(columnKindFromDeclaredType(declared, &length)), kind);
        QCOMPARE(length, maxLength);
    }

    // Empty text becomes null for money, integer and date columns but stays empty text in VARCHAR
    // and TEXT; unreadable input gives DataConversion here, not the TypeMismatch of the plain
    // conversions, and out-of-range numbers give Overflow.
    void convertForColumn_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("stored"); // "kind:text"
        QTest::addColumn<int>("code");

        const QString none;
        // Exactly fifty characters fills VARCHAR(50); one more character gives FieldTooLong.
        const QString fifty(50, u'x');
        QTest::newRow("money typed") << "MONEY" << Value("$1,234.50") << "money:1234.5" << 0;
        QTest::newRow("money letters") << "MONEY" << Value("abc") << none << ErrorCode::DataConversion;
        QTest::newRow("money empty is null") << "MONEY" << Value("") << "null" << 0;
        QTest::newRow("money null") << "MONEY" << Value::null() << "null" << 0;
        QTest::newRow("money never set is null") << "MONEY" << Value() << "null" << 0;
        QTest::newRow("smallint half to even") << "SMALLINT" << Value("12.5") << "int:12" << 0;
        QTest::newRow("smallint lowest") << "SMALLINT" << Value("-32768") << "int:-32768" << 0;
        QTest::newRow("smallint too large") << "SMALLINT" << Value("32768") << none << ErrorCode::Overflow;
        QTest::newRow("smallint far too large") << "SMALLINT" << Value("99999") << none << ErrorCode::Overflow;
        QTest::newRow("smallint letters") << "SMALLINT" << Value("x") << none << ErrorCode::DataConversion;
        QTest::newRow("smallint empty is null") << "SMALLINT" << Value("") << "null" << 0;
        QTest::newRow("integer highest") << "INTEGER" << Value("2147483647") << "int:2147483647" << 0;
        QTest::newRow("integer too large") << "INTEGER" << Value("3000000000") << none << ErrorCode::Overflow;
        QTest::newRow("varchar at its length") << "VARCHAR(50)" << Value(fifty) << QStringLiteral("text:") + fifty << 0;
        QTest::newRow("varchar too long") << "VARCHAR(50)" << Value(fifty + u'y') << none << ErrorCode::FieldTooLong;
        QTest::newRow("varchar empty stays text") << "VARCHAR(50)" << Value("") << "text:" << 0;
        QTest::newRow("text empty stays text") << "TEXT" << Value("") << "text:" << 0;
        QTest::newRow("text null") << "TEXT" << Value::null() << "null" << 0;
        QTest::newRow("text from money") << "TEXT" << Value(Money::fromUnits(125000)) << "text:12.5" << 0;
        // LONGTEXT has no length limit, so a 100000-character text is stored whole.
        QTest::newRow("long text") << "LONGTEXT" << Value(QString(100000, u'z')) << QStringLiteral("text:") + QString(100000, u'z')
                                   << 0;
        QTest::newRow("date typed") << "DATETIME" << Value("3/5/2026 1:00 PM") << "date:2026-03-05 13:00:00" << 0;
        QTest::newRow("date impossible") << "DATETIME" << Value("2/30/2026") << none << ErrorCode::DataConversion;
        QTest::newRow("date empty is null") << "DATETIME" << Value("") << "null" << 0;
        QTest::newRow("yes/no typed True") << "YESNO" << Value("True") << "bool:true" << 0;
        QTest::newRow("yes/no typed 0") << "YESNO" << Value("0") << "bool:false" << 0;
        QTest::newRow("yes/no maybe") << "YESNO" << Value("maybe") << none << ErrorCode::DataConversion;
        QTest::newRow("real typed") << "REAL" << Value("1.5") << "double:1.5" << 0;
    }
    void convertForColumn()
    {
        QFETCH(QString, declared);
        QFETCH(Value, value);
        QFETCH(QString, stored);
        QFETCH(int, code);
        Value result;
        // Each row builds its column afresh from its declared type, so the stored kind and any
        // length check follow that type alone.
        QCOMPARE(errorCodeOf([&] { result = gavelry::convertForColumn(value, columnOf(declared)); }), code);
        if (code == 0)
            QCOMPARE(describe(result), stored);
    }

    // A column conversion error must name the column in its description, so the message says which
    // field was wrong.
    void conversionErrorNamesTheField()
    {
        Column c = columnOf(QStringLiteral("MONEY"));
        c.name = QStringLiteral("Shipping Cost");
        try {
            gavelry::convertForColumn(Value("ten dollars"), c);
            // Reaching this line means no error was raised; the catch checks both the code and the
            // field's name in the description.
            QFAIL("no error");
        } catch (const RuntimeError &e) {
            QCOMPARE(e.code, ErrorCode::DataConversion);
            QVERIFY(e.description.contains(QStringLiteral("Shipping Cost")));
        }
    }

    // Reading back turns what the database holds into the column's kind: the double 0.1 + 0.2
    // becomes exactly 0.3 in money, 1 and 0 become true and false, and stored date text becomes a
    // date; an untyped column keeps the stored kind.
    void valueFromStorage_data()
    {
        QTest::addColumn<Value>("stored");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("value");
        QTest::newRow("money from inexact double") << Value(0.1 + 0.2) << "MONEY" << "money:0.3";
        QTest::newRow("money from whole number") << Value(12) << "MONEY" << "money:12";
        QTest::newRow("money from text") << Value("1234.5678") << "MONEY" << "money:1234.5678";
        QTest::newRow("money null") << Value::null() << "MONEY" << "null";
        QTest::newRow("yes/no from 1") << Value(1) << "YESNO" << "bool:true";
        QTest::newRow("yes/no from 0") << Value(0) << "YESNO" << "bool:false";
        QTest::newRow("date from stored text") << Value("2026-12-14 23:59:30") << "DATETIME"
                                               << "date:2026-12-14 23:59:30";
        QTest::newRow("text from number") << Value(12) << "TEXT" << "text:12";
        QTest::newRow("computed as stored") << Value(3.25) << "" << "double:3.25";
    }
    void valueFromStorage()
    {
        QFETCH(Value, stored);
        QFETCH(QString, declared);
        QFETCH(QString, value);
        // Only the column's kind is passed, so reading back uses neither the column's name nor its
        // length.
        QCOMPARE(describe(gavelry::valueFromStorage(stored, columnOf(declared).kind)), value);
    }
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ValuesTest)
#include "tst_values.moc"
