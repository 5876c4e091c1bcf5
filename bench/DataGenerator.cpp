/*
 * Lays out a measurement folder: writes Gavelry.ini with the password, creates the delivered
 * database, then fills buying and selling with rows drawn from one seeded generator (Rows) inside
 * a single transaction, and with `money` adds cost rows drawn from a second seeded generator
 * (CostRows). Each row's values are drawn in the order its parameter list is written, so moving,
 * adding or skipping a draw changes every later row. Because CostRows keeps its own sequence,
 * writing costs never shifts the buying and selling data. Counts are tallied as rows are written,
 * and any exception rolls the transaction back before it is rethrown.
 */
#include "DataGenerator.h"

#include "core/db/Database.h"
#include "core/errors/RuntimeError.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/values/DateText.h"
#include "core/values/Money.h"
#include "core/values/Value.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <random>

namespace gavelry::bench {

namespace {

// pickText chooses uniformly, so a repeated entry weights the choice: "eBay" is three of the seven
// Auctioneers, and two of the five Feedback entries are empty.
constexpr std::array Adjectives{"Vintage", "Antique", "Rare", "Signed", "Boxed", "Mint", "Used", "Restored",
                                "Handmade", "Limited", "Original", "Sealed", "Classic", "Large", "Small",
                                "Brass", "Silver", "Oak", "Porcelain", "Cast iron"};
constexpr std::array Things{"pocket watch", "camera", "teapot", "fountain pen", "vinyl record", "comic book",
                            "desk lamp", "guitar", "model train", "coin set", "postcard lot", "typewriter",
                            "radio", "clock", "chess set", "jewelry box", "telescope", "tin toy", "map",
                            "sewing machine", "mirror", "stamp album", "rocking chair", "poster"};
// The empty maker, one in 16, gives an item with no maker; item() then leaves out its space too.
constexpr std::array Makers{"Kodak", "Leica", "Seiko", "Parker", "Lionel", "Zippo", "Singer", "Olympia",
                            "Gibson", "Zenith", "Wedgwood", "Omega", "Marklin", "Bulova", "Philco", ""};
constexpr std::array Cities{"Springfield, IL", "Portland, OR", "Austin, TX", "Columbus, OH", "Madison, WI",
                            "Burlington, VT", "Tucson, AZ", "Raleigh, NC", "Boise, ID", "Albany, NY",
                            "Savannah, GA", "Duluth, MN", "Toronto, ON", "Leeds, UK", "Lyon, FR"};
constexpr std::array FirstNames{"Mary", "James", "Linda", "Robert", "Susan", "David", "Karen", "Thomas",
                                "Nancy", "Daniel", "Sandra", "Paul", "Emma", "Oliver", "Mia", "Noah"};
constexpr std::array LastNames{"Smith", "Johnson", "Brown", "Miller", "Davis", "Wilson", "Moore", "Taylor",
                               "Clark", "Lewis", "Walker", "Hall", "Young", "King", "Wright", "Scott"};
constexpr std::array Auctioneers{"eBay", "eBay", "eBay", "Catawiki", "ShopGoodwill", "GovDeals", "eBay Motors"};
constexpr std::array BuyingStatus{"Watching", "Bid placed", "Outbid", "Won", "Lost", "Paid", "Received"};
constexpr std::array Feedback{"", "", "Positive", "Positive", "Neutral"};
constexpr std::array ShipCompanies{"USPS", "UPS", "FedEx", "DHL", ""};
constexpr std::array Themes{"", "Classic", "Holiday", "Blue Sky", "Plain"};
constexpr std::array Colors{"#FFFFFF", "#F5F5DC", "#E0F0FF", "#FFF8E7"};
constexpr std::array Remarks{"", "", "", "Check shipping before bidding.", "Ask seller about the box.",
                             "Combined shipping possible.", "Gift for Dad.", "Max bid set, do not go higher.",
                             "Relist if unsold."};
constexpr std::array AdSentences{
    "Offered in very good condition with light signs of use.",
    "Please see the photos for details; they are part of the description.",
    "Shipped within two business days of payment, carefully packed.",
    "Comes from a smoke-free home.",
    "Works as it should; tested before listing.",
    "Buyer pays the shipping shown; combined shipping on multiple wins.",
    "Questions are welcome before bidding.",
    "No returns on vintage items unless not as described."};

// Every random value of the buying and selling rows comes from here; the same row count and the
// same `now` give the same sequence and so the same rows.
class Rows
{
public:
    // A fixed base plus the row count as seed: a different count gives a different sequence, while
    // a repeated count repeats it.
    Rows(const QDateTime &now, int rows, bool yearOfTrading)
        : m_now(now)
        , m_random(20240601u + unsigned(rows))
        , m_yearOfTrading(yearOfTrading)
    {
    }

