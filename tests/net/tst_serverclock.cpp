// The server clock: reading HTTP dates, placing them in the round trip, and
// the readings every HTTP response gives, from loopback web servers whose
// clock is set ahead or behind (tests/support/HttpServer). The servers'
// dates are the computer's own clock moved, so no case depends on that
// clock being right.

#include "support/HttpServer.h"

#include "core/errors/RuntimeError.h"
#include "core/platform/ServerClock.h"
#include "net/HttpClient.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

#include <thread>

using namespace gavelry;
using test::HttpServer;

namespace {

// Builds an instant in UTC, so an expected value stays the same whatever zone the tests run in;
// the milliseconds default to nought.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

} // namespace

// QtTest runs private slots in the order they are declared, which is how the first slot gets a
// ServerClock that nothing has touched yet.
class ServerClockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // First: no case before it may have used the clock.
    void firstUseOnAnotherThreadStillTellsTheWindows();
    // Runs after every row of every case and clears the shared clock, so last(), offsetMs() and
    // isOff() start each row with no reading; the cases that expect no reading rely on this.
    void cleanup() { ServerClock::instance().reset(); }
    void parseHttpDate_data();
    void parseHttpDate();
    void readingAllowsForTheRoundTrip_data();
    void readingAllowsForTheRoundTrip();
    void everyResponseGivesAReading_data();
    void everyResponseGivesAReading();
    void responseWithoutATimeRecordsNothing_data();
    void responseWithoutATimeRecordsNothing();
    void headGetsNoBody_data();
    void headGetsNoBody();
    void headRefusesWhatGetRefuses_data();
    void headRefusesWhatGetRefuses();
};

// Runs first in the process: the first reading of a program may come from
// the network thread, which must not keep the clock's signal to itself.
void ServerClockTest::firstUseOnAnotherThreadStillTellsTheWindows()
{
    // record() runs on a thread of its own, and join() waits for it, so the singleton is first
    // used away from the application's thread.
    std::thread([] {
        ServerClock::instance().record(utc(2026, 12, 16, 10, 0, 0), utc(2026, 12, 16, 10, 0, 0),
                                       "Wed, 16 Dec 2026 10:05:00 GMT", QStringLiteral("example.com"));
    }).join();
    // The clock object must live on the application's thread even though it was first reached from
    // the worker, so its signal is delivered there.
    QCOMPARE(ServerClock::instance().thread(), qApp->thread());
    // The spy is attached only after the worker has finished, so a count of one can only come from
    // an emission delivered later through the event loop, which the QTRY macro spins for up to two
    // seconds.
    QSignalSpy changed(&ServerClock::instance(), &ServerClock::changed);
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 2000);
    // Sent and received are both 10:00:00 and the server says 10:05:00; the server's second is
    // taken at its middle, so 300 000 + 500 = 300 500 ms.
    QCOMPARE(ServerClock::instance().offsetMs(), 300'500);
}

// Rows that must be refused expect the invalid QDateTime held in none.
void ServerClockTest::parseHttpDate_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime none;
    QTest::newRow("IMF-fixdate") << QByteArray("Tue, 15 Dec 2026 10:00:00 GMT") << utc(2026, 12, 15, 10, 0, 0);
    QTest::newRow("as the header line has it")
        << QByteArray("  Tue, 15 Dec 2026 10:00:07 GMT\r\n") << utc(2026, 12, 15, 10, 0, 7);
    // With 2026 as the reference year, "94" is 68 years behind and more than 50 years ahead as
    // 2094, so it reads as 1994.
    QTest::newRow("RFC 850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << utc(1994, 11, 6, 8, 49, 37);
    QTest::newRow("RFC 850, this century") << QByteArray("Tuesday, 15-Dec-26 10:00:00 GMT")
                                           << utc(2026, 12, 15, 10, 0, 0);
    // Nearer than 50 years ahead: this century, not the last.
    QTest::newRow("RFC 850, 44 years ahead") << QByteArray("Monday, 01-Jan-70 00:00:00 GMT")
                                             << utc(2070, 1, 1, 0, 0, 0);
    // As 2077 the date would be 51 years ahead of 2026, beyond the 50-year window, so it falls
    // back to 1977.
    QTest::newRow("RFC 850, 51 years ahead") << QByteArray("Sunday, 01-Jan-77 00:00:00 GMT")
                                             << utc(1977, 1, 1, 0, 0, 0);
    // asctime pads a one-digit day with a space, giving two spaces after the month.
    QTest::newRow("asctime") << QByteArray("Sun Nov  6 08:49:37 1994") << utc(1994, 11, 6, 8, 49, 37);
    QTest::newRow("asctime, two-digit day") << QByteArray("Tue Dec 15 10:00:00 2026") << utc(2026, 12, 15, 10, 0, 0);
    // 02:30 on that day does not exist in New York (the tests' zone).
    QTest::newRow("in the local daylight-saving gap")
        << QByteArray("Sun, 08 Mar 2026 02:30:00 GMT") << utc(2026, 3, 8, 2, 30, 0);
    QTest::newRow("asctime in the local daylight-saving gap")
        << QByteArray("Sun Mar  8 02:30:00 2026") << utc(2026, 3, 8, 2, 30, 0);
    // Second 60 is carried into the next minute, here into the new year.
    QTest::newRow("leap second") << QByteArray("Wed, 31 Dec 2025 23:59:60 GMT") << utc(2026, 1, 1, 0, 0, 0);

    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("words") << QByteArray("yesterday at noon") << none;
    QTest::newRow("no zone") << QByteArray("Tue, 15 Dec 2026 10:00:00") << none;
    // Only GMT is accepted; a numeric offset, even a valid one, gives no date.
    QTest::newRow("another zone") << QByteArray("Tue, 15 Dec 2026 10:00:00 +0100") << none;
    QTest::newRow("no such day") << QByteArray("Tue, 32 Dec 2026 10:00:00 GMT") << none;
    QTest::newRow("no such month") << QByteArray("Tue, 15 Dez 2026 10:00:00 GMT") << none;
    QTest::newRow("no such hour") << QByteArray("Tue, 15 Dec 2026 24:00:00 GMT") << none;
    QTest::newRow("three-digit year") << QByteArray("Tue, 15 Dec 026 10:00:00 GMT") << none;
    QTest::newRow("cut short") << QByteArray("Tue, 15 Dec 2026 10:00") << none;
}

