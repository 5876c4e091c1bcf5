// The armed auctions as a calendar file: read back as a calendar program
// reads it (tests/support/read_calendar.py, python3-icalendar), with each
// event placed by the file's own time zone definitions; File -> Export
// Calendar...; and the file kept in the calendar folder.
//
// The tests run in TZ=America/New_York, with the program's clock fixed at
// noon of 12/16/2026.

#include "support/ErrorCodeOf.h"
#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"

#include "alarms/CalendarExport.h"
#include "alarms/CalendarFeed.h"
#include "alarms/ICalendarWriter.h"
#include "core/db/Database.h"
#include "core/platform/Clock.h"
#include "core/platform/FileWriter.h"
#include "core/platform/HoldStill.h"
#include "main/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace gavelry;
using test::MainWindowFixture;

// Tests that armed buying rows come out as an iCalendar file, written directly by CalendarExport,
// by the Export Calendar menu command, or by CalendarFeed into the calendar folder. Each test
// builds a fresh MainWindowFixture, seeds rows with arm(), and exports. It then checks either the
// JSON that readCalendar gets from the Python reader, indexed by UID through eventsOf, or the raw
// bytes of the file. initTestCase exports the zoned auctions once and keeps the parsed result in
// m_zoned, which eventsAtTheirClose and zoneWithoutDaylightSavingHasOneStandardPart read, so those
// two rely on it having run first. The kept-file tests plant a marker in the file, so finding it
// unchanged shows the file was not rewritten. The metatype declaration lets Value serve as a QTest
// data column.
Q_DECLARE_METATYPE(gavelry::Value)

namespace {

// Every fixture and export uses this instant. In December New York is UTC-5, so it is 17:00 UTC; a
// close at 12:01 local is 17:01 UTC, as firstClose expects.
const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0));

// One buying row and, when it has a zone or further warnings, its
// buyingAlarms row. Dates as the database keeps them.
struct Armed
{
    // Written as [ID] to both tables; the same ID may be armed on two rows.
    QString id;
    QString close; // [Close Date], local
    // Empty leaves [Close Zone] NULL, and the close is then read in the computer's zone.
    QString zone;
    // The close as the site shows it in zone; it must name the same instant as close.
    QString zoneClose;
    // Minutes before the close; a Value, so a row can be given a NULL for no warning.
    Value alarm = 15;
    // NULL means no second (or third) warning; a non-NULL value here or in alarm3 forces a
    // buyingAlarms row.
    Value alarm2 = Value::null();
    Value alarm3 = Value::null();
    // Gives every event the summary "Auction ends: Tin robot" unless a test sets another item.
    QString item = QStringLiteral("Tin robot");
    QString url;
    QString auctioneer;
    // Stored as 1 or 0 in [Alarm Enabled]; rows stored with 0 are left out of the export.
    bool enabled = true;
};

// Empty text is stored as NULL, so an unset field reaches the database as missing rather than as
// ''.
Value textOrNull(const QString &text)
{
    return text.isEmpty() ? Value::null() : Value(text);
}

void arm(Database &db, const Armed &a)
{
    db.execute(QStringLiteral("INSERT INTO buying ([ID], [Item], [HyperLink], [Auctioneer], [Close Date], [Alarm], "
                              "[Alarm Enabled]) VALUES (:id, :item, :url, :site, :close, :alarm, :enabled)"),
               {{QStringLiteral("id"), Value(a.id)},
                {QStringLiteral("item"), Value(a.item)},
                {QStringLiteral("url"), textOrNull(a.url)},
                {QStringLiteral("site"), textOrNull(a.auctioneer)},
                {QStringLiteral("close"), textOrNull(a.close)},
                {QStringLiteral("alarm"), a.alarm},
                {QStringLiteral("enabled"), Value(a.enabled ? 1 : 0)}});
    // With no zone and no second or third warning, the buying row stands alone, so plain cases
    // export a row that has no buyingAlarms row.
    if (a.zone.isEmpty() && a.alarm2.isNull() && a.alarm3.isNull())
        return;
    db.execute(QStringLiteral("INSERT INTO buyingAlarms ([ID], [Close Zone], [Zone Close Date], [Alarm2], [Alarm3]) "
                              "VALUES (:id, :zone, :zoneClose, :alarm2, :alarm3)"),
               {{QStringLiteral("id"), Value(a.id)},
                {QStringLiteral("zone"), textOrNull(a.zone)},
                {QStringLiteral("zoneClose"), textOrNull(a.zoneClose)},
                {QStringLiteral("alarm2"), a.alarm2},
                {QStringLiteral("alarm3"), a.alarm3}});
}

// The same now goes both to CalendarExport, which uses it to decide which auctions are still open,
// and to document(); returning the path lets a call chain straight into readCalendar.
QString exportTo(Database &db, const QString &path, const QDateTime &now = Now)
{
    writeWholeFile(path, CalendarExport(db, now).document(now));
    return path;
}

