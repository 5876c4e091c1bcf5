/*
 * Reads dates, times, amounts and yes/no text from imported fields, and guesses from a column's
 * values which date order and decimal mark were used to write it. FieldFormat's parsers scan with
 * the small readers here: readNumber takes digit runs, readDateParts finds the date's shape, and
 * readTime reads whatever follows the date. FormatGuess holds one flag per date order and per
 * decimal mark, all starting true. Each add() clears a flag when a value cannot be read that way.
 * Once every value of a column has been fed in, format() chooses from the flags that remain.
 */
#include "FieldFormat.h"

#include <QLocale>

namespace gavelry {

namespace {

bool isAsciiDigit(QChar c);

// Reads the digits at `pos` into `value`; how many there were.
int readNumber(QStringView text, qsizetype &pos, int &value)
{
    int digits = 0;
    value = 0;
    // At most nine digits are taken, so the value stays within an int. A tenth digit is left
    // unread at pos.
    while (pos < text.size() && isAsciiDigit(text[pos]) && digits < 9) {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++digits;
    }
    return digits;
}

int expandYear(int year, int digits)
{
    if (digits != 2)
        return year;
    // Two-digit years pivot at 30: 26 gives 2026, 30 gives 1930 and 99 gives 1999. Other widths
    // are kept as written.
    return year < 30 ? 2000 + year : 1900 + year;
}

// The time after a date: "14:30", "14:30:00", "2:30 PM", "14:30:00.123".
std::optional<QTime> readTime(QStringView rest)
{
    rest = rest.trimmed();
    // A date with nothing after it is read as midnight.
    if (rest.isEmpty())
        return QTime(0, 0);
    qsizetype pos = 0;
    int h = 0, m = 0, s = 0;
    // Text that does not start with an hour and a colon is not a 24-hour clock form, so the whole
    // text goes to DateText::parseTime.
    if (readNumber(rest, pos, h) == 0 || pos >= rest.size() || rest[pos] != u':')
        return DateText::parseTime(rest.toString());
    ++pos;
    // Minutes and seconds need exactly two digits, so "14:5" is refused rather than read as 14:05.
    if (readNumber(rest, pos, m) != 2)
        return std::nullopt;
    if (pos < rest.size() && rest[pos] == u':') {
        ++pos;
        if (readNumber(rest, pos, s) != 2)
            return std::nullopt;
        if (pos < rest.size() && rest[pos] == u'.') {
            ++pos;
            int fraction = 0;
            // Fractional seconds are read past and dropped: "14:30:00.123" gives 14:30:00.
            readNumber(rest, pos, fraction);
        }
    }
    // Only a clock form that used up the whole text is checked here, against QTime's ranges, so
    // "24:00" and "14:60" are refused. Anything left over, such as " PM" in "2:30 PM", sends the
    // whole text to the other parser.
    if (pos == rest.size()) {
        const QTime time(h, m, s);
        return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
    }
    // An AM/PM form: the program's own time parser knows them.
    return DateText::parseTime(rest.toString());
}

// Holds the three numbers of a date in written order and the digit counts that tell a year from a
// day or month. It also holds the separator and where the date ends in the trimmed text, so the
// time can be read from that point.
struct DateParts
{
    int first = 0, second = 0, third = 0;
    int firstDigits = 0, thirdDigits = 0;
    QChar separator;
    qsizetype end = 0;
};

std::optional<DateParts> readDateParts(QStringView text)
{
    DateParts p;
    qsizetype pos = 0;
    p.firstDigits = readNumber(text, pos, p.first);
    if (p.firstDigits == 0 || pos >= text.size())
        return std::nullopt;
    p.separator = text[pos];
    if (p.separator != u'.' && p.separator != u'/' && p.separator != u'-')
        return std::nullopt;
    ++pos;
    if (readNumber(text, pos, p.second) == 0 || pos >= text.size() || text[pos] != p.separator)
        return std::nullopt;
    ++pos;
    p.thirdDigits = readNumber(text, pos, p.third);
    if (p.thirdDigits == 0)
        return std::nullopt;
    // A date written with dots may end in one ("15.12.2026.").
    if (p.separator == u'.' && pos < text.size() && text[pos] == u'.')
        ++pos;
    p.end = pos;
    if (pos < text.size() && text[pos] != u' ' && text[pos] != u'T' && text[pos] != u't')
        return std::nullopt;
    return p;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The length of a currency sign or three-letter code at the start (or the
// end) of an amount's text; 0 when there is none.
qsizetype currencyAt(QStringView t, bool atStart)
{
    if (t.isEmpty())
        return 0;
    static const QString signs = QStringLiteral("$€£¥");
    if (signs.contains(atStart ? t.front() : t.back()))
        return 1;
    // A three-letter code needs at least four characters in all, so a bare "EUR" is not cut down
    // to nothing. Only upper-case ASCII letters count as a code.
    if (t.size() < 4)
        return 0;
    const QStringView code = atStart ? t.first(3) : t.last(3);
    for (const QChar c : code) {
        if (c.unicode() < 'A' || c.unicode() > 'Z')
            return 0;
    }
    return 3;
}

// Digits, a date separator, digits, the same separator, digits.
bool looksLikeDate(QStringView text)
{
    // Checks only the shape, not digit counts or real days and months, so "31.02.2026" counts as a
    // date.
    qsizetype pos = 0;
    int part = 0;
    if (readNumber(text, pos, part) == 0 || pos >= text.size())
        return false;
    const QChar separator = text[pos];
    if (separator != u'.' && separator != u'/' && separator != u'-')
        return false;
    ++pos;
    if (readNumber(text, pos, part) == 0 || pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    return readNumber(text, pos, part) > 0;
}

} // namespace

std::optional<DateText::WallClock> FieldFormat::parseDate(QStringView input, DateOrder order)
{
    const QStringView text = input.trimmed();
    const auto parts = readDateParts(text);
    if (!parts)
        return std::nullopt;
    QDate date;
    // A four-digit first number means year, month, day whatever the order, so "2026-12-15" reads
    // the same either way.
    if (parts->firstDigits == 4) {
        date = QDate(parts->first, parts->second, parts->third);
    } else {
        // Otherwise the year comes last and must have four or two digits, so "15.12.026" is
        // refused.
        if (parts->thirdDigits != 4 && parts->thirdDigits != 2)
            return std::nullopt;
        const int year = expandYear(parts->third, parts->thirdDigits);
        // Trace "05/12/26": day first gives 5 December 2026 and month first gives 12 May 2026. For
        // "15/12/26" read month first, month 15 is rejected by the validity check below.
        date = order == DateOrder::DayMonthYear ? QDate(year, parts->second, parts->first)
                                                : QDate(year, parts->first, parts->second);
    }
    if (!date.isValid())
        return std::nullopt;
    QStringView rest = text.sliced(parts->end);
    if (!rest.isEmpty() && (rest[0] == u'T' || rest[0] == u't'))
        rest = rest.sliced(1);
    const auto time = readTime(rest);
    if (!time)
        return std::nullopt;
    return DateText::WallClock{date, *time};
}

std::optional<Money> FieldFormat::parseAmount(QStringView input, DecimalMark mark)
{
    QStringView t = input.trimmed();
    bool negative = false;
    // Accounting parentheses mark a negative: "(12.50)" gives -12.50.
    if (t.size() > 2 && t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.sliced(1, t.size() - 2).trimmed();
    }
    // Takes one sign. A minus inside parentheses, or a second minus after a currency, is refused,
    // so "(-5)" and "-$-5" give nothing.
    const auto takeSign = [&]() -> bool {
        if (t.startsWith(u'-')) {
            if (negative)
                return false;
            negative = true;
            t = t.sliced(1).trimmed();
        } else if (t.startsWith(u'+')) {
            t = t.sliced(1).trimmed();
        }
        return true;
    };
    if (!takeSign())
        return std::nullopt;
    // A leading currency may stand before or after the sign: "$-12" and "-$12" both read as -12.
    if (const qsizetype n = currencyAt(t, true)) {
        t = t.sliced(n).trimmed();
        if (!takeSign())
            return std::nullopt;
    }
    if (const qsizetype n = currencyAt(t, false))
        t = t.chopped(n).trimmed();

    // The group mark is whichever of point and comma is not the decimal mark. Spaces, no-break
    // spaces and apostrophes group under either mark.
    const QChar decimal = mark == DecimalMark::Point ? u'.' : u',';
    const QChar group = mark == DecimalMark::Point ? u',' : u'.';
    QString plain;
    plain.reserve(t.size() + 1);
    bool digits = false;
    bool decimalSeen = false;
    const qsizetype size = t.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            plain += c;
            digits = true;
        } else if (c == decimal && !decimalSeen) {
            // A leading decimal mark gets a zero before it: ",50" read with a comma gives "0.50".
            if (!digits)
                plain += u'0';
            plain += u'.';
            decimalSeen = true;
        } else if ((c == group || c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == u'\'') && digits
                   && !decimalSeen) {
            // A thousands separator stands before exactly three digits.
            qsizetype run = 0;
            // Counts the digits right after the separator. In "1,234,567" each comma sees three
            // digits and passes; "1,2345" sees four and fails. A separator after the decimal mark,
            // or before any digit, falls to the refusal below.
            while (i + 1 + run < size && isAsciiDigit(t[i + 1 + run]))
                ++run;
            if (run != 3)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    const auto amount = Money::parse(plain);
    if (!amount)
        return std::nullopt;
    return negative ? Money() - *amount : *amount;
}

std::optional<bool> FieldFormat::parseYesNo(QStringView input)
{
    // Matching is on the whole trimmed, lower-cased text, so " Yes " and "TRUE" count but "yes."
    // does not.
    const QString text = input.trimmed().toString().toLower();
    static const QStringList yes{QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("yes"), QStringLiteral("y"),
                                 QStringLiteral("true"), QStringLiteral("on"), QStringLiteral("x")};
    static const QStringList no{QStringLiteral("0"), QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("false"),
                                QStringLiteral("off")};
    if (yes.contains(text))
        return true;
    if (no.contains(text))
        return false;
    return std::nullopt;
}

DateOrder FieldFormat::systemDateOrder()
{
    // Without a language of its own the program writes dates month first.
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return DateOrder::MonthDayYear;
    const QString format = system.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    // The first 'd' and the first 'M' of the short format decide. "dd.MM.yyyy" gives day first,
    // "M/d/yy" gives month first, and "yyyy-MM-dd" also gives month first, which the ISO branch of
    // parseDate ignores. A format that lacks either letter gives month first.
    return day >= 0 && month >= 0 && day < month ? DateOrder::DayMonthYear : DateOrder::MonthDayYear;
}

DecimalMark FieldFormat::systemDecimalMark()
{
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? DecimalMark::Comma : DecimalMark::Point;
}

void FormatGuess::add(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return;
    // Date checks stop once neither order fits, but the amount checks below still run.
    if (m_dayFirstFits || m_monthFirstFits) {
        // A date that starts with its year reads the same in either order:
        // one reading says all it can (most dates of an export are these).
        const bool yearFirst = text.size() > 4 && isAsciiDigit(text[0]) && isAsciiDigit(text[1])
                               && isAsciiDigit(text[2]) && isAsciiDigit(text[3]) && !isAsciiDigit(text[4]);
        const bool dayFirst = FieldFormat::parseDate(text, DateOrder::DayMonthYear).has_value();
        const bool monthFirst =
            yearFirst ? dayFirst : FieldFormat::parseDate(text, DateOrder::MonthDayYear).has_value();
        // A value that is no date at all says the column holds none: no
        // later value needs trying. One written as a date that no order
        // makes a real one (31.02.2026) is a slip the check will refuse;
        // it says nothing about the order.
        const bool dateShaped = dayFirst || monthFirst || looksLikeDate(text);
        // An order stays possible when the value is date-shaped and either that order reads it or
        // the other order cannot either. "13/05/2026" reads only day first, so month first is
        // dropped. "31.02.2026" reads in neither order and drops nothing. "pending" is not
        // date-shaped and drops both.
        m_dayFirstFits = m_dayFirstFits && dateShaped && (dayFirst || !monthFirst);
        m_monthFirstFits = m_monthFirstFits && dateShaped && (monthFirst || !dayFirst);
        // A dot in the second or third place, as in "5.1.2026" or "15.12.2026", marks the dotted
        // style that format() reads day first.
        if ((text.size() > 2 && text[2] == u'.') || (text.size() > 1 && text[1] == u'.'))
            m_sawDots = true;
    }
    if (!m_pointFits && !m_commaFits)
        return;
    // Without a point or a comma both marks read a value alike.
    const bool marked = text.contains(u'.') || text.contains(u',');
    // An unmarked value such as "1200" is tried once with the point. If that fails, the column
    // holds no amounts and both marks are dropped.
    if (!marked) {
        if (!FieldFormat::parseAmount(text, DecimalMark::Point))
            m_pointFits = m_commaFits = false;
        return;
    }
    // A marked value is tried with each mark still in play. "1.234,50" fails with the point,
    // because a grouping comma comes after the decimal point, and passes with the comma. "1,234"
    // passes both and settles nothing.
    if (m_pointFits && !FieldFormat::parseAmount(text, DecimalMark::Point))
        m_pointFits = false;
    if (m_commaFits && !FieldFormat::parseAmount(text, DecimalMark::Comma))
        m_commaFits = false;
}

FieldFormat FormatGuess::format() const
{
    FieldFormat f;
    // With both orders left, dotted dates read day first and all others follow the system. With
    // neither left, month first is returned.
    if (m_dayFirstFits && m_monthFirstFits)
        f.dates = m_sawDots ? DateOrder::DayMonthYear : FieldFormat::systemDateOrder();
    else
        f.dates = m_dayFirstFits ? DateOrder::DayMonthYear : DateOrder::MonthDayYear;
    // With both marks left, the system's mark is taken. With neither left, the point is returned.
    if (m_pointFits && m_commaFits)
        f.decimals = FieldFormat::systemDecimalMark();
    else
        f.decimals = m_commaFits ? DecimalMark::Comma : DecimalMark::Point;
    return f;
}

} // namespace gavelry