void ServerClockTest::parseHttpDate()
{
    QFETCH(QByteArray, header);
    QFETCH(QDateTime, expected);
    // The 2026 passed in is the year that two-digit RFC 850 years are placed against.
    const QDateTime parsed = ServerClock::parseHttpDate(header, 2026);
    QCOMPARE(parsed.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(parsed, expected);
        // QDateTime equality compares instants only, so the zero offset is checked apart: the
        // result must be in UTC, not the local zone.
        QCOMPARE(parsed.offsetFromUtc(), 0);
    }
}

// The server's clock read the Date half-way through the round trip, and
// anywhere in the second the header names.
void ServerClockTest::readingAllowsForTheRoundTrip_data()
{
    QTest::addColumn<QDateTime>("sentAt");
    QTest::addColumn<QDateTime>("receivedAt");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("offsetMs");
    const QDateTime sent = utc(2026, 12, 16, 10, 0, 0);
    // Midpoint 10:00:00 against the server's 10:00:00.500 gives +500 ms.
    QTest::newRow("no round trip") << sent << sent << QByteArray("Wed, 16 Dec 2026 10:00:00 GMT") << qint64(0) << true
                                   << qint64(500);
    // The midpoint of the 4 s trip is 10:00:02 and the server's reading is 10:05:02.500, so 300
    // 000 + 500 = 300 500 ms.
    QTest::newRow("4 s round trip, server 5 min ahead")
        << sent << sent.addSecs(4) << QByteArray("Wed, 16 Dec 2026 10:05:02 GMT") << qint64(0) << true
        << qint64(300'500);
    // Against the midpoint 10:00:02 the server's 09:55:02.500 is -300 000 + 500 = -299 500 ms.
    QTest::newRow("4 s round trip, server 5 min behind")
        << sent << sent.addSecs(4) << QByteArray("Wed, 16 Dec 2026 09:55:02 GMT") << qint64(0) << true
        << qint64(-299'500);
    // Half of 1001 ms puts the midpoint at about 10:00:00.500, the middle of the server's named
    // second, so the offset comes to nought.
    QTest::newRow("odd milliseconds") << sent << sent.addMSecs(1001) << QByteArray("Wed, 16 Dec 2026 10:00:00 GMT")
                                      << qint64(0) << true << qint64(0);
    // The local times on either side of the change to summer time are two
    // seconds apart, not an hour and two seconds.
    const QTimeZone newYork("America/New_York");
    // 01:59:59 EST is 06:59:59 UTC and 03:00:01 EDT is 07:00:01 UTC, so the midpoint is 07:00:00
    // and the offset is +500 ms.
    QTest::newRow("across the local change to summer time")
        << QDateTime(QDate(2026, 3, 8), QTime(1, 59, 59), newYork)
        << QDateTime(QDate(2026, 3, 8), QTime(3, 0, 1), newYork) << QByteArray("Sun, 08 Mar 2026 07:00:00 GMT")
        << qint64(0) << true << qint64(500);
    // The 120 s age moves the Date forward to 10:00:00, which leaves the same +500 ms as no round
    // trip.
    QTest::newRow("kept 2 min by a cache") << sent << sent << QByteArray("Wed, 16 Dec 2026 09:58:00 GMT")
                                           << qint64(120) << true << qint64(500);
    // A reply received before the request was sent gives no reading.
    QTest::newRow("local clock set back meanwhile")
        << sent << sent.addSecs(-30) << QByteArray("Wed, 16 Dec 2026 10:00:00 GMT") << qint64(0) << false << qint64(0);
    QTest::newRow("garbage date") << sent << sent << QByteArray("soon") << qint64(0) << false << qint64(0);
}

void ServerClockTest::readingAllowsForTheRoundTrip()
{
    QFETCH(QDateTime, sentAt);
    QFETCH(QDateTime, receivedAt);
    QFETCH(QByteArray, date);
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, read);
    QFETCH(qint64, offsetMs);
    const auto reading = ServerClock::readingFrom(sentAt, receivedAt, date, QStringLiteral("example.com"), ageSeconds);
    QCOMPARE(reading.has_value(), read);
    if (read) {
        QCOMPARE(reading->offsetMs, offsetMs);
        // The reading is stamped with the receive time, in UTC.
        QCOMPARE(reading->takenAt, receivedAt.toUTC());
        QCOMPARE(reading->server, QStringLiteral("example.com"));
    }
    // What record() keeps is that reading, or nothing.
    ServerClock::instance().record(sentAt, receivedAt, date, QStringLiteral("example.com"));
    // record() here gets no age, so a row with an age would give another offset and is left out of
    // the check.
    if (ageSeconds == 0) {
        QCOMPARE(ServerClock::instance().last().has_value(), read);
        // For a refused row the expected 0 is the offset of the clock that cleanup() cleared.
        QCOMPARE(ServerClock::instance().offsetMs(), offsetMs);
    }
}

// serverAhead moves the test server's Date by that many seconds; headers are extra response lines;
// state is the client's expected end state.
void ServerClockTest::everyResponseGivesAReading_data()
{
    QTest::addColumn<bool>("head");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("serverAhead");
    QTest::addColumn<QList<QByteArray>>("headers");
    QTest::addColumn<int>("expectedSeconds");
    QTest::addColumn<int>("state");
    const QList<QByteArray> plain;
    QTest::newRow("GET, server 5 min ahead") << false << false << int(HttpServer::Serve) << 300.0 << plain << 300
                                             << int(HttpClient::Done);
    QTest::newRow("GET, server 5 min behind") << false << false << int(HttpServer::Serve) << -300.0 << plain << -300
                                              << int(HttpClient::Done);
    QTest::newRow("HEAD, server 5 min ahead") << true << false << int(HttpServer::Serve) << 300.0 << plain << 300
                                              << int(HttpClient::Done);
    QTest::newRow("HEAD, server 5 min behind") << true << false << int(HttpServer::Serve) << -300.0 << plain << -300
                                               << int(HttpClient::Done);
    QTest::newRow("HEAD over HTTPS") << true << true << int(HttpServer::Serve) << 300.0 << plain << 300
                                     << int(HttpClient::Done);
    QTest::newRow("GET after a redirect") << false << false << int(HttpServer::Redirect) << -300.0 << plain << -300
                                          << int(HttpClient::Done);
    // The server's clock is not moved, but Age: 120 ages its Date, so the local clock seems 120 s
    // behind it.
    QTest::newRow("HEAD of a page a cache kept 2 min")
        << true << false << int(HttpServer::Serve) << 0.0 << QList<QByteArray>{"Age: 120"} << 120
        << int(HttpClient::Done);
    // A 404 fails the request yet still carries a Date, so a reading is expected all the same.
    QTest::newRow("GET of a missing page") << false << false << int(HttpServer::NotFound) << 300.0 << plain << 300
                                           << int(HttpClient::Failed);
}

void ServerClockTest::everyResponseGivesAReading()
{
    QFETCH(bool, head);
    QFETCH(bool, tls);
    QFETCH(int, mode);
    QFETCH(double, serverAhead);
    QFETCH(QList<QByteArray>, headers);
    QFETCH(int, expectedSeconds);
    QFETCH(int, state);
    HttpServer::Options options;
    options.pieces = {"<p>page</p>"};
    options.mode = HttpServer::Mode(mode);
    options.tls = tls;
    options.dateOffsetSeconds = serverAhead;
    options.headers = headers;
    HttpServer server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QSignalSpy changed(&ServerClock::instance(), &ServerClock::changed);

    HttpClient client;
    // Lets the client accept the certificate of the HTTPS test server.
    client.setCaFile(server.certificateFile());
    head ? client.head(server.url()) : client.getDoc(server.url());
    QTRY_VERIFY_WITH_TIMEOUT(!client.isRunning(), 10000);
    QCOMPARE(int(client.state()), state);

    const auto last = ServerClock::instance().last();
    QVERIFY(last);
    // Two seconds of slack allow for real network time and for the half-second taken within the
    // server's named second.
    QVERIFY2(qAbs(last->offsetMs - expectedSeconds * 1000) <= 2000, qPrintable(QString::number(last->offsetMs)));
    QCOMPARE(last->server, QStringLiteral("127.0.0.1"));
    // takenAt is the local receive time, so it must be within a few seconds of now.
    QVERIFY(qAbs(last->takenAt.secsTo(QDateTime::currentDateTimeUtc())) < 10);
    QVERIFY(client.clockReading());
    QCOMPARE(client.clockReading()->offsetMs, last->offsetMs);
    // The changed signal may come through the event loop, so the check waits for it.
    QTRY_VERIFY(!changed.isEmpty());
    // isOff() is expected for each nonzero offset in these rows, 300 or 120 seconds.
    QCOMPARE(ServerClock::instance().isOff(), expectedSeconds != 0);
}

void ServerClockTest::responseWithoutATimeRecordsNothing_data()
{
    QTest::addColumn<bool>("head");
    QTest::addColumn<QByteArray>("date");
    QTest::newRow("GET, no Date") << false << QByteArray();
    QTest::newRow("HEAD, no Date") << true << QByteArray();
    QTest::newRow("GET, garbage Date") << false << QByteArray("yesterday at noon");
    QTest::newRow("HEAD, Date in a local form") << true << QByteArray("12/16/2026 10:00:00 AM");
}

void ServerClockTest::responseWithoutATimeRecordsNothing()
{
    QFETCH(bool, head);
    QFETCH(QByteArray, date);
    HttpServer::Options options;
    options.pieces = {"<p>page</p>"};
    // Replaces the server's Date value; the rows give an empty one, garbage or a local-style date,
    // none of which parse.
    options.dateHeader = date;
    HttpServer server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QSignalSpy changed(&ServerClock::instance(), &ServerClock::changed);

    HttpClient client;
    head ? client.head(server.url()) : client.getDoc(server.url());
    QTRY_VERIFY_WITH_TIMEOUT(!client.isRunning(), 10000);
    QCOMPARE(client.state(), HttpClient::Done);
    // Lets any queued changed emission arrive before the count of nought is checked.
    QCoreApplication::processEvents();
    QVERIFY(!ServerClock::instance().last());
    QVERIFY(!client.clockReading());
    QCOMPARE(changed.size(), 0);
}

// HEAD asks for the headers alone: no body comes, and none is waited for;
// the size a page announces does not matter then.
void ServerClockTest::headGetsNoBody_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("a page") << int(HttpServer::Serve);
    // With the body capped at 1024 bytes, a GET of this page would go over the cap; a HEAD must
    // still end as Done.
    QTest::newRow("a page announced beyond the cap") << int(HttpServer::FloodAnnounced);
    // The body never finishes, so a HEAD that waited for it would not stop within the timeout.
    QTest::newRow("a page without end") << int(HttpServer::Trickle);
}