    // Uniform over 0 .. count - 1, both ends included; callers pass a count of at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    template<typename A>
    QString pickText(const A &texts)
    {
        // Works for any of the constexpr arrays of C strings above, read as UTF-8.
        return QString::fromUtf8(texts[size_t(pick(int(texts.size())))]);
    }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }

    // 110000000000 plus a multiple of 97 up to 999,999,999 times, so always 12 digits (k = 1 gives
    // 110000000097); two draws can give the same ID.
    QString auctionId() { return QString::number(110000000000LL + std::uniform_int_distribution<qint64>(0, 999999999)(m_random) * 97); }

    // For example "Vintage Kodak camera lot of 5"; the lot suffix comes three times in ten with 2
    // .. 9, and the whole is cut to 50 characters.
    QString item()
    {
        QString maker = pickText(Makers);
        QString text = pickText(Adjectives) + u' ' + (maker.isEmpty() ? QString() : maker + u' ') + pickText(Things);
        if (chance(0.3))
            text += QStringLiteral(" lot of %1").arg(2 + pick(8));
        return text.left(50);
    }

    QString personName() { return pickText(FirstNames) + u' ' + pickText(LastNames); }
    QString email(const QString &name)
    {
        QString user = name.toLower();
        user.replace(u' ', u'.');
        return user + QString::number(pick(100)) + QStringLiteral("@example.com");
    }
    // The range is in cents, both ends included; each cent goes in as 100 units, the scale
    // percent() and the fee arithmetic below also use.
    Value money(int minCents, int maxCents)
    {
        const qint64 cents = std::uniform_int_distribution<qint64>(minCents, maxCents)(m_random);
        return Value(Money::fromUnits(cents * 100));
    }
    // A close date -60 .. +60 days from now, at a whole minute; for a year
    // of trading, any minute of now's calendar year.
    QDateTime closeDate()
    {
        if (m_yearOfTrading) {
            const QDate first(m_now.date().year(), 1, 1);
            // Day 0 .. daysInYear - 1 after January 1, so leap years are covered; the day is drawn
            // before the minute.
            const QDate day = first.addDays(pick(first.daysInYear()));
            return QDateTime(day, QTime(0, 0)).addSecs(qint64(pick(24 * 60)) * 60);
        }
        // Plus or minus 86,400 minutes (60 days); rebuilding from date, hour and minute drops
        // now's seconds and milliseconds.
        const qint64 minutes = std::uniform_int_distribution<qint64>(-60 * 24 * 60, 60 * 24 * 60)(m_random);
        QDateTime t = m_now.addSecs(minutes * 60);
        return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
    }
    QDateTime soonCloseDate()
    {
        // 20 minutes plus 0 .. 2,280 s, so 20 to 58 minutes after now; unlike closeDate it keeps
        // now's seconds.
        return m_now.addSecs(20 * 60 + std::uniform_int_distribution<int>(0, 38 * 60)(m_random));
    }
    QString adDescription()
    {
        QStringList sentences;
        // One to four sentences, drawn independently, so a sentence can repeat.
        const int count = 1 + pick(4);
        for (int i = 0; i < count; ++i)
            sentences.append(pickText(AdSentences));
        return sentences.join(u' ');
    }

    const QDateTime &now() const { return m_now; }

private:
    QDateTime m_now;
    std::mt19937 m_random;
    bool m_yearOfTrading;
};

// The costs beside the sold and won auctions of a year of trading, from a
// random sequence of their own. Random IDs meet now and then (a few in
// 100,000): such auctions share their costs row, the later one's.
class CostRows
{
public:
    // Its own seed base plus the row count, apart from Rows, so cost draws leave the row data as
    // it is.
    CostRows(Database &db, int rows)
        : m_db(db)
        , m_random(20261216u + unsigned(rows))
    {
    }