// What read_calendar.py found in the file; `error` says why not.
QJsonObject readCalendar(const QString &path, QString *error)
{
    // The script is found under GAVELRY_SOURCE_DIR and given the file path as its only argument.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/tests/support/read_calendar.py"), path});
    // A timeout of 30 s, a crash or a non-zero exit all end up here, with the reader's stderr as
    // the reason and an empty object as the result.
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        *error = QStringLiteral("the reader failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    // Output that is not JSON gives the parser's message and an empty object.
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return {};
    }
    // Cleared on success, so callers test isEmpty() and may reuse one string for several reads.
    error->clear();
    return document.object();
}

// The events by UID.
QHash<QString, QJsonObject> eventsOf(const QJsonObject &calendar)
{
    // A later event with an already seen UID replaces the earlier one, so a check for duplicate
    // UIDs has to walk the array instead.
    QHash<QString, QJsonObject> events;
    for (const QJsonValue &event : calendar.value(QStringLiteral("events")).toArray())
        events.insert(event[QStringLiteral("uid")].toString(), event.toObject());
    return events;
}

QString iso(const QString &text)
{
    // Brings both sides to UTC so that differently written offsets compare equal:
    // "2027-03-13T12:00:00-05:00" becomes "2027-03-13T17:00:00Z".
    return QDateTime::fromString(text, Qt::ISODate).toUTC().toString(Qt::ISODate);
}

QList<int> reminderMinutes(const QJsonObject &event)
{
    // The minutes_before of each reminder, in the order the reader listed them.
    QList<int> minutes;
    for (const QJsonValue &alarm : event[QStringLiteral("alarms")].toArray())
        minutes.append(alarm[QStringLiteral("minutes_before")].toInt());
    return minutes;
}

// Auctions in several zones, each close worked out by hand in UTC, around
// the clock changes of 2027.
struct ZonedCase
{
    const char *name;
    const char *id;
    const char *zone;      // empty: the computer's
    const char *zoneClose; // as the site shows it
    const char *close;     // [Close Date], New York time
    // The expected instant in UTC, against which the event's start is compared.
    const char *utc;
};
// For example, "Berlin, summer time": 20:00 CEST (UTC+2) on 29 March, after Europe's change on the
// 28th, is 18:00Z, and 14:00 EDT in New York. Lord Howe moves by half an hour, from +11 in summer
// to +10:30.
const ZonedCase ZonedCases[] = {
    {"New York, before its clocks go forward", "ny-1", "America/New_York", "2027-03-13 12:00:00",
     "2027-03-13 12:00:00", "2027-03-13T17:00:00Z"},
    {"New York, after its clocks went forward", "ny-2", "America/New_York", "2027-03-15 12:00:00",
     "2027-03-15 12:00:00", "2027-03-15T16:00:00Z"},
    {"Berlin, winter time", "be-1", "Europe/Berlin", "2027-03-27 20:00:00", "2027-03-27 15:00:00",
     "2027-03-27T19:00:00Z"},
    {"Berlin, summer time", "be-2", "Europe/Berlin", "2027-03-29 20:00:00", "2027-03-29 14:00:00",
     "2027-03-29T18:00:00Z"},
    {"Berlin, winter time again", "be-3", "Europe/Berlin", "2027-11-01 09:00:00", "2027-11-01 04:00:00",
     "2027-11-01T08:00:00Z"},
    {"Kolkata", "in-1", "Asia/Kolkata", "2027-06-01 18:30:00", "2027-06-01 09:00:00", "2027-06-01T13:00:00Z"},
    {"Lord Howe, summer time", "lh-1", "Australia/Lord_Howe", "2027-01-10 12:00:00", "2027-01-09 20:00:00",
     "2027-01-10T01:00:00Z"},
    {"Lord Howe, half an hour back", "lh-2", "Australia/Lord_Howe", "2027-06-10 12:00:00", "2027-06-09 21:30:00",
     "2027-06-10T01:30:00Z"},
    {"local, winter time", "lo-1", "", "", "2027-01-20 09:00:00", "2027-01-20T14:00:00Z"},
    {"local, summer time", "lo-2", "", "", "2027-07-04 09:00:00", "2027-07-04T13:00:00Z"},
};

// An auction's UID as the file holds it.
QByteArray uidOf(const char *id)
{
    // UIDs were checked to be printable ASCII, so the Latin-1 bytes can be searched for in the raw
    // file.
    return CalendarExport::uid(QString::fromUtf8(id)).toLatin1();
}

// For a check that the kept file was (not) written: whatever the feed
// writes replaces this.
const QByteArray Planted = "planted by the test";

// A missing or unreadable file gives empty bytes, so later contains() checks fail rather than stop
// the test.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void plant(const QString &path)
{
    // Truncates first, so afterwards the file holds the marker alone; a file that cannot be opened
    // is left as it was.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Planted);
}

} // namespace

