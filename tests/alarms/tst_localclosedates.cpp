// The local close dates of auctions whose close was entered in a site's
// zone, worked out again when the computer's zone changes.

#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "alarms/LocalCloseDates.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

#include <QElapsedTimer>
#include <QTest>

using namespace gavelry;

namespace {

QString closeDate(Database &db, const QString &id)
{
    const auto rs = db.openRecordSet(QStringLiteral("SELECT [Close Date] FROM buying WHERE [ID] = :id"),
                                     RecordSetType::Snapshot, {{QStringLiteral("id"), Value(id)}});
    rs->moveFirst();
    return DateText::stored(rs->field(QStringLiteral("Close Date")).toWallClock());
}

QString storedLocalZone(Database &db)
{
    const auto rs = db.openRecordSet(QStringLiteral("SELECT [LocalZone] FROM userinfo"), RecordSetType::Snapshot);
    rs->moveFirst();
    return rs->field(QStringLiteral("LocalZone")).displayText();
}

void addAuction(Database &db, const QString &id, const QString &localClose)
{
    test::insertRow(db, QStringLiteral("buying"),
                    {{QStringLiteral("ID"), Value(id)}, {QStringLiteral("Close Date"), Value(localClose)}});
}

void zoneIt(Database &db, const QString &id, const QString &zone, const QString &siteClose)
{
    test::insertRow(db, QStringLiteral("buyingAlarms"),
                    {{QStringLiteral("ID"), Value(id)},
                     {QStringLiteral("Close Zone"), Value(zone)},
                     {QStringLiteral("Zone Close Date"), Value(siteClose)}});
}

// Every buying row written from now on, by rowid.
void recordWrites(Database &db)
{
    db.executeScript(QStringLiteral("CREATE TEMP TABLE written ([Row] INTEGER);\n"
                                    "CREATE TEMP TRIGGER buying_written AFTER UPDATE ON main.buying\n"
                                    "BEGIN INSERT INTO written VALUES (new.rowid); END;\n"));
}

QStringList writtenIds(Database &db)
{
    const auto rs = db.openRecordSet(
        QStringLiteral("SELECT b.[ID] FROM temp.written AS w JOIN buying AS b ON b.rowid = w.[Row] ORDER BY b.[ID]"),
        RecordSetType::Snapshot);
    QStringList ids;
    for (const auto &row : rs->getRows())
        ids.append(row[0].toText());
    return ids;
}

} // namespace

class TestLocalCloseDates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void zonedClosesFollowTheComputer();
    void onlyChangedRowsAreWritten();
    void unchangedZoneAsksNothingOfTheFile();
};

