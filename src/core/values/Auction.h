#pragma once

#include "Money.h"
#include "Value.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace gavelry {

// One auction, buying or selling, as a plain record. Built by loadAuction
// from a buying row, or by the selling view's studio buttons from its boxes.
// Never written back: the views write rows through their record sources.
struct Auction
{
    QString status;
    bool AlarmEnabled = false;
    qint16 Alarm = 0;
    QDateTime ItemReceivedDate = zeroDate();
    QDateTime PaymentSentDate = zeroDate();
    QString SellerEmail;
    QString SellerName;
    qint32 bid = 0;
    Value Theme;
    Value AdImage2FileName;
    Value AdImage2FileTitle;
    Value AdImage1FileTitle;
    Value AdImage1Filename;
    QString AdBGColor;
    QString AdDescription;
    QString FeebackReceived;
    QString FeedbackLeft;
    Value ItemLocation;
    QString ShipCompany;
    QDateTime ItemShippedDate = zeroDate();
    QDateTime PaymentReceivedDate = zeroDate();
    Value Remarks;
    Value Auctioneer;
    Value BuyerName;
    Value BuyerEmail;
    Value AuctionType;
    qint16 Quantity = 0;
    QDateTime OpenDate = zeroDate();
    qint32 ShippingCost = 0;
    Money ReservePrice;
    Money SoldPrice;
    QString HyperLink;
    QDateTime CloseDate = zeroDate();
    Value Item;
    Value Title;
    Value Description;
    Value ID;

    static QDateTime zeroDate();
};

// Loads the first row of `table` ("buying") whose ID equals `id` (bound as
// text). Each property is assigned on its own: a failing one keeps its
// initial value, and after the load the last failure is reported (null
// columns fail with 94 and so stay silent). Always returns an auction.
std::shared_ptr<Auction> loadAuction(const QString &id, const QString &table);

} // namespace gavelry