// QtTest runs the private slots in their declared order, with initTestCase before all the rest.
class CalendarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void eventsAtTheirClose_data();
    void eventsAtTheirClose();
    void zoneWithoutDaylightSavingHasOneStandardPart();
    void remindersPerWarning_data();
    void remindersPerWarning();
    void uidsStableAndDistinct();
    void awkwardTextReadsBackExactly();
    void folding_data();
    void folding();
    void textEscaping_data();
    void textEscaping();
    void onlyArmedAuctionsStillOpen();
    void menuCommandWritesChosenFile_data();
    void menuCommandWritesChosenFile();
    void keptFileFollowsChanges_data();
    void keptFileFollowsChanges();
    void keptFileFailureReportedOnce();
    void keptFileLeftAloneWhileHeldStill();
    void keptFileFollowsTheBuyingViewAtOnce();

private:
    // The zoned auctions' file as read, made once.
    QJsonObject m_zoned;
};

void CalendarTest::initTestCase()
{
    // The fixture is local, so only the parsed calendar in m_zoned outlives this slot.
    MainWindowFixture app(Now);
    // Each case gets only the default single warning of 15 minutes; the local cases have an empty
    // zone and so no buyingAlarms row.
    for (const ZonedCase &c : ZonedCases)
        arm(*app.db, {QString::fromLatin1(c.id), QString::fromLatin1(c.close), QString::fromLatin1(c.zone),
                      QString::fromLatin1(c.zoneClose)});
    QString error;
    m_zoned = readCalendar(exportTo(*app.db, app.folder.file(QStringLiteral("zoned.ics"))), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The reader lists what it objected to under "problems"; an empty list means the file parsed
    // cleanly.
    QCOMPARE(m_zoned[QStringLiteral("problems")].toArray(), QJsonArray());
    QCOMPARE(m_zoned[QStringLiteral("version")].toString(), QStringLiteral("2.0"));
    QVERIFY(!m_zoned[QStringLiteral("prodid")].toString().isEmpty());
}

void CalendarTest::eventsAtTheirClose_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("utc");
    // A case without a zone should carry the computer's zone, which for these tests is New York.
    for (const ZonedCase &c : ZonedCases)
        QTest::newRow(c.name) << QString::fromLatin1(c.id)
                              << (*c.zone ? QString::fromLatin1(c.zone) : QStringLiteral("America/New_York"))
                              << QString::fromLatin1(c.utc);
}

// Each event starts at the exact close, read through the file's own
// VTIMEZONE, in the site's zone (the computer's without one), and lasts a
// minute.
void CalendarTest::eventsAtTheirClose()
{
    QFETCH(QString, id);
    QFETCH(QString, zone);
    QFETCH(QString, utc);
    // value() gives an empty object when the UID is missing, which the next check turns into a
    // readable failure.
    const QJsonObject event = eventsOf(m_zoned).value(CalendarExport::uid(id));
    QVERIFY2(!event.isEmpty(), qPrintable(QStringLiteral("no event ") + CalendarExport::uid(id)));
    QCOMPARE(event[QStringLiteral("tzid")].toString(), zone);
    QCOMPARE(iso(event[QStringLiteral("start")].toString()), iso(utc));
    // The expected end is the start plus 60 seconds, also compared in UTC.
    QCOMPARE(iso(event[QStringLiteral("end")].toString()),
             QDateTime::fromString(utc, Qt::ISODate).addSecs(60).toUTC().toString(Qt::ISODate));
    QCOMPARE(event[QStringLiteral("summary")].toString(), QStringLiteral("Auction ends: Tin robot"));
}