// The computer travels while the program runs: each zone change moves the
// zoned auctions' local close, never the unzoned one's.
void TestLocalCloseDates::zonedClosesFollowTheComputer()
{
    test::TestAppFolder folder;
    const auto db = folder.openAsApplication();
    addAuction(*db, QStringLiteral("LA"), QStringLiteral("2026-12-16 01:00:00"));
    zoneIt(*db, QStringLiteral("LA"), QStringLiteral("America/Los_Angeles"), QStringLiteral("2026-12-15 22:00:00"));
    // Entered in winter; by its close Berlin is still on CET, New York no longer on EST.
    addAuction(*db, QStringLiteral("Berlin"), QStringLiteral("2026-03-20 14:00:00"));
    zoneIt(*db, QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin"), QStringLiteral("2026-03-20 20:00:00"));
    addAuction(*db, QStringLiteral("Local"), QStringLiteral("2026-12-15 20:00:00"));

    struct Stop
    {
        const char *zone;
        const char *la;
        const char *berlin;
    };
    const Stop trip[] = {
        {"America/New_York", "2026-12-16 01:00:00", "2026-03-20 15:00:00"},
        {"Asia/Tokyo", "2026-12-16 15:00:00", "2026-03-21 04:00:00"},
        {"Asia/Kolkata", "2026-12-16 11:30:00", "2026-03-21 00:30:00"},
        {"Europe/London", "2026-12-16 06:00:00", "2026-03-20 19:00:00"},
        {"America/New_York", "2026-12-16 01:00:00", "2026-03-20 15:00:00"},
    };
    for (const Stop &stop : trip) {
        test::LocalTimeZone here(stop.zone);
        QVERIFY2(LocalCloseDates::refreshIfZoneChanged(*db), stop.zone);
        QCOMPARE(closeDate(*db, QStringLiteral("LA")), QString::fromLatin1(stop.la));
        QCOMPARE(closeDate(*db, QStringLiteral("Berlin")), QString::fromLatin1(stop.berlin));
        QCOMPARE(closeDate(*db, QStringLiteral("Local")), QStringLiteral("2026-12-15 20:00:00"));
        QCOMPARE(storedLocalZone(*db), QString::fromLatin1(stop.zone));
        // Staying there changes nothing more.
        QVERIFY(!LocalCloseDates::refreshIfZoneChanged(*db));
    }
}

// A large file with a few zoned auctions: only the zoned ones whose local
// date moves are written, and a second run writes nothing.
void TestLocalCloseDates::onlyChangedRowsAreWritten()
{
    test::TestAppFolder folder;
    const auto db = folder.openAsApplication();
    test::addBuyingRows(*db, 1000);
    // Last worked out in Berlin; the computer is now in New York (TZ of the tests).
    db->execute(QStringLiteral("UPDATE userinfo SET [LocalZone] = 'Europe/Berlin'"));
    zoneIt(*db, QStringLiteral("B0000010"), QStringLiteral("America/Los_Angeles"), QStringLiteral("2027-01-15 12:00:00"));
    zoneIt(*db, QStringLiteral("B0000500"), QStringLiteral("Asia/Kolkata"), QStringLiteral("2027-01-16 09:00:00"));
    zoneIt(*db, QStringLiteral("B0000999"), QStringLiteral("Australia/Lord_Howe"), QStringLiteral("2027-01-17 08:00:00"));
    // Already right for New York (addBuyingRows closes B0000020 at 20:20 local).
    zoneIt(*db, QStringLiteral("B0000020"), QStringLiteral("Europe/Berlin"), QStringLiteral("2027-01-16 02:20:00"));
    QCOMPARE(closeDate(*db, QStringLiteral("B0000020")), QStringLiteral("2027-01-15 20:20:00"));
    recordWrites(*db);

    QVERIFY(LocalCloseDates::refreshIfZoneChanged(*db));
    QCOMPARE(writtenIds(*db), (QStringList{"B0000010", "B0000500", "B0000999"}));
    QCOMPARE(closeDate(*db, QStringLiteral("B0000010")), QStringLiteral("2027-01-15 15:00:00"));
    QCOMPARE(closeDate(*db, QStringLiteral("B0000500")), QStringLiteral("2027-01-15 22:30:00"));
    QCOMPARE(closeDate(*db, QStringLiteral("B0000999")), QStringLiteral("2027-01-16 16:00:00"));
    QCOMPARE(closeDate(*db, QStringLiteral("B0000011")), QStringLiteral("2027-01-15 20:11:00"));
    QCOMPARE(storedLocalZone(*db), QStringLiteral("America/New_York"));

    QCOMPARE(LocalCloseDates::refresh(*db, QTimeZone("America/New_York")), 0);
    QCOMPARE(writtenIds(*db).size(), 3);
}

// While the zone stays, the check costs no query: with another program
// holding the file locked it answers at once, and fails no read.
void TestLocalCloseDates::unchangedZoneAsksNothingOfTheFile()
{
    test::TestAppFolder folder;
    const auto db = folder.openAsApplication();
    QVERIFY(LocalCloseDates::refreshIfZoneChanged(*db));
    db->setBusyTimeout(0);
    const auto other = folder.openSecondConnection();
    other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    QVERIFY(!LocalCloseDates::refreshIfZoneChanged(*db));
    other->execute(QStringLiteral("ROLLBACK"));
}

QTEST_MAIN(TestLocalCloseDates)
#include "tst_localclosedates.moc"