    void sale(const QString &id, Money price, Money shipping)
    {
        // Example: price 100.00 and shipping 10.00 give site fees 13.00 (13 %), payment fees 3.19
        // + 0.30 = 3.49 (2.9 % of 110.00 plus 30 cents) and, with pick(50) = 10, item cost 30 % of
        // the price, 30.00.
        const Money paid = price + shipping;
        Parameters parameters{{QStringLiteral("id"), id},
                              {QStringLiteral("siteFees"), cents((price * percent(1300)).units() / 100)},
                              {QStringLiteral("paymentFees"), cents((paid * percent(290)).units() / 100 + 30)},
                              {QStringLiteral("postage"), cents(pick(3000))},
                              {QStringLiteral("packing"), cents(pick(150))},
                              {QStringLiteral("itemCost"), cents(price.units() / 100 * (20 + pick(50)) / 100)}};
        // Currency and rate are appended after the fee draws, so the currency pick comes last in
        // each row's sequence.
        currency(parameters);
        // INSERT OR REPLACE: a repeated ID overwrites the earlier costs row instead of failing.
        m_db.execute(QStringLiteral("INSERT OR REPLACE INTO sellingCosts ([ID], [Site Fees], [Payment Fees], [Postage Paid], "
                                    "[Packing], [Item Cost], [Currency], [Rate]) VALUES (:id, :siteFees, "
                                    ":paymentFees, :postage, :packing, :itemCost, :currency, :rate)"),
                     parameters);
    }

    void purchase(const QString &id, Money bid)
    {
        // Tax of 8 % of the bid one time in four, otherwise 0; payment fees 0.00 .. 1.99.
        Parameters parameters{{QStringLiteral("id"), id},
                              {QStringLiteral("tax"), cents(pick(4) == 0 ? (bid * percent(800)).units() / 100 : 0)},
                              {QStringLiteral("paymentFees"), cents(pick(200))}};
        currency(parameters);
        m_db.execute(QStringLiteral("INSERT OR REPLACE INTO buyingCosts ([ID], [Tax], [Payment Fees], [Currency], [Rate]) "
                                    "VALUES (:id, :tax, :paymentFees, :currency, :rate)"),
                     parameters);
    }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    static Value cents(qint64 cents) { return Value(Money::fromUnits(cents * 100)); }
    // Hundredths of a per cent as a factor: 1300 is 13 %.
    static Money percent(qint64 hundredths) { return Money::fromUnits(hundredths); }
    // Three auctions in four in the home currency, the rest in euros or pounds.
    void currency(Parameters &parameters)
    {
        // Of 20 values, 0 .. 2 give euros (15 %), 3 .. 4 pounds (10 %) and the rest leave currency
        // and rate both null, meaning the home currency.
        const int which = pick(20);
        const bool euro = which < 3;
        const bool pound = which >= 3 && which < 5;
        parameters.push_back({QStringLiteral("currency"),
                              euro ? Value(QStringLiteral("EUR")) : pound ? Value(QStringLiteral("GBP")) : Value::null()});
        // The rates go in as text, exactly as written here.
        parameters.push_back({QStringLiteral("rate"), euro ? Value(QStringLiteral("1.0853"))
                                                      : pound ? Value(QStringLiteral("1.27345678"))
                                                              : Value::null()});
    }

    Database &m_db;
    std::mt19937 m_random;
};

Value dateValue(const QDateTime &t)
{
    return Value(DateText::stored(t));
}

// When `has` is false nothing is drawn, so the sequence after it depends on `has`; otherwise 1 ..
// maxDaysAfter whole days after base plus up to 35,999 s, e.g. maxDaysAfter 3 and picks 1 and 3600
// give two days and one hour later.
Value optionalDate(Rows &r, bool has, const QDateTime &base, int maxDaysAfter)
{
    if (!has)
        return Value::null();
    return dateValue(base.addSecs(qint64(1 + r.pick(maxDaysAfter)) * 86400 + r.pick(36000)));
}

void writeIni(const QString &folder, const QString &password)
{
    QFile ini(QDir(folder).filePath(QStringLiteral("Gavelry.ini")));
    // Truncate replaces any existing ini; a failed open raises CannotOpenFile.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        raise(ErrorCode::CannotOpenFile, QStringLiteral("Cannot write %1.").arg(ini.fileName()));
    QTextStream(&ini) << "; Made by the benchmark data generator.\n[Database]\nPassword=" << password << "\n";
}

} // namespace