void CalendarTest::zoneWithoutDaylightSavingHasOneStandardPart()
{
    // Maps each VTIMEZONE's TZID to the kinds of its parts, in file order.
    QHash<QString, QStringList> kinds;
    for (const QJsonValue &zone : m_zoned[QStringLiteral("timezones")].toArray()) {
        for (const QJsonValue &part : zone[QStringLiteral("parts")].toArray())
            kinds[zone[QStringLiteral("tzid")].toString()].append(part[QStringLiteral("kind")].toString());
    }
    // Kolkata has no clock change, so it has exactly one part, and that part is STANDARD.
    QCOMPARE(kinds.value(QStringLiteral("Asia/Kolkata")), QStringList{QStringLiteral("STANDARD")});
    for (const char *zone : {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe"}) {
        QVERIFY2(kinds.value(QString::fromLatin1(zone)).contains(QStringLiteral("DAYLIGHT")), zone);
        QVERIFY2(kinds.value(QString::fromLatin1(zone)).contains(QStringLiteral("STANDARD")), zone);
    }
    // New York, Berlin, Kolkata and Lord Howe; the local cases share New York's zone, so there is
    // no fifth.
    QCOMPARE(kinds.size(), 4); // one VTIMEZONE per zone used
}

void CalendarTest::remindersPerWarning_data()
{
    QTest::addColumn<Value>("alarm");
    QTest::addColumn<Value>("alarm2");
    QTest::addColumn<Value>("alarm3");
    QTest::addColumn<QList<int>>("minutes");
    const Value none = Value::null();
    QTest::newRow("one warning") << Value(15) << none << none << QList<int>{15};
    QTest::newRow("three warnings") << Value(15) << Value(60) << Value(1440) << QList<int>{15, 60, 1440};
    QTest::newRow("the second and third only") << none << Value(5) << Value(30) << QList<int>{5, 30};
    // A repeated minute count gives a single reminder: 15, 15, 2 reads back as 15, 2, with order
    // kept.
    QTest::newRow("the same minutes twice") << Value(15) << Value(15) << Value(2) << QList<int>{15, 2};
    // Zero minutes is a reminder at the close itself, not the absence of one.
    QTest::newRow("at the close") << Value(0) << none << none << QList<int>{0};
    // No warning at all leaves the event with no reminders.
    QTest::newRow("no warning") << none << none << none << QList<int>{};
}

void CalendarTest::remindersPerWarning()
{
    QFETCH(Value, alarm);
    QFETCH(Value, alarm2);
    QFETCH(Value, alarm3);
    QFETCH(QList<int>, minutes);
    MainWindowFixture app(Now);
    // Only the ID and the close are given; every other field keeps its default.
    Armed auction{QStringLiteral("r-1"), QStringLiteral("2027-01-05 20:00:00")};
    auction.alarm = alarm;
    auction.alarm2 = alarm2;
    auction.alarm3 = alarm3;
    arm(*app.db, auction);
    QString error;
    const QJsonObject calendar = readCalendar(exportTo(*app.db, app.folder.file(QStringLiteral("r.ics"))), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject event = eventsOf(calendar).value(CalendarExport::uid(auction.id));
    QVERIFY(!event.isEmpty());
    QCOMPARE(reminderMinutes(event), minutes);
    for (const QJsonValue &reminder : event[QStringLiteral("alarms")].toArray())
        QCOMPARE(reminder[QStringLiteral("action")].toString(), QStringLiteral("DISPLAY"));
    // One description per reminder, each naming the item and its ID.
    const QJsonArray texts = event[QStringLiteral("alarm_descriptions")].toArray();
    QCOMPARE(texts.size(), minutes.size());
    for (const QJsonValue &text : texts)
        QVERIFY2(text.toString().startsWith(QStringLiteral("Tin robot (r-1) closes in ")), qPrintable(text.toString()));
}

// Any ID gives a UID of its own that stays the same from one export to the
// next, so that a calendar importing the file again updates its events.
void CalendarTest::uidsStableAndDistinct()
{
    MainWindowFixture app(Now);
    // The IDs hold the characters a UID must not carry raw (comma, semicolon, backslash), pairs
    // that differ only in case (ab and AB), non-ASCII text, and two long IDs that differ only in
    // their last character.
    const QStringList ids{QStringLiteral("1234567890"),
                          QStringLiteral("a,b"),
                          QStringLiteral("a;b"),
                          QStringLiteral("a\\,b"),
                          QStringLiteral("ab"),
                          QStringLiteral("AB"),
                          QStringLiteral("Zürich-Ære-東京"),
                          QStringLiteral("x@y:z \"q\""),
                          QString(300, u'é'),
                          QString(300, u'é') + u'!'};
    for (const QString &id : ids)
        arm(*app.db, {id, QStringLiteral("2027-02-01 10:00:00")});
    // The same ID on a second armed row still gets an event of its own.
    arm(*app.db, {QStringLiteral("a,b"), QStringLiteral("2027-02-02 10:00:00")});

    QString error;
    const QJsonObject first = readCalendar(exportTo(*app.db, app.folder.file(QStringLiteral("1.ics"))), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An hour later, so only DTSTAMP should differ between the two files.
    const QJsonObject second = readCalendar(
        exportTo(*app.db, app.folder.file(QStringLiteral("2.ics")), Now.addSecs(3600)), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(first[QStringLiteral("problems")].toArray(), QJsonArray());

    QStringList uids;
    QSet<QString> folded;
    for (const QJsonValue &event : first[QStringLiteral("events")].toArray()) {
        const QString uid = event[QStringLiteral("uid")].toString();
        uids.append(uid);
        folded.insert(uid.toLower());
        QVERIFY2(uid.endsWith(QStringLiteral("@gavelry")), qPrintable(uid));
        // Each character must be printable ASCII (0x21 to 0x7E) other than comma, semicolon and
        // backslash.
        for (QChar c : uid)
            QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7F && c != u',' && c != u';' && c != u'\\',
                     qPrintable(uid));
    }
    QCOMPARE(uids.size(), ids.size() + 1);
    QCOMPARE(folded.size(), uids.size()); // distinct even where case is ignored
    QStringList again;
    for (const QJsonValue &event : second[QStringLiteral("events")].toArray())
        again.append(event[QStringLiteral("uid")].toString());
    // Same UIDs in the same order from a second export.
    QCOMPARE(again, uids);
    // DTSTAMP follows the now handed to the export; the two differ by 3600 s.
    QVERIFY(first[QStringLiteral("events")][0][QStringLiteral("dtstamp")]
            != second[QStringLiteral("events")][0][QStringLiteral("dtstamp")]);
}

// Text with every character TEXT escapes, and lines long enough to fold
// between multi-byte characters, reads back as it was written.
void CalendarTest::awkwardTextReadsBackExactly()
{
    MainWindowFixture app(Now);
    // The ID carries semicolon, comma, backslash, 60 three-byte characters and four-byte emoji, so
    // it reaches both the UID and the text fields.
    Armed auction{QStringLiteral("Größe; Maß, Öl\\Ölé — ") + QString(60, QChar(0x6771)) + QStringLiteral("🎺🎺🎺"),
                  QStringLiteral("2027-01-05 20:00:00")};
    // [Item] holds 50 characters: here 50, of up to four bytes each.
    auction.item = QStringLiteral("A;b,c\\d\\ne\nf — 𝄞𝄞𝄞 Ωμέγα ");
    // toUcs4() counts code points, so each 𝄞, two QChars, counts once, and the padding brings the
    // item to exactly 50.
    auction.item += QString(50 - auction.item.toUcs4().size(), QChar(0x00E9));
    // Comma, quotes, semicolon and backslash in the site name, which goes into the description.
    auction.auctioneer = QStringLiteral("Händler, \"Nord\"; Zweig\\2");
    auction.url = QStringLiteral("https://auctions.example/item?id=42&lang=de");
    arm(*app.db, auction);

    const QString path = exportTo(*app.db, app.folder.file(QStringLiteral("awkward.ics")));
    QString error;
    const QJsonObject calendar = readCalendar(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(calendar[QStringLiteral("problems")].toArray(), QJsonArray());
    // CRLF followed by a space is how a folded line continues.
    QVERIFY(contentOf(path).contains("\r\n ")); // some lines were folded
    const QJsonObject event = eventsOf(calendar).value(CalendarExport::uid(auction.id));
    QVERIFY(!event.isEmpty());
    QCOMPARE(event[QStringLiteral("summary")].toString(), QStringLiteral("Auction ends: ") + auction.item);
    QCOMPARE(event[QStringLiteral("url")].toString(), auction.url);
    // Splitting on real newlines; in the item, "\\n" is a literal backslash and n, while "\n" is
    // the one real break.
    const QStringList description = event[QStringLiteral("description")].toString().split(u'\n');
    // The item's own line break makes two lines of its one.
    QCOMPARE(description.mid(0, 2).join(u'\n'), auction.item + QStringLiteral(" (") + auction.id + u')');
    // The third line names the site.
    QCOMPARE(description.value(2), QStringLiteral("Site: ") + auction.auctioneer);
    // The URL ends the description.
    QCOMPARE(description.last(), auction.url);
    // The first reminder's text, which uses the default warning of 15 minutes.
    const QString reminder = event[QStringLiteral("alarm_descriptions")][0].toString();
    QVERIFY2(reminder.startsWith(auction.item + QStringLiteral(" (") + auction.id + QStringLiteral(") closes in 15")),
             qPrintable(reminder));
}

void CalendarTest::folding_data()
{
    QTest::addColumn<QString>("line");
    // Exactly 75 octets is the most one line may hold.
    QTest::newRow("75 octets: one line") << QString(75, u'a');
    QTest::newRow("76 octets: folded") << QString(76, u'a');
    // The first é takes octets 75 and 76, so the cut must fall before it, leaving a 74-octet first
    // line.
    QTest::newRow("a two-byte character across the 75th octet") << QString(74, u'a') + QString(10, QChar(0xE9));
    // After two ASCII octets, the 25th character takes octets 75 to 77 and so straddles the limit.
    QTest::newRow("three-byte characters") << QStringLiteral("X:") + QString(100, QChar(0x6771));
    // The leading X shifts each four-byte character by one; the 19th takes octets 74 to 77.
    QTest::newRow("four-byte characters, shifted by one") << QStringLiteral("X") + QString::fromUtf8("🎺").repeated(70);
    QTest::newRow("several continuation lines") << QString(400, u'z');
}

// A content line is cut into lines of at most 75 octets, each one whole
// UTF-8, which join back into the line.
void CalendarTest::folding()
{
    QFETCH(QString, line);
    const QByteArray folded = ICalendarWriter::fold(line.toUtf8());
    QVERIFY(folded.endsWith("\r\n"));
    // After the final CRLF is dropped, splitting on LF leaves a CR on every line but the last.
    const QList<QByteArray> lines = folded.chopped(2).split('\n');
    QByteArray joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray physical = lines.at(i);
        if (i + 1 < lines.size()) {
            QVERIFY(physical.endsWith('\r'));
            physical.chop(1);
        }
        // The limit includes a continuation line's leading space.
        QVERIFY2(physical.size() <= 75, physical.constData());
        // A UTF-8 sequence cut in two would decode to replacement characters, and the round trip
        // would then not match.
        QVERIFY2(QString::fromUtf8(physical).toUtf8() == physical, physical.constData());
        if (i > 0) {
            // Each continuation line starts with one space, which is dropped before joining.
            QVERIFY(physical.startsWith(' '));
            physical.remove(0, 1);
        }
        joined += physical;
    }
    QCOMPARE(QString::fromUtf8(joined), line);
    // A line is folded exactly when it is over 75 octets long.
    QCOMPARE(lines.size() > 1, line.toUtf8().size() > 75);
}

void CalendarTest::textEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    // Backslash, semicolon, comma and newline each get a backslash; the newline becomes \n.
    QTest::newRow("the escaped characters") << QStringLiteral("a\\b;c,d\ne") << QStringLiteral("a\\\\b\\;c\\,d\\ne");
    // CRLF and a lone CR each become a single \n.
    QTest::newRow("a Windows line end is one break") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\\nb\\nc");
    // Control characters are dropped and tab is kept.
    QTest::newRow("control characters left out, tab kept")
        << QStringLiteral("a\x01\x1f\x7f\tb") << QStringLiteral("a\tb");
    // Colon and double quotes need no escaping in TEXT.
    QTest::newRow("colon and quotes as they are") << QStringLiteral("a:\"b\"") << QStringLiteral("a:\"b\"");
}

void CalendarTest::textEscaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(ICalendarWriter::escapeText(text), escaped);
}

// Closed auctions and those without their alarm on are left out.
void CalendarTest::onlyArmedAuctionsStillOpen()
{
    MainWindowFixture app(Now);
    arm(*app.db, {QStringLiteral("open"), QStringLiteral("2026-12-16 12:01:00")});
    arm(*app.db, {QStringLiteral("closed"), QStringLiteral("2026-12-16 11:59:00")});
    // A close equal to now counts as closed.
    arm(*app.db, {QStringLiteral("closing now"), QStringLiteral("2026-12-16 12:00:00")});
    Armed off{QStringLiteral("alarm off"), QStringLiteral("2027-01-01 12:00:00")};
    off.enabled = false;
    arm(*app.db, off);
    // A row with no close date gives no event.
    arm(*app.db, {QStringLiteral("no close date"), QString()});
    // Closed by the site's clock, though not yet by its local close date.
    arm(*app.db, {QStringLiteral("closed there"), QStringLiteral("2026-12-16 12:30:00"),
                  QStringLiteral("Europe/Berlin"), QStringLiteral("2026-12-16 17:30:00")});
    // 11:30 local has passed, but 18:30 CET is 17:30 UTC, still ahead.
    arm(*app.db, {QStringLiteral("open there"), QStringLiteral("2026-12-16 11:30:00"),
                  QStringLiteral("Europe/Berlin"), QStringLiteral("2026-12-16 18:30:00")});

    const CalendarExport calendar(*app.db, Now);
    QStringList ids;
    for (const CalendarExport::Event &event : calendar.events())
        ids.append(event.id);
    QCOMPARE(ids, (QStringList{QStringLiteral("open"), QStringLiteral("open there")}));
    // The earliest remaining close: "open" at 12:01 EST, which is 17:01 UTC.
    QCOMPARE(calendar.firstClose(), QDateTime(QDate(2026, 12, 16), QTime(17, 1), Qt::UTC));
}

void CalendarTest::menuCommandWritesChosenFile_data()
{
    QTest::addColumn<QString>("chosen"); // relative to a temporary folder; empty: Cancel
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("error");
    QTest::newRow("a file chosen") << QStringLiteral("mine.ics") << true << 0;
    QTest::newRow("cancelled") << QString() << false << 0;
    // The save succeeds in the dialog, but writing into a folder that is not there gives this
    // error code.
    QTest::newRow("a folder that does not exist") << QStringLiteral("gone/mine.ics") << false
                                                  << ErrorCode::PathFileAccess;
}

void CalendarTest::menuCommandWritesChosenFile()
{
    QFETCH(QString, chosen);
    QFETCH(bool, written);
    QFETCH(int, error);
    MainWindowFixture app(Now);
    arm(*app.db, {QStringLiteral("m-1"), QStringLiteral("2027-01-05 20:00:00")});
    app.loadMainWindow();
    QTemporaryDir out;
    const QString path = out.filePath(chosen);
    // Primes the fake save dialog; nullopt answers it with Cancel.
    app.platform->setNextSaveFile(chosen.isEmpty() ? std::nullopt : std::optional<QString>(path));
    // The command is found by its object name.
    auto *command = app.window->findChild<QAction *>(QStringLiteral("mnuFileExportCalendar"));
    QVERIFY(command);
    command->trigger();

    // Exactly one dialog was shown, and it was a save dialog.
    QCOMPARE(app.platform->dialogs, QStringList{QStringLiteral("save")});
    QCOMPARE(app.platform->saveFileFilters, QStringList{QStringLiteral("iCalendar files (*.ics)")});
    QVERIFY(app.platform->saveFilesSuggested.value(0).endsWith(QStringLiteral("/Gavelry.ics")));
    // When cancelled, path names the temporary folder itself, which exists; hence the check on
    // chosen.
    QCOMPARE(QFile::exists(path) && !chosen.isEmpty(), written);
    if (error) {
        // A failure gives one message, whose text carries the error number.
        QCOMPARE(app.platform->messages.size(), 1);
        QVERIFY2(app.platform->messages[0].text.contains(QStringLiteral("Error # %1").arg(error)),
                 qPrintable(app.platform->messages[0].text));
        return;
    }
    // Success and Cancel both show no message.
    QCOMPARE(app.platform->messageTexts(), QStringList());
    if (!written)
        return;
    QString readError;
    const QJsonObject calendar = readCalendar(path, &readError);
    QVERIFY2(readError.isEmpty(), qPrintable(readError));
    QVERIFY(eventsOf(calendar).contains(CalendarExport::uid(QStringLiteral("m-1"))));
}

// A change made between two refreshes, paired in the data with whether the kept file should be
// rewritten.
enum class Change {
    Nothing,
    WarningChanged,
    ArmedByAnotherProgram,
    OutsideTheArmedAuctions,
    UnarmedAuctionEdited,
    Disarmed,
    ZoneGiven,
    FirstClosePassed,
    FolderChanged,
};
Q_DECLARE_METATYPE(Change)

void CalendarTest::keptFileFollowsChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("nothing") << Change::Nothing << false;
    QTest::newRow("a warning changed") << Change::WarningChanged << true;
    QTest::newRow("an auction armed by another program") << Change::ArmedByAnotherProgram << true;
    QTest::newRow("a change outside the armed auctions") << Change::OutsideTheArmedAuctions << false;
    QTest::newRow("an auction without alarm edited") << Change::UnarmedAuctionEdited << false;
    QTest::newRow("an alarm switched off") << Change::Disarmed << true;
    QTest::newRow("the site's zone given") << Change::ZoneGiven << true;
    QTest::newRow("the first close passed") << Change::FirstClosePassed << true;
    QTest::newRow("another folder") << Change::FolderChanged << true;
}

