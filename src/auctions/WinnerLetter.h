#pragma once

#include "core/values/Value.h"

#include <QString>

#include <functional>

namespace gavelry {

// The letter one party writes to the other when an auction is over: the
// buyer's to the seller (ship the item) or the seller's to the buyer (send
// the payment). Plain text, lines ending in CR LF, no break after the last.
//
// Values are read line by line as each line is made, so a caller can run
// the lines under one trap or step by step.
class WinnerLetter
{
public:
    enum class Side { Buyer, Seller };
    // A column of one row by name; throws a RuntimeError when it cannot be
    // read (no current row, no such column).
    using Row = std::function<Value(const QString &column)>;
    // The sale's tracking number as saved (empty for none); it may throw
    // as a Row does.
    using Text = std::function<QString()>;

    static constexpr int FirstLine = 1;
    static constexpr int LastLine = 17;

    // `auction` is a buying row for the buyer's letter and a selling row for
    // the seller's; `user` is the userinfo row; `total` the total as shown.
    // The seller's letter says how the item was shipped, after the shipping
    // cost, when the row names a carrier (Ship Company) and
    // `trackingNumber` gives a number.
    WinnerLetter(Side side, Row auction, Row user, QString total, Text trackingNumber = {});

    // Line `number` with the breaks that end it.
    QString line(int number) const;
    // Every line; the first failure is thrown.
    QString text() const;

    // "Auction " + the ID as typed + " Notification".
    static QString subject(const QString &auctionId);
    // A number with one leading blank reserved for the sign: " 12.5", " 3",
    // "-2.5"; null gives empty text.
    static QString numberText(const Value &value);
    // The general date form; null gives empty text.
    static QString dateText(const Value &value);

private:
    QString lineText(int number) const;
    // "Shipped with: <carrier>, tracking number <number>" and its break;
    // empty without either.
    QString shippedWith() const;
    QString user(const char *column) const;
    QString auctionText(const char *column) const;
    QString auctionNumber(const char *column) const;
    QString auctionDate(const char *column) const;
    bool buyer() const { return m_side == Side::Buyer; }

    Side m_side;
    Row m_auction;
    Row m_user;
    QString m_total;
    Text m_trackingNumber;
};

} // namespace gavelry