GeneratedCounts generateAppFolder(const QString &folder, int rows, const QString &password, const QDateTime &now,
                                  bool money)
{
    QDir().mkpath(folder);
    writeIni(folder, password);
    const QString path = QDir(folder).filePath(QStringLiteral("Biddery.mdb"));
    DeliveredDatabase::create(path, password);

    Database::OpenOptions options;
    options.password = password;
    auto db = Database::open(path, options);
    Rows r(now, rows, money);
    CostRows costs(*db, rows);
    GeneratedCounts counts;
    const QDate today = now.date();
    // At most 25 rows, a quarter of smaller tables: 40 rows give 10, 1000 rows give 25, 0 rows
    // none.
    const int armedSoon = qMin(25, rows / 4);

    const QString insertBuying = QStringLiteral(
        "INSERT INTO buying ([ID], [Item], [HyperLink], [Item Location], [Seller Name], [Seller Email], [Auctioneer], "
        "[Remarks], [Status], [Open Date], [Close Date], [Payment Sent Date], [Item Received Date], [bid], "
        "[Shipping Cost], [Quantity], [Feedback Left], [Feedback Received], [Alarm], [Alarm Enabled]) VALUES "
        "(:id, :item, :link, :location, :seller, :email, :auctioneer, :remarks, :status, :open, :close, :paid, "
        ":received, :bid, :shipping, :quantity, :fbLeft, :fbReceived, :alarm, :alarmEnabled)");
    const QString insertSelling = QStringLiteral(
        "INSERT INTO selling ([ID], [Item], [HyperLink], [Item Location], [Buyer Name], [Buyer Email], [Auctioneer], "
        "[Remarks], [Open Date], [Close Date], [Payment Received Date], [Item Shipped Date], [Ship Company], "
        "[Reserve Price], [Sold Price], [Shipping Cost], [Quantity], [Ad Description], [AdImage1FileName], "
        "[AdImage2FileName], [AdImage1FileTitle], [AdImage2FileTitle], [Ad BGColor], [Theme]) VALUES "
        "(:id, :item, :link, :location, :buyer, :email, :auctioneer, :remarks, :open, :close, :paid, :shipped, "
        ":shipCompany, :reserve, :sold, :shipping, :quantity, :ad, :img1, :img2, :title1, :title2, :color, :theme)");

    // Generation speed only; none of these settings stays in the file.
    db->execute(QStringLiteral("PRAGMA cache_size = -262144"));
    db->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    db->execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    // All inserts of both tables and the costs share this one transaction, committed once at the
    // end.
    db->execute(QStringLiteral("BEGIN"));
    try {
        for (int i = 0; i < rows; ++i) {
            // The first armedSoon buying rows are the ones closing within the hour.
            const bool soon = i < armedSoon;
            const QDateTime close = soon ? r.soonCloseDate() : r.closeDate();
            const bool closed = close < now;
            const QString id = r.auctionId();
            const QString seller = r.personName();
            // Soon rows are always armed; any other open row is armed one time in ten, and for a
            // closed row the chance is not drawn at all, since && stops first.
            int alarmEnabled = 0;
            if (soon)
                alarmEnabled = 1;
            else if (!closed && r.chance(0.1))
                alarmEnabled = 1;
            QString status = closed ? r.pickText(BuyingStatus) : QStringLiteral("Watching");
            // `won` is taken from the drawn status before the money labels replace it, so with
            // `money` the status still costs its draw and Auction Won follows from Won, Paid or
            // Received.
            const bool won = closed && (status == u"Won" || status == u"Paid" || status == u"Received");
            if (money)
                status = won ? QStringLiteral("Auction Won") : closed ? QStringLiteral("Auction Lost") : QStringLiteral("Pending");
            // The parameter list is a braced list, evaluated left to right, so each draw happens
            // at its listed place; `bid` is assigned there for the cost row.
            Value bid; // drawn in its place in the row, as it always was
            // 15 minutes in three of seven picks.
            static constexpr int AlarmMinutes[] = {5, 10, 15, 15, 15, 30, 60};
            db->execute(insertBuying,
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("item"), r.item()},
                         {QStringLiteral("link"), QStringLiteral("https://www.ebay.com/itm/") + id},
                         {QStringLiteral("location"), r.pickText(Cities)},
                         {QStringLiteral("seller"), seller},
                         {QStringLiteral("email"), r.email(seller)},
                         {QStringLiteral("auctioneer"), r.pickText(Auctioneers)},
                         {QStringLiteral("remarks"), r.pickText(Remarks)},
                         {QStringLiteral("status"), status},
                         {QStringLiteral("open"), dateValue(close.addDays(-(1 + r.pick(10))))},
                         {QStringLiteral("close"), dateValue(close)},
                         {QStringLiteral("paid"), optionalDate(r, won, close, 3)},
                         {QStringLiteral("received"), optionalDate(r, won && r.chance(0.6), close, 12)},
                         {QStringLiteral("bid"), bid = r.money(99, 50000)},
                         {QStringLiteral("shipping"), r.money(0, 2500)},
                         {QStringLiteral("quantity"), Value(1 + (r.chance(0.1) ? r.pick(4) : 0))},
                         {QStringLiteral("fbLeft"), won ? r.pickText(Feedback) : QString()},
                         {QStringLiteral("fbReceived"), won ? r.pickText(Feedback) : QString()},
                         {QStringLiteral("alarm"), Value(AlarmMinutes[r.pick(7)])},
                         {QStringLiteral("alarmEnabled"), Value(alarmEnabled)}});
            if (money && won) {
                costs.purchase(id, bid.toMoney());
                ++counts.purchaseCosts;
            }
            if (close.date() == today)
                ++counts.closingToday;
            // Soon rows (20 to 58 minutes) always count here; other armed rows count only when
            // they close within 61 minutes of now.
            if (alarmEnabled && close > now && close <= now.addSecs(61 * 60))
                ++counts.armedWithinHour;
        }
        // The requested count, not a count read back, since every insert either succeeds or
        // throws.
        counts.buying = rows;

        for (int i = 0; i < rows; ++i) {
            // Selling rows never use soonCloseDate, so none of them closes within the hour by
            // design.
            const QDateTime close = r.closeDate();
            const bool closed = close < now;
            // Only closed auctions can be sold, seven in ten; buyer, email, dates and ship company
            // are drawn only for sold ones.
            const bool sold = closed && r.chance(0.7);
            const QString id = r.auctionId();
            const QString buyer = sold ? r.personName() : QString();
            const QString item = r.item();
            const Value reserve = r.chance(0.3) ? r.money(500, 20000) : Value::null();
            const bool image = r.chance(0.6);
            // Assigned inside the list so the sale's costs use the same price and shipping as the
            // row.
            Value soldPrice; // both drawn in their places in the row, as they always were
            Value shipping;
            db->execute(insertSelling,
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("item"), item},
                         {QStringLiteral("link"), QStringLiteral("https://www.ebay.com/itm/") + id},
                         {QStringLiteral("location"), r.pickText(Cities)},
                         {QStringLiteral("buyer"), buyer},
                         {QStringLiteral("email"), sold ? r.email(buyer) : QString()},
                         {QStringLiteral("auctioneer"), r.pickText(Auctioneers)},
                         {QStringLiteral("remarks"), r.pickText(Remarks)},
                         {QStringLiteral("open"), dateValue(close.addDays(-(3 + r.pick(8))))},
                         {QStringLiteral("close"), dateValue(close)},
                         {QStringLiteral("paid"), optionalDate(r, sold, close, 4)},
                         {QStringLiteral("shipped"), optionalDate(r, sold && r.chance(0.8), close, 6)},
                         {QStringLiteral("shipCompany"), sold ? r.pickText(ShipCompanies) : QString()},
                         {QStringLiteral("reserve"), reserve},
                         {QStringLiteral("sold"), soldPrice = sold ? r.money(100, 60000) : Value::null()},
                         {QStringLiteral("shipping"), shipping = r.money(0, 3000)},
                         {QStringLiteral("quantity"), Value(1)},
                         {QStringLiteral("ad"), r.adDescription()},
                         {QStringLiteral("img1"), image ? QStringLiteral("item%1a.jpg").arg(i) : QString()},
                         {QStringLiteral("img2"), image && r.chance(0.5) ? QStringLiteral("item%1b.jpg").arg(i) : QString()},
                         {QStringLiteral("title1"), image ? item : QString()},
                         {QStringLiteral("title2"), QString()},
                         {QStringLiteral("color"), r.pickText(Colors)},
                         {QStringLiteral("theme"), r.pickText(Themes)}});
            if (money && sold) {
                costs.sale(id, soldPrice.toMoney(), shipping.toMoney());
                ++counts.saleCosts;
            }
            if (close.date() == today)
                ++counts.closingToday;
        }
        counts.selling = rows;
        // Sets the home currency the null currency of the cost rows stands for, inside the same
        // transaction.
        if (money)
            db->execute(QStringLiteral("UPDATE userinfo SET [HomeCurrency] = 'USD', [MonthlyBudget] = 250000"));
        db->execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // A failing ROLLBACK is swallowed so that the first exception is the one rethrown.
        try {
            db->execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    return counts;
}

} // namespace gavelry::bench
