// An auction's close as a moment: a wall time in the site's zone to UTC,
// and UTC to the computer's wall time. Every expected moment below was
// worked out by hand from the zones' 2026 rules:
//   America/New_York   EST -5, EDT -4 from Mar 8 02:00 to Nov 1 02:00
//   America/Los_Angeles PST -8, PDT -7, the same Sundays
//   Europe/Berlin      CET +1, CEST +2 from Mar 29 02:00 to Oct 25 03:00
//   Europe/London      GMT, BST +1 from Mar 29 to Oct 25
//   Asia/Kolkata       +5:30 all year;  Asia/Tokyo +9 all year
//   Australia/Adelaide ACDT +10:30 until Apr 5 03:00, ACST +9:30, ACDT again
//                      from Oct 4 02:00 (clocks to 03:00)
//   Australia/Lord_Howe +11 until Apr 5 02:00 (back to 01:30), +10:30, +11
//                      again from Oct 4 02:00 (clocks to 02:30)

#include "support/TestData.h"

#include "alarms/CloseMoment.h"

#include <QTest>

using namespace gavelry;

namespace {

QDateTime wall(const QString &text)
{
    // The local zone of the test may skip this wall time; only its parts count.
    return QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime::fromString(text.mid(11), u"HH:mm"));
}

QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

} // namespace

class TestCloseMoment : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void moments_data();
    void moments();
    void computerZoneFollowsTZ();
    void nothingWithoutAZoneOrATime_data();
    void nothingWithoutAZoneOrATime();
};

void TestCloseMoment::moments_data()
{
    QTest::addColumn<QString>("siteZone");
    QTest::addColumn<QString>("siteWall");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("localZone");
    QTest::addColumn<QString>("localWall");

    // The site's (or an unzoned auction's local) spring-forward gap: the
    // time is taken after the change, as far into the new hour.
    QTest::newRow("New York gap 02:30 is 03:30 EDT")
        << "America/New_York" << "2026-03-08 02:30" << "2026-03-08T07:30:00Z" << "America/New_York" << "2026-03-08 03:30";
    QTest::newRow("New York gap starts at 02:00")
        << "America/New_York" << "2026-03-08 02:00" << "2026-03-08T07:00:00Z" << "America/New_York" << "2026-03-08 03:00";
    QTest::newRow("New York last minute before the gap")
        << "America/New_York" << "2026-03-08 01:59" << "2026-03-08T06:59:00Z" << "America/New_York" << "2026-03-08 01:59";
    QTest::newRow("Berlin gap 02:30 is 03:30 CEST")
        << "Europe/Berlin" << "2026-03-29 02:30" << "2026-03-29T01:30:00Z" << "Europe/Berlin" << "2026-03-29 03:30";
    QTest::newRow("Lord Howe half-hour gap 02:15 is 02:45")
        << "Australia/Lord_Howe" << "2026-10-04 02:15" << "2026-10-03T15:45:00Z" << "Australia/Lord_Howe" << "2026-10-04 02:45";
    QTest::newRow("Adelaide gap 02:30 is 03:30 ACDT")
        << "Australia/Adelaide" << "2026-10-04 02:30" << "2026-10-03T17:00:00Z" << "Australia/Adelaide" << "2026-10-04 03:30";

    // The repeated hour when the clocks go back: its first occurrence.
    QTest::newRow("New York fold 01:30 is EDT")
        << "America/New_York" << "2026-11-01 01:30" << "2026-11-01T05:30:00Z" << "America/New_York" << "2026-11-01 01:30";
    QTest::newRow("New York 02:00 after the fold is EST")
        << "America/New_York" << "2026-11-01 02:00" << "2026-11-01T07:00:00Z" << "America/New_York" << "2026-11-01 02:00";
    QTest::newRow("Berlin fold 02:30 is CEST")
        << "Europe/Berlin" << "2026-10-25 02:30" << "2026-10-25T00:30:00Z" << "Europe/Berlin" << "2026-10-25 02:30";
    QTest::newRow("Berlin fold starts at 02:00")
        << "Europe/Berlin" << "2026-10-25 02:00" << "2026-10-25T00:00:00Z" << "America/New_York" << "2026-10-24 20:00";
    QTest::newRow("Berlin 03:00 after the fold is CET")
        << "Europe/Berlin" << "2026-10-25 03:00" << "2026-10-25T02:00:00Z" << "Europe/Berlin" << "2026-10-25 03:00";
    QTest::newRow("Lord Howe half-hour fold 01:45 is +11")
        << "Australia/Lord_Howe" << "2026-04-05 01:45" << "2026-04-04T14:45:00Z" << "Australia/Lord_Howe" << "2026-04-05 01:45";
    QTest::newRow("Adelaide fold 02:30 is ACDT")
        << "Australia/Adelaide" << "2026-04-05 02:30" << "2026-04-04T16:00:00Z" << "Australia/Adelaide" << "2026-04-05 02:30";

    // The two zones change on different Sundays: entered in winter, the
    // close falls after one zone's change and before the other's. The hours
    // between them are not the winter's.
    QTest::newRow("Berlin still CET while New York is on EDT")
        << "Europe/Berlin" << "2026-03-20 20:00" << "2026-03-20T19:00:00Z" << "America/New_York" << "2026-03-20 15:00";
    QTest::newRow("Los Angeles after the change, seen from New York")
        << "America/Los_Angeles" << "2026-03-20 22:00" << "2026-03-21T05:00:00Z" << "America/New_York" << "2026-03-21 01:00";
    QTest::newRow("Los Angeles close right at New York's change")
        << "America/Los_Angeles" << "2026-03-07 23:00" << "2026-03-08T07:00:00Z" << "America/New_York" << "2026-03-08 03:00";
    // The local wall time falls in the computer's repeated hour, once in
    // each of its occurrences.
    QTest::newRow("Los Angeles into New York's first 01:30")
        << "America/Los_Angeles" << "2026-10-31 22:30" << "2026-11-01T05:30:00Z" << "America/New_York" << "2026-11-01 01:30";
    QTest::newRow("Los Angeles into New York's second 01:30")
        << "America/Los_Angeles" << "2026-10-31 23:30" << "2026-11-01T06:30:00Z" << "America/New_York" << "2026-11-01 01:30";

    // Half-hour offsets.
    QTest::newRow("Kolkata to New York")
        << "Asia/Kolkata" << "2026-12-15 22:00" << "2026-12-15T16:30:00Z" << "America/New_York" << "2026-12-15 11:30";
    QTest::newRow("Kolkata to Adelaide in its summer")
        << "Asia/Kolkata" << "2026-12-15 22:00" << "2026-12-15T16:30:00Z" << "Australia/Adelaide" << "2026-12-16 03:00";

    // The computer travels: one close, the same moment, other local times.
    QTest::newRow("Los Angeles close, computer in New York")
        << "America/Los_Angeles" << "2026-12-15 22:00" << "2026-12-16T06:00:00Z" << "America/New_York" << "2026-12-16 01:00";
    QTest::newRow("Los Angeles close, computer in London")
        << "America/Los_Angeles" << "2026-12-15 22:00" << "2026-12-16T06:00:00Z" << "Europe/London" << "2026-12-16 06:00";
    QTest::newRow("Los Angeles close, computer in Tokyo")
        << "America/Los_Angeles" << "2026-12-15 22:00" << "2026-12-16T06:00:00Z" << "Asia/Tokyo" << "2026-12-16 15:00";
}

