/*
 * Builds the letter that closes an auction from two column readers, a total already formatted and
 * an optional tracking-number reader. text() walks lines FirstLine to LastLine through line(),
 * which adds each line's breaks and, in the seller's letter only, a "Shipped with" line after the
 * shipping cost. Number and date columns go through numberText and dateText, which normalise by
 * value kind, so stored numbers, doubles and texts print alike. Columns are read only while their
 * line is built, so a RuntimeError from a Row surfaces from the line that needed it.
 */
#include "WinnerLetter.h"
#include "core/errors/RuntimeError.h"
#include "core/values/DateText.h"

namespace gavelry {

namespace {

const QString Break = QStringLiteral("\r\n");
// The line after which the seller's letter says how the item was shipped.
constexpr int ShippingCostLine = 11;

// How many breaks end each line: two leave an empty line after it.
int breaksAfter(int number)
{
    switch (number) {
    case 2: case 4: case 5: case 12: case 13: case 16:
        return 2;
    case WinnerLetter::LastLine:
        return 0;
    default:
        return 1;
    }
}

QString withSignPlace(const QString &plain)
{
    // Keeps a leading '-' as it is; anything else gets a blank in the sign's place, so "12.5"
    // becomes " 12.5" and "-2.5" stays "-2.5".
    return plain.startsWith(u'-') ? plain : u' ' + plain;
}

} // namespace

WinnerLetter::WinnerLetter(Side side, Row auction, Row user, QString total, Text trackingNumber)
    : m_side(side)
    , m_auction(std::move(auction))
    , m_user(std::move(user))
    , m_total(std::move(total))
    , m_trackingNumber(std::move(trackingNumber))
{
}

QString WinnerLetter::subject(const QString &auctionId)
{
    return QStringLiteral("Auction ") + auctionId + QStringLiteral(" Notification");
}

QString WinnerLetter::numberText(const Value &value)
{
    // Empty and null both give empty text, so a missing amount leaves only the line's label, e.g.
    // "Item Cost: $".
    switch (value.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        return QString();
    case Value::Kind::Money:
        return withSignPlace(value.toMoney().toPlainText());
    case Value::Kind::Integer:
        return withSignPlace(QString::number(value.toInt64()));
    case Value::Kind::Double:
        // Through the fixed-point amount: a double's shortest form would
        // show binary noise or an exponent.
        return withSignPlace(Money::fromDouble(value.toDouble()).toPlainText());
    case Value::Kind::Text:
        // A number kept as text by another tool reads as that number; any
        // other text is shown as it is.
        if (const auto amount = Money::parse(value.toText()))
            return withSignPlace(amount->toPlainText());
        return value.toText();
    default:
        return value.displayText();
    }
}

QString WinnerLetter::dateText(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        return QString();
    case Value::Kind::DateTime:
        // Other kinds fall to the value's own display text, as in numberText.
        return DateText::generalDate(value.toWallClock());
    case Value::Kind::Text:
        // Text that parses as a date is reformatted to the general form; any other text is shown
        // unchanged.
        if (const auto date = DateText::parseWallClock(value.toText()))
            return DateText::generalDate(*date);
        return value.toText();
    default:
        return value.displayText();
    }
}

QString WinnerLetter::user(const char *column) const
{
    // The column name is passed as Latin-1; a column that cannot be read throws from the Row,
    // ending the line being built.
    return m_user(QString::fromLatin1(column)).displayText();
}

QString WinnerLetter::auctionText(const char *column) const
{
    return m_auction(QString::fromLatin1(column)).displayText();
}

QString WinnerLetter::auctionNumber(const char *column) const
{
    return numberText(m_auction(QString::fromLatin1(column)));
}

QString WinnerLetter::auctionDate(const char *column) const
{
    return dateText(m_auction(QString::fromLatin1(column)));
}

QString WinnerLetter::lineText(int number) const
{
    switch (number) {
    case 1: return QStringLiteral("From: ") + user("First Name") + u' ' + user("Last Name");
    case 2: return QStringLiteral("Email Address: ") + user("Email");
    // The sides swap here: the buyer's letter is addressed to the seller named in a buying row,
    // the seller's letter to the buyer.
    case 3: return QStringLiteral("To: ") + auctionText(buyer() ? "Seller Name" : "Buyer Name");
    case 4: return QStringLiteral("Email: ") + auctionText(buyer() ? "Seller Email" : "Buyer Email");
    case 5:
        return buyer() ? QStringLiteral("This is to inform you I am the winning bidder on: ")
                       : QStringLiteral("This is to inform you are the winning bidder on: ");
    case 6: return QStringLiteral("Item: ") + auctionText("Item");
    case 7: return QStringLiteral("Open Date: ") + auctionDate("Open Date");
    case 8: return QStringLiteral("Close Date ") + auctionDate("Close Date");
    // The buyer's cost is the bid, the seller's the sold price; both get the sign place from
    // numberText.
    case 9: return QStringLiteral("Item Cost: $") + auctionNumber(buyer() ? "bid" : "Sold Price");
    case 10: return QStringLiteral("Number Sold: ") + auctionNumber("Quantity");
    case 11: return QStringLiteral("Shipping Cost: $") + auctionNumber("Shipping Cost");
    // The total is used exactly as passed, with no number formatting.
    case 12: return QStringLiteral("Total Cost: $") + m_total;
    case 13: return buyer() ? QStringLiteral("Please ship item to: ") : QStringLiteral("Please Send Payment to: ");
    case 14: return user("Address") + u' ' + user("Address2");
    case 15: return user("City") + u',' + user("State");
    case 16: return user("zip");
    case 17: return QStringLiteral("Thank You.");
    default: return QString();
    }
}

QString WinnerLetter::line(int number) const
{
    // The breaks come before shippedWith's text, so the shipped line starts on its own line after
    // the shipping cost and carries its own break.
    QString text = lineText(number) + Break.repeated(breaksAfter(number));
    if (number == ShippingCostLine && !buyer())
        text += shippedWith();
    return text;
}

// Only when both are known: a letter without them is the letter it always
// was. A number that cannot be read leaves this line out, never the
// shipping cost's line it follows.
QString WinnerLetter::shippedWith() const
{
    // Without a tracking reader no column is read at all, so the buyer's letter and callers that
    // pass none never touch Ship Company.
    if (!m_trackingNumber)
        return QString();
    try {
        const QString carrier = auctionText("Ship Company").trimmed();
        if (carrier.isEmpty())
            return QString();
        const QString number = m_trackingNumber().trimmed();
        if (number.isEmpty())
            return QString();
        return QStringLiteral("Shipped with: ") + carrier + QStringLiteral(", tracking number ") + number + Break;
    } catch (const RuntimeError &) {
        return QString();
    }
}

QString WinnerLetter::text() const
{
    QString letter;
    // The first line that throws ends the loop, and the letter built so far is discarded with the
    // exception.
    for (int number = FirstLine; number <= LastLine; ++number)
        letter += line(number);
    return letter;
}

} // namespace gavelry
