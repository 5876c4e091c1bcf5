#include "SchemaUpgrade.h"
#include "core/db/Database.h"
#include "core/db/Database_p.h"
#include "core/db/Transaction.h"
#include "core/errors/RuntimeError.h"

#include <QDir>

namespace gavelry::SchemaUpgrade {

namespace {

// Version 2: the sign-in to the outgoing mail server. Mail providers accept
// only authenticated, encrypted SMTP today.
void addSmtpAccount(Database &database)
{
    database.executeScript(QStringLiteral(
        "ALTER TABLE userinfo ADD COLUMN [SMTPUser] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [SMTPPassword] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [SMTPSecurity] TEXT NOT NULL DEFAULT 'none'"
        " CONSTRAINT [SMTPSecurity unknown] CHECK ([SMTPSecurity] IN ('none', 'STARTTLS', 'SSL/TLS'));\n"));
}

// Version 3: how the connection to the image host is protected. Plain FTP
// stays the default, so an upload that worked before works unchanged.
void addImageHostSecurity(Database &database)
{
    database.executeScript(QStringLiteral(
        "ALTER TABLE userinfo ADD COLUMN [ImageHostSecurity] TEXT NOT NULL DEFAULT 'none'"
        " CONSTRAINT [ImageHostSecurity unknown] CHECK ([ImageHostSecurity] IN ('none', 'explicit TLS'));\n"));
}

// Version 4: what the Items Bought and Items Sold reports read. The order
// they print in, their group first: a report reads its first page by a seek
// on it and the rest block by block from where the last block ended, instead
// of a pass over the whole table before anything is shown. And each group's
// summed columns: a group's sums are a read of this index alone, a small
// part of the table's size.
void addReportIndexes(Database &database)
{
    database.executeScript(QStringLiteral(
        "CREATE INDEX buying_status_close_id ON buying ([Status], [Close Date], [ID]);\n"
        "CREATE INDEX buying_status_totals ON buying ([Status], [bid], [Shipping Cost], [Quantity]);\n"
        "CREATE INDEX selling_auctioneer_close_id ON selling ([Auctioneer], [Close Date], [ID]);\n"
        "CREATE INDEX selling_auctioneer_totals ON selling ([Auctioneer], [Sold Price], [Shipping Cost]);\n"));
}

// Version 5: alarms that reach the trader wherever he is.
//
// buyingAlarms holds what an auction's alarm knows beyond [Alarm]: the time
// zone its close was entered in with that wall time, and a second and third
// warning. It is a table of its own so that the lists, exports and letters,
// which show buying rows whole, stay as they are; a row goes with its
// auction. [Close Date] stays the close in the computer's local time, worked
// out again from the zone's wall time whenever the computer's zone changes.
//
// The rest: each auction site's zone, the channels a warning goes to and
// their record, the warnings delivered (so that a restart sends none twice)
// and the warnings missed.
void addAlarmChannels(Database &database)
{
    database.executeScript(QStringLiteral(
        "CREATE TABLE buyingAlarms (\n"
        "    [ID]              TEXT PRIMARY KEY,\n"
        "    [Close Zone]      TEXT,\n"
        "    [Zone Close Date] DATETIME,\n"
        "    [Alarm2]          SMALLINT,\n"
        "    [Alarm3]          SMALLINT\n"
        ");\n"
        "CREATE TRIGGER buying_alarms_deleted AFTER DELETE ON buying\n"
        "WHEN NOT EXISTS (SELECT 1 FROM buying WHERE [ID] = old.[ID])\n"
        "BEGIN DELETE FROM buyingAlarms WHERE [ID] = old.[ID]; END;\n"
        "CREATE TRIGGER buying_alarms_renamed AFTER UPDATE OF [ID] ON buying\n"
        "WHEN NOT EXISTS (SELECT 1 FROM buying WHERE [ID] = old.[ID])\n"
        "BEGIN UPDATE OR REPLACE buyingAlarms SET [ID] = new.[ID] WHERE [ID] = old.[ID]; END;\n"
        "CREATE TABLE siteZones (\n"
        "    [Auctioneer] TEXT PRIMARY KEY COLLATE NOCASE,\n"
        "    [Zone]       TEXT NOT NULL\n"
        ");\n"
        "ALTER TABLE userinfo ADD COLUMN [AlarmWindow] YESNO NOT NULL DEFAULT 1;\n"
        "ALTER TABLE userinfo ADD COLUMN [AlarmSoundRepeat] YESNO NOT NULL DEFAULT 0;\n"
        "ALTER TABLE userinfo ADD COLUMN [AlarmNotify] YESNO NOT NULL DEFAULT 0;\n"
        "ALTER TABLE userinfo ADD COLUMN [AlarmPush] YESNO NOT NULL DEFAULT 0;\n"
        "ALTER TABLE userinfo ADD COLUMN [PushServer] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [PushTopic] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [PushToken] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [AlarmMail] YESNO NOT NULL DEFAULT 0;\n"
        "ALTER TABLE userinfo ADD COLUMN [ClockCheckURL] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [CalendarFolder] TEXT DEFAULT '';\n"
        "ALTER TABLE userinfo ADD COLUMN [LocalZone] TEXT DEFAULT '';\n"
        "CREATE TABLE alarmChannels (\n"
        "    [Channel]          TEXT PRIMARY KEY,\n"
        "    [Last Test]        DATETIME,\n"
        "    [Last Test Result] TEXT,\n"
        "    [Last Delivery]    DATETIME,\n"
        "    [Last Error]       TEXT,\n"
        "    [Last Error Date]  DATETIME\n"
        ");\n"
        "CREATE TABLE alarmDeliveries (\n"
        "    [ID]        TEXT,\n"
        "    [Warning]   SMALLINT,\n"
        "    [Due]       TEXT,\n"
        "    [Channel]   TEXT,\n"
        "    [Delivered] DATETIME,\n"
        "    [Result]    TEXT\n"
        ");\n"
        "CREATE INDEX alarm_deliveries_due ON alarmDeliveries ([ID], [Warning], [Due]);\n"
        "CREATE TABLE missedAlarms (\n"
        "    [Noticed] DATETIME,\n"
        "    [ID]      TEXT,\n"
        "    [Item]    TEXT,\n"
        "    [Due]     DATETIME,\n"
        "    [Cause]   TEXT\n"
        ");\n"));
}

// The triggers that keep a side table's row with its auction: deleted with
// the last row of its ID, renamed with its ID. A side table keeps what the
// lists, exports and letters must not show, since they show auction rows
// whole.
QString rowGoesWithItsAuction(const QString &sideTable, const QString &table)
{
    return QStringLiteral("CREATE TRIGGER %2_%1_deleted AFTER DELETE ON %2\n"
                          "WHEN NOT EXISTS (SELECT 1 FROM %2 WHERE [ID] = old.[ID])\n"
                          "BEGIN DELETE FROM %1 WHERE [ID] = old.[ID]; END;\n"
                          "CREATE TRIGGER %2_%1_renamed AFTER UPDATE OF [ID] ON %2\n"
                          "WHEN NOT EXISTS (SELECT 1 FROM %2 WHERE [ID] = old.[ID])\n"
                          "BEGIN UPDATE OR REPLACE %1 SET [ID] = new.[ID] WHERE [ID] = old.[ID]; END;\n")
        .arg(sideTable, table);
}

// The part of version 6 the buying budget and the "want only one" groups
// need.
//
// The committed figure reads the won auctions not yet paid on every change
// of the data: an index on both columns finds them without reading every
// auction ever won.
//
// wantDisarmed holds the auctions whose alarm was turned off because
// another auction of their group was won, until the user takes that back.
// Any other write of such an auction's [Alarm Enabled] (the alarm window's
// Apply, whatever re-arms and disarms it meanwhile) drops it, so that taking
// it back re-arms only alarms nobody has touched since.
QString wantGroupsAndBudget()
{
    return QStringLiteral("CREATE INDEX buying_status_paid ON buying ([Status], [Payment Sent Date]);\n"
                          "CREATE TABLE wantDisarmed (\n"
                          "    [ID] TEXT PRIMARY KEY\n"
                          ");\n"
                          "CREATE TRIGGER buying_want_disarmed_touched AFTER UPDATE OF [Alarm Enabled] ON buying\n"
                          "BEGIN DELETE FROM wantDisarmed WHERE [ID] = old.[ID]; END;\n")
        + rowGoesWithItsAuction(QStringLiteral("wantDisarmed"), QStringLiteral("buying"));
}

// Version 6: what a sale earned and what the buying costs.
//
// sellingCosts holds what a sale cost beyond its price: the site's and the
// payment fees (filled in from the site's fee rule when the sale is marked
// paid, unless typed by hand), the postage actually paid, packing, and what
// the item cost, with the buying auction it resells. buyingCosts holds tax
// and import charges and the payment fees of a purchase, and the "want only
// one" group it belongs to. Amounts are in the auction's currency; an empty
// currency is the home currency. [Rate] is what one unit of that currency
// is worth in the home currency, as decimal text: rates need more than four
// decimals.
//
// feeRules are each site's fees, dated: a rule holds for sales closing on
// or after its [From Date] until the site's next rule, so a change of fees
// leaves earlier figures as they were. Percentages are in per cent.
void addProfitAndBudget(Database &database)
{
    database.executeScript(
        QStringLiteral("CREATE TABLE sellingCosts (\n"
                       "    [ID]           TEXT PRIMARY KEY,\n"
                       "    [Site Fees]    MONEY,\n"
                       "    [Payment Fees] MONEY,\n"
                       "    [Fees By Hand] YESNO NOT NULL DEFAULT 0,\n"
                       "    [Postage Paid] MONEY,\n"
                       "    [Packing]      MONEY,\n"
                       "    [Item Cost]    MONEY,\n"
                       "    [Bought ID]    TEXT,\n"
                       "    [Currency]     TEXT,\n"
                       "    [Rate]         TEXT\n"
                       ");\n")
        + rowGoesWithItsAuction(QStringLiteral("sellingCosts"), QStringLiteral("selling"))
        + QStringLiteral("CREATE TABLE buyingCosts (\n"
                         "    [ID]           TEXT PRIMARY KEY,\n"
                         "    [Tax]          MONEY,\n"
                         "    [Payment Fees] MONEY,\n"
                         "    [Currency]     TEXT,\n"
                         "    [Rate]         TEXT,\n"
                         "    [Want Group]   INTEGER\n"
                         ");\n"
                         "CREATE INDEX buying_costs_want_group ON buyingCosts ([Want Group]);\n")
        + rowGoesWithItsAuction(QStringLiteral("buyingCosts"), QStringLiteral("buying"))
        + QStringLiteral("CREATE TABLE feeRules (\n"
                         "    [Auctioneer]      TEXT NOT NULL COLLATE NOCASE,\n"
                         "    [From Date]       DATETIME NOT NULL,\n"
                         "    [Percent]         MONEY NOT NULL DEFAULT 0,\n"
                         "    [With Shipping]   YESNO NOT NULL DEFAULT 0,\n"
                         "    [Fixed]           MONEY NOT NULL DEFAULT 0,\n"
                         "    [Payment Percent] MONEY NOT NULL DEFAULT 0,\n"
                         "    [Payment Fixed]   MONEY NOT NULL DEFAULT 0,\n"
                         "    [Cap]             MONEY,\n"
                         "    PRIMARY KEY ([Auctioneer], [From Date])\n"
                         ");\n"
                         "CREATE TABLE currencyRates (\n"
                         "    [Currency] TEXT PRIMARY KEY COLLATE NOCASE,\n"
                         "    [Rate]     TEXT NOT NULL,\n"
                         "    [Used]     DATETIME\n"
                         ");\n"
                         "ALTER TABLE userinfo ADD COLUMN [HomeCurrency] TEXT DEFAULT '';\n"
                         "ALTER TABLE userinfo ADD COLUMN [MonthlyBudget] MONEY;\n")
        + wantGroupsAndBudget());
}

// Version 7: the after-sale paperwork.
//
// sellingTracking holds a sale's tracking number, beside its [Ship
// Company]; carriers are the shipping companies the user tracks with, each
// with the address of its tracking page, {number} standing for the
// tracking number. A sale's carrier is the one named by its [Ship Company].
//
// invoices and invoiceItems keep each invoice as it was made and printed:
// the seller's and the buyer's names and addresses, the payment
// instructions and every item's price as they were then,
// so that printing it again gives the same paper whatever was edited or
// deleted since. AUTOINCREMENT keeps an invoice number from ever being
// given twice, even after the newest invoice was deleted. An item follows
// its auction's ID when that is renamed, so that the buyer's open balance
// still finds it; it stays when the auction is deleted (the invoice was
// sent).
//
// What an invoice carries beyond the user's name and address: the payment
// instructions and how the shipping of several items is combined.
void addPaperwork(Database &database)
{
    database.executeScript(
        QStringLiteral("CREATE TABLE sellingTracking (\n"
                       "    [ID]              TEXT PRIMARY KEY,\n"
                       "    [Tracking Number] TEXT\n"
                       ");\n")
        + rowGoesWithItsAuction(QStringLiteral("sellingTracking"), QStringLiteral("selling"))
        + QStringLiteral(
            "CREATE TABLE carriers (\n"
            "    [Carrier]      TEXT PRIMARY KEY COLLATE NOCASE,\n"
            "    [Tracking URL] TEXT NOT NULL\n"
            ");\n"
            "INSERT INTO carriers ([Carrier], [Tracking URL]) VALUES\n"
            "    ('USPS', 'https://tools.usps.com/go/TrackConfirmAction?tLabels={number}'),\n"
            "    ('UPS', 'https://www.ups.com/track?tracknum={number}'),\n"
            "    ('FedEx', 'https://www.fedex.com/fedextrack/?trknbr={number}'),\n"
            "    ('DHL', 'https://www.dhl.com/global-en/home/tracking/tracking-express.html?tracking-id={number}'),\n"
            "    ('Royal Mail', 'https://www.royalmail.com/track-your-item#/tracking-results/{number}'),\n"
            "    ('Canada Post', 'https://www.canadapost-postescanada.ca/track-reperage/en#/search?searchFor={number}'),\n"
            "    ('Deutsche Post', 'https://www.deutschepost.de/de/s/sendungsverfolgung.html?piececode={number}');\n"
            "CREATE TABLE invoices (\n"
            "    [Invoice Number] INTEGER PRIMARY KEY AUTOINCREMENT,\n"
            "    [Invoice Date]   DATETIME NOT NULL,\n"
            "    [Buyer Name]     TEXT,\n"
            "    [Buyer Email]    TEXT,\n"
            "    [Buyer Address]  LONGTEXT,\n"
            "    [Seller Name]    TEXT,\n"
            "    [Seller Address] LONGTEXT,\n"
            "    [Seller Email]   TEXT,\n"
            "    [Payment Instructions] LONGTEXT,\n"
            "    [Shipping Rule]  TEXT NOT NULL CONSTRAINT [Shipping Rule unknown]"
            " CHECK ([Shipping Rule] IN ('highest plus', 'sum', 'typed')),\n"
            "    [Shipping]       MONEY,\n"
            "    [Sent Date]      DATETIME\n"
            ");\n"
            "CREATE TABLE invoiceItems (\n"
            "    [Invoice Number] INTEGER NOT NULL REFERENCES invoices ([Invoice Number]) ON DELETE CASCADE,\n"
            "    [ID]             TEXT,\n"
            "    [Item]           TEXT,\n"
            "    [Quantity]       SMALLINT,\n"
            "    [Price]          MONEY,\n"
            "    [Shipping Cost]  MONEY\n"
            ");\n"
            "CREATE INDEX invoice_items_number ON invoiceItems ([Invoice Number]);\n"
            "CREATE INDEX invoice_items_id ON invoiceItems ([ID]);\n"
            "CREATE TRIGGER invoices_deleted AFTER DELETE ON invoices\n"
            "BEGIN DELETE FROM invoiceItems WHERE [Invoice Number] = old.[Invoice Number]; END;\n"
            "CREATE TRIGGER selling_invoiceItems_renamed AFTER UPDATE OF [ID] ON selling\n"
            "WHEN NOT EXISTS (SELECT 1 FROM selling WHERE [ID] = old.[ID])\n"
            "BEGIN UPDATE invoiceItems SET [ID] = new.[ID] WHERE [ID] = old.[ID]; END;\n"
            "ALTER TABLE userinfo ADD COLUMN [PaymentInstructions] LONGTEXT DEFAULT '';\n"
            "ALTER TABLE userinfo ADD COLUMN [ShippingRule] TEXT NOT NULL DEFAULT 'highest plus'"
            " CONSTRAINT [ShippingRule unknown] CHECK ([ShippingRule] IN ('highest plus', 'sum', 'typed'));\n"
            "ALTER TABLE userinfo ADD COLUMN [ShippingPerItem] MONEY DEFAULT 0;\n"));
}

QString fileName(const Database &database)
{
    return QDir::toNativeSeparators(database.path());
}

void checkSteps(const std::vector<SchemaStep> &steps)
{
    int expected = BaseVersion + 1;
    for (const SchemaStep &step : steps) {
        if (step.version != expected++)
            raise(ErrorCode::EngineGeneric,
                  QStringLiteral("The schema upgrade steps are out of order at version %1.").arg(step.version));
    }
}

void refuseUnknownVersion(Database &database, int version, int newest)
{
    if (version > newest)
        raise(ErrorCode::NotADatabase,
              QStringLiteral("The database '%1' was made by a newer version of Gavelry (schema version %2; this "
                             "version knows up to %3). Open it with that newer version; the file has not been "
                             "changed.")
                  .arg(fileName(database))
                  .arg(version)
                  .arg(newest));
    if (version < BaseVersion)
        raise(ErrorCode::NotADatabase,
              QStringLiteral("The database '%1' carries no Gavelry schema version, so it cannot be brought up to "
                             "date; the file has not been changed.")
                  .arg(fileName(database)));
}

void refuseWriteProtected(Database &database, int version, int newest)
{
    raise(ErrorCode::CannotOpenFile,
          QStringLiteral("The database '%1' has to be brought up to date for this version of Gavelry (schema "
                         "version %2 to %3), but it is write-protected. Make the file writable and start Gavelry "
                         "again; the file has not been changed.")
              .arg(fileName(database))
              .arg(version)
              .arg(newest));
}

void runStep(const std::shared_ptr<Database> &database, const SchemaStep &step)
{
    Transaction transaction(database);
    // Another start-up may have run this step since the version was read:
    // the write lock is held now, so the version read here is settled.
    if (database->userVersion() >= step.version)
        return;
    step.apply(*database);
    database->execute(QStringLiteral("PRAGMA user_version = %1").arg(step.version));
    transaction.commit();
}

} // namespace

const std::vector<SchemaStep> &steps()
{
    static const std::vector<SchemaStep> all{
        {2, addSmtpAccount},
        {3, addImageHostSecurity},
        {4, addReportIndexes},
        {5, addAlarmChannels},
        {6, addProfitAndBudget},
        {7, addPaperwork},
    };
    return all;
}

int newestVersion()
{
    return steps().empty() ? BaseVersion : steps().back().version;
}

void run(const std::shared_ptr<Database> &database)
{
    run(database, steps());
}

void run(const std::shared_ptr<Database> &database, const std::vector<SchemaStep> &steps)
{
    checkSteps(steps);
    const int newest = steps.empty() ? BaseVersion : steps.back().version;
    const int version = database->userVersion();
    refuseUnknownVersion(*database, version, newest);
    if (version == newest)
        return;
    if (database->isReadOnly())
        refuseWriteProtected(*database, version, newest);
    for (const SchemaStep &step : steps) {
        if (step.version <= version)
            continue;
        try {
            runStep(database, step);
        } catch (...) {
            // Columns read while the step ran are gone with its rollback.
            database->d_func()->columnsByTable.clear();
            throw;
        }
        database->d_func()->columnsByTable.clear();
    }
}

} // namespace gavelry::SchemaUpgrade