void TestCloseMoment::moments()
{
    QFETCH(QString, siteZone);
    QFETCH(QString, siteWall);
    QFETCH(QString, moment);
    QFETCH(QString, localZone);
    QFETCH(QString, localWall);

    const QDateTime closes = CloseMoment::instant(wall(siteWall), CloseMoment::zone(siteZone));
    QCOMPARE(closes.toString(Qt::ISODate), utc(moment).toString(Qt::ISODate));
    QCOMPARE(closes.timeSpec(), Qt::UTC);

    const QDateTime local = CloseMoment::wallTime(closes, CloseMoment::zone(localZone));
    QCOMPARE(local.date(), wall(localWall).date());
    QCOMPARE(local.time(), wall(localWall).time());
}

// An empty zone is the computer's, read when asked: a zone changed while
// the program runs counts at once.
void TestCloseMoment::computerZoneFollowsTZ()
{
    {
        test::LocalTimeZone berlin("Europe/Berlin");
        QCOMPARE(CloseMoment::zone({}).id(), QByteArray("Europe/Berlin"));
        QCOMPARE(CloseMoment::instant(wall("2026-03-29 02:30"), CloseMoment::zone({})), utc("2026-03-29T01:30:00Z"));
    }
    {
        test::LocalTimeZone kolkata("Asia/Kolkata");
        QCOMPARE(CloseMoment::zone({}).id(), QByteArray("Asia/Kolkata"));
        QCOMPARE(CloseMoment::instant(wall("2026-03-29 02:30"), CloseMoment::zone({})), utc("2026-03-28T21:00:00Z"));
    }
}

void TestCloseMoment::nothingWithoutAZoneOrATime_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("wall");
    QTest::newRow("unknown zone") << "Mars/Olympus_Mons" << wall("2026-12-15 22:00");
    QTest::newRow("no date") << "Europe/Berlin" << QDateTime();
}

void TestCloseMoment::nothingWithoutAZoneOrATime()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, wall);
    QVERIFY(!CloseMoment::instant(wall, CloseMoment::zone(zone)).isValid());
}

QTEST_GUILESS_MAIN(TestCloseMoment)
#include "tst_closemoment.moc"