void ServerClockTest::headGetsNoBody()
{
    QFETCH(int, mode);
    HttpServer server({.pieces = {"<p>page</p>"}, .mode = HttpServer::Mode(mode)});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpClient client;
    client.setMaxBody(1024);
    // Every document output is spied on, and the last one must report Ended.
    QSignalSpy outputs(&client, &HttpClient::documentOutput);
    client.head(server.url());
    QTRY_VERIFY_WITH_TIMEOUT(!client.isRunning(), 10000);
    QVERIFY2(client.state() == HttpClient::Done, qPrintable(client.errorString()));
    QCOMPARE(client.document(), QString());
    // No body bytes are counted for a HEAD.
    QCOMPARE(client.bytesReceived(), qint64(0));
    QCOMPARE(outputs.last().at(0).toInt(), int(HttpClient::Ended));
}

void ServerClockTest::headRefusesWhatGetRefuses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    QTest::newRow("no host") << QStringLiteral("https://");
    QTest::newRow("ftp") << QStringLiteral("ftp://example.com/");
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
}

void ServerClockTest::headRefusesWhatGetRefuses()
{
    QFETCH(QString, url);
    HttpClient client;
    // head() must throw at once for an address it cannot use; returning normally fails the row.
    try {
        client.head(url);
        QFAIL("no error");
    } catch (const RuntimeError &e) {
        // Each refusal must carry the words "Invalid address" in its description.
        QVERIFY2(e.description.contains(QStringLiteral("Invalid address")), qPrintable(e.description));
    }
    // A refused request leaves nothing running.
    QVERIFY(!client.isRunning());
}

// QTEST_MAIN creates the application object, whose thread is the one the first case compares
// against.
QTEST_MAIN(ServerClockTest)
#include "tst_serverclock.moc"