// The kept file is written again when the armed auctions changed, and only
// then.
void CalendarTest::keptFileFollowsChanges()
{
    QFETCH(Change, change);
    QFETCH(bool, rewritten);
    MainWindowFixture app(Now);
    QTemporaryDir folder;
    QTemporaryDir other;
    // [CalendarFolder] in userinfo sets where the kept file goes.
    app.db->execute(QStringLiteral("UPDATE userinfo SET [CalendarFolder] = :folder"),
                    {{QStringLiteral("folder"), Value(folder.path())}});
    // k-1 closes 30 minutes after Now, so moving the clock on 30 minutes closes it.
    arm(*app.db, {QStringLiteral("k-1"), QStringLiteral("2026-12-16 12:30:00")});
    arm(*app.db, {QStringLiteral("k-2"), QStringLiteral("2027-01-05 20:00:00")});
    // Armed with its alarm off, so it is never in the file.
    Armed unarmed{QStringLiteral("k-3"), QStringLiteral("2027-01-06 20:00:00")};
    unarmed.enabled = false;
    arm(*app.db, unarmed);

    CalendarFeed feed;
    // The first refresh always writes the file.
    QVERIFY(feed.refreshIfChanged());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Gavelry.ics"));
    QVERIFY(contentOf(path).contains(uidOf("k-1")));
    // With nothing changed, the next refresh writes nothing.
    QVERIFY(!feed.refreshIfChanged());
    // If the refresh does not write, the marker stays.
    plant(path);

    QString wantedPath = path;
    QByteArray wanted;
    switch (change) {
    case Change::Nothing:
        break;
    case Change::WarningChanged:
        // A 30-minute warning shows up as this trigger.
        app.db->execute(QStringLiteral("UPDATE buying SET [Alarm] = 30 WHERE [ID] = 'k-2'"));
        wanted = "TRIGGER:-PT30M";
        break;
    case Change::ArmedByAnotherProgram:
        // A row added through another connection must also be noticed.
        arm(*app.folder.openSecondConnection(), {QStringLiteral("k-4"), QStringLiteral("2027-01-07 20:00:00")});
        wanted = uidOf("k-4");
        break;
    case Change::OutsideTheArmedAuctions:
        // Rows in selling are added and removed, through both connections; buying is untouched.
        app.db->execute(QStringLiteral("INSERT INTO selling ([ID], [Item]) VALUES ('s-1', 'Lamp')"));
        app.folder.openSecondConnection()->execute(QStringLiteral("DELETE FROM selling"));
        break;
    case Change::UnarmedAuctionEdited:
        // Even its alarm minutes change, but with its alarm off the row stays out of the file.
        app.db->execute(QStringLiteral("UPDATE buying SET [Remarks] = 'later', [Alarm] = 5 WHERE [ID] = 'k-3'"));
        break;
    case Change::Disarmed:
        app.db->execute(QStringLiteral("UPDATE buying SET [Alarm Enabled] = 0 WHERE [ID] = 'k-2'"));
        wanted = uidOf("k-1");
        break;
    case Change::ZoneGiven:
        // Only a buyingAlarms row is added; the buying row itself is unchanged.
        app.db->execute(QStringLiteral("INSERT INTO buyingAlarms ([ID], [Close Zone], [Zone Close Date]) "
                                       "VALUES ('k-2', 'Asia/Kolkata', '2027-01-06 06:30:00')"));
        wanted = "TZID=Asia/Kolkata";
        break;
    case Change::FirstClosePassed:
        // Now becomes 12:30, k-1's close, and a close equal to now counts as closed, so k-1 drops
        // out.
        Clock::setFixedNow(Now.addSecs(30 * 60));
        wanted = uidOf("k-2");
        break;
    // The events are unchanged, yet a new folder must get the file.
    case Change::FolderChanged:
        app.db->execute(QStringLiteral("UPDATE userinfo SET [CalendarFolder] = :folder"),
                        {{QStringLiteral("folder"), Value(other.path())}});
        wantedPath = QDir(other.path()).filePath(QStringLiteral("Gavelry.ics"));
        wanted = uidOf("k-1");
        break;
    }
    QCOMPARE(feed.refreshIfChanged(), rewritten);
    if (!rewritten) {
        QCOMPARE(contentOf(path), Planted);
        return;
    }
    const QByteArray content = contentOf(wantedPath);
    QVERIFY2(content.contains(wanted), content.constData());
    // k-2 is gone after disarming, and k-1 after its close.
    if (change == Change::Disarmed || change == Change::FirstClosePassed) {
        const QByteArray gone = change == Change::Disarmed ? uidOf("k-2") : uidOf("k-1");
        QVERIFY2(!content.contains(gone), content.constData());
    }
    // After a rewrite, the new state counts as written.
    QVERIFY(!feed.refreshIfChanged());
}

