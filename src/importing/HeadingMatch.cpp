/*
 * Matches a column heading from an imported file to a column of the target table and returns that
 * column's index, or -1. Headings are compared in folded form, letters and digits only and
 * lower-cased. They are checked first against the table's own column names, then through fixed
 * lists of other spellings. Which lists apply depends on the table name. Contacts use only their
 * own list, the selling table uses the selling list, and every other table uses the buying list.
 * For any table but Contacts, the shared auction list is tried after the table's own list.
 */
#include "HeadingMatch.h"

#include <QHash>

namespace gavelry {

namespace {

using Spellings = QHash<QString, QString>; // folded heading -> column name

// Spellings every auction table shares.
const Spellings &auctionSpellings()
{
    // Keys are folded headings, so one entry covers all case, spacing and punctuation: "Lot #",
    // "LOT" and "lot" all fold to "lot", and "P&P" folds to "pp". Values are column names, matched
    // to the table's columns without regard to case. Several spellings lead to the same column.
    static const Spellings s{
        {QStringLiteral("itemnumber"), QStringLiteral("ID")},
        {QStringLiteral("itemno"), QStringLiteral("ID")},
        {QStringLiteral("itemid"), QStringLiteral("ID")},
        {QStringLiteral("auctionid"), QStringLiteral("ID")},
        {QStringLiteral("auctionnumber"), QStringLiteral("ID")},
        {QStringLiteral("auctionno"), QStringLiteral("ID")},
        {QStringLiteral("listingid"), QStringLiteral("ID")},
        {QStringLiteral("lotnumber"), QStringLiteral("ID")},
        {QStringLiteral("lotno"), QStringLiteral("ID")},
        {QStringLiteral("lot"), QStringLiteral("ID")},
        {QStringLiteral("title"), QStringLiteral("Item")},
        {QStringLiteral("itemtitle"), QStringLiteral("Item")},
        {QStringLiteral("itemname"), QStringLiteral("Item")},
        {QStringLiteral("enddate"), QStringLiteral("Close Date")},
        {QStringLiteral("endtime"), QStringLiteral("Close Date")},
        {QStringLiteral("enddatetime"), QStringLiteral("Close Date")},
        {QStringLiteral("ends"), QStringLiteral("Close Date")},
        {QStringLiteral("closingdate"), QStringLiteral("Close Date")},
        {QStringLiteral("closingtime"), QStringLiteral("Close Date")},
        {QStringLiteral("closetime"), QStringLiteral("Close Date")},
        {QStringLiteral("startdate"), QStringLiteral("Open Date")},
        {QStringLiteral("starttime"), QStringLiteral("Open Date")},
        {QStringLiteral("postage"), QStringLiteral("Shipping Cost")},
        {QStringLiteral("shipping"), QStringLiteral("Shipping Cost")},
        {QStringLiteral("pp"), QStringLiteral("Shipping Cost")},
        {QStringLiteral("postageandpackaging"), QStringLiteral("Shipping Cost")},
        {QStringLiteral("shippingandhandling"), QStringLiteral("Shipping Cost")},
        {QStringLiteral("delivery"), QStringLiteral("Shipping Cost")},
        {QStringLiteral("qty"), QStringLiteral("Quantity")},
        {QStringLiteral("site"), QStringLiteral("Auctioneer")},
        {QStringLiteral("marketplace"), QStringLiteral("Auctioneer")},
        {QStringLiteral("auctionsite"), QStringLiteral("Auctioneer")},
        {QStringLiteral("auctionhouse"), QStringLiteral("Auctioneer")},
        {QStringLiteral("platform"), QStringLiteral("Auctioneer")},
        {QStringLiteral("url"), QStringLiteral("HyperLink")},
        {QStringLiteral("link"), QStringLiteral("HyperLink")},
        {QStringLiteral("itemurl"), QStringLiteral("HyperLink")},
        {QStringLiteral("listingurl"), QStringLiteral("HyperLink")},
        {QStringLiteral("notes"), QStringLiteral("Remarks")},
        {QStringLiteral("note"), QStringLiteral("Remarks")},
        {QStringLiteral("comments"), QStringLiteral("Remarks")},
        {QStringLiteral("comment"), QStringLiteral("Remarks")},
        {QStringLiteral("location"), QStringLiteral("Item Location")},
    };
    return s;
}

const Spellings &buyingSpellings()
{
    // The buying list serves any table other than Contacts and selling. A key here is looked up
    // before the auction list. Keys shared with the selling list lead to other columns: "price"
    // goes to bid here but to Sold Price for selling.
    static const Spellings s{
        {QStringLiteral("price"), QStringLiteral("bid")},
        {QStringLiteral("saleprice"), QStringLiteral("bid")},
        {QStringLiteral("finalprice"), QStringLiteral("bid")},
        {QStringLiteral("winningbid"), QStringLiteral("bid")},
        {QStringLiteral("yourbid"), QStringLiteral("bid")},
        {QStringLiteral("maxbid"), QStringLiteral("bid")},
        {QStringLiteral("seller"), QStringLiteral("Seller Name")},
        {QStringLiteral("sellerid"), QStringLiteral("Seller Name")},
        {QStringLiteral("email"), QStringLiteral("Seller Email")},
        {QStringLiteral("paymentdate"), QStringLiteral("Payment Sent Date")},
        {QStringLiteral("paiddate"), QStringLiteral("Payment Sent Date")},
        {QStringLiteral("datepaid"), QStringLiteral("Payment Sent Date")},
        {QStringLiteral("receiveddate"), QStringLiteral("Item Received Date")},
        {QStringLiteral("datereceived"), QStringLiteral("Item Received Date")},
    };
    return s;
}

const Spellings &sellingSpellings()
{
    // Selling spellings name the sale's other side, so "email" goes to Buyer Email here and to
    // Seller Email for buying.
    static const Spellings s{
        {QStringLiteral("price"), QStringLiteral("Sold Price")},
        {QStringLiteral("saleprice"), QStringLiteral("Sold Price")},
        {QStringLiteral("finalprice"), QStringLiteral("Sold Price")},
        {QStringLiteral("soldfor"), QStringLiteral("Sold Price")},
        {QStringLiteral("reserve"), QStringLiteral("Reserve Price")},
        {QStringLiteral("buyer"), QStringLiteral("Buyer Name")},
        {QStringLiteral("buyerid"), QStringLiteral("Buyer Name")},
        {QStringLiteral("email"), QStringLiteral("Buyer Email")},
        {QStringLiteral("paymentdate"), QStringLiteral("Payment Received Date")},
        {QStringLiteral("paiddate"), QStringLiteral("Payment Received Date")},
        {QStringLiteral("datepaid"), QStringLiteral("Payment Received Date")},
        {QStringLiteral("shippeddate"), QStringLiteral("Item Shipped Date")},
        {QStringLiteral("dispatchdate"), QStringLiteral("Item Shipped Date")},
        {QStringLiteral("dispatched"), QStringLiteral("Item Shipped Date")},
        {QStringLiteral("carrier"), QStringLiteral("Ship Company")},
        {QStringLiteral("courier"), QStringLiteral("Ship Company")},
        {QStringLiteral("shipvia"), QStringLiteral("Ship Company")},
        {QStringLiteral("description"), QStringLiteral("Ad Description")},
    };
    return s;
}

const Spellings &contactSpellings()
{
    // The contact list is the only list a Contacts table uses. So "notes" goes to Comments here,
    // not to Remarks as in the auction list.
    static const Spellings s{
        {QStringLiteral("fullname"), QStringLiteral("Name")},
        {QStringLiteral("contact"), QStringLiteral("Name")},
        {QStringLiteral("contactname"), QStringLiteral("Name")},
        {QStringLiteral("emailaddress"), QStringLiteral("Email")},
        {QStringLiteral("email"), QStringLiteral("Email")},
        {QStringLiteral("address1"), QStringLiteral("Address")},
        {QStringLiteral("addressline1"), QStringLiteral("Address")},
        {QStringLiteral("street"), QStringLiteral("Address")},
        {QStringLiteral("addressline2"), QStringLiteral("Address2")},
        {QStringLiteral("town"), QStringLiteral("City")},
        {QStringLiteral("county"), QStringLiteral("State")},
        {QStringLiteral("province"), QStringLiteral("State")},
        {QStringLiteral("region"), QStringLiteral("State")},
        {QStringLiteral("zipcode"), QStringLiteral("Zip")},
        {QStringLiteral("postcode"), QStringLiteral("Zip")},
        {QStringLiteral("postalcode"), QStringLiteral("Zip")},
        {QStringLiteral("notes"), QStringLiteral("Comments")},
        {QStringLiteral("note"), QStringLiteral("Comments")},
        {QStringLiteral("comment"), QStringLiteral("Comments")},
        {QStringLiteral("website"), QStringLiteral("URL")},
        {QStringLiteral("link"), QStringLiteral("URL")},
        {QStringLiteral("userid"), QStringLiteral("Auction ID")},
        {QStringLiteral("username"), QStringLiteral("Auction ID")},
    };
    return s;
}

// Finds a column by its exact name, ignoring only case. It returns -1 when the table has no such
// column, and columnFor passes that -1 on as its result.
int indexOfColumn(const QVector<Column> &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString HeadingMatch::folded(const QString &heading)
{
    // Keeps only letters and digits, lower-casing each one. "Close Date", "close_date" and
    // "CLOSE-DATE" all give "closedate". isLetterOrNumber also keeps accented and other non-ASCII
    // letters. A heading made only of punctuation or spaces folds to empty.
    QString f;
    for (const QChar c : heading) {
        if (c.isLetterOrNumber())
            f += c.toLower();
    }
    return f;
}

int HeadingMatch::columnFor(const QString &heading, const QString &table, const QVector<Column> &columns)
{
    const QString key = folded(heading);
    // An empty fold matches nothing. This also keeps it from matching a column whose name folds to
    // empty.
    if (key.isEmpty())
        return -1;
    // A heading that folds to a column's own name wins before any spelling is tried, so a file
    // that uses the table's names needs no list entry. If two column names fold alike, the first
    // is taken.
    for (int i = 0; i < columns.size(); ++i) {
        if (folded(columns[i].name) == key)
            return i;
    }
    // Table names are compared without regard to case. Any name other than these two gets the
    // buying list.
    const bool contacts = table.compare(QStringLiteral("Contacts"), Qt::CaseInsensitive) == 0;
    const bool selling = table.compare(QStringLiteral("selling"), Qt::CaseInsensitive) == 0;
    const Spellings &own = contacts ? contactSpellings() : selling ? sellingSpellings() : buyingSpellings();
    // A match in the table's own list returns at once, even when that column is missing and the
    // result is -1. The auction list is then not tried for the same key.
    if (const auto it = own.constFind(key); it != own.constEnd())
        return indexOfColumn(columns, *it);
    // Contacts never use the auction spellings, so a heading such as "title" matches no contact
    // column.
    if (!contacts) {
        if (const auto it = auctionSpellings().constFind(key); it != auctionSpellings().constEnd())
            return indexOfColumn(columns, *it);
    }
    // Neither the folded names nor any spelling matched, so no column is returned.
    return -1;
}

} // namespace gavelry