// A folder that cannot be written is reported once, not on every tick;
// once it can be written the file is there.
void CalendarTest::keptFileFailureReportedOnce()
{
    MainWindowFixture app(Now);
    QTemporaryDir base;
    // The folder does not exist yet, so writing fails.
    const QString folder = QDir(base.path()).filePath(QStringLiteral("later"));
    app.db->execute(QStringLiteral("UPDATE userinfo SET [CalendarFolder] = :folder"),
                    {{QStringLiteral("folder"), Value(folder)}});
    arm(*app.db, {QStringLiteral("f-1"), QStringLiteral("2027-01-05 20:00:00")});

    CalendarFeed feed;
    // The first failed write reports PathFileAccess.
    QCOMPARE(test::errorCodeOf([&] { feed.refreshIfChanged(); }), ErrorCode::PathFileAccess);
    for (int tick = 0; tick < 3; ++tick)
        QCOMPARE(test::errorCodeOf([&] { QVERIFY(!feed.refreshIfChanged()); }), 0);
    QVERIFY(QDir().mkpath(folder));
    // Once the folder exists, the next refresh writes, though the auctions have not changed since
    // the failure.
    QVERIFY(feed.refreshIfChanged());
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("Gavelry.ics"))));
}

// While long work has the connection (a restore), the feed does not touch
// it; afterwards it catches up.
void CalendarTest::keptFileLeftAloneWhileHeldStill()
{
    MainWindowFixture app(Now);
    QTemporaryDir folder;
    app.db->execute(QStringLiteral("UPDATE userinfo SET [CalendarFolder] = :folder"),
                    {{QStringLiteral("folder"), Value(folder.path())}});
    arm(*app.db, {QStringLiteral("h-1"), QStringLiteral("2027-01-05 20:00:00")});
    CalendarFeed feed;
    {
        // While the scope lives, the refresh returns false and writes nothing.
        HoldStill::Scope hold;
        QVERIFY(!feed.refreshIfChanged());
    }
    QVERIFY(!QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Gavelry.ics"))));
    // With the scope gone, the refresh writes what it skipped.
    QVERIFY(feed.refreshIfChanged());
}

// What the buying view and its alarm options saved is in the kept file as
// soon as the view closes, without waiting for the alarm timer.
void CalendarTest::keptFileFollowsTheBuyingViewAtOnce()
{
    MainWindowFixture app(Now);
    QTemporaryDir folder;
    app.db->execute(QStringLiteral("UPDATE userinfo SET [CalendarFolder] = :folder"),
                    {{QStringLiteral("folder"), Value(folder.path())}});
    arm(*app.db, {QStringLiteral("v-1"), QStringLiteral("2027-01-05 20:00:00")});
    MainWindow *window = app.loadMainWindow();
    // Writes the kept file before the view is opened.
    QVERIFY(window->calendarFeed()->refreshIfChanged());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Gavelry.ics"));
    QVERIFY(!contentOf(path).contains("TRIGGER:-PT45M"));

    bool shown = false;
    // Runs when frmbuying is shown: it sets a 45-minute warning and closes the view.
    test::onNextModal(QStringLiteral("frmbuying"), [&](QWidget *view) {
        shown = true;
        app.db->execute(QStringLiteral("UPDATE buying SET [Alarm] = 45 WHERE [ID] = 'v-1'"));
        QTest::mouseClick(test::child<QPushButton>(view, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    window->openDetailView(window->dataSource(2));
    QVERIFY(shown);
    // With timer1 not running, the new content cannot have come from a timer tick.
    QVERIFY(!window->timer1()->isActive());
    QVERIFY(contentOf(path).contains("TRIGGER:-PT45M"));
}

// Creates the application object and runs CalendarTest's slots.
QTEST_MAIN(CalendarTest)
#include "tst_calendar.moc"
