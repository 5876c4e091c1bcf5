// The clock check: which address it asks, when it asks by itself, and the
// status bar's word on the running main window while the clock is off.
// The web servers' clocks are the computer's own moved ahead or behind
// (tests/support/HttpServer), so no case depends on that clock being right.

#include "support/CommandsFixture.h"
#include "support/HttpServer.h"

#include "alarms/AlarmHealthWindow.h"
#include "alarms/ClockCheck.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/platform/ServerClock.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>

using namespace gavelry;
using test::HttpServer;
using test::RunningApp;

namespace {

// Three servers for every case: one 5 minutes ahead, one 5 minutes behind,
// one that tells no time. "%ahead%", "%behind%", "%silent%" in a text stand for their
// addresses.
struct Servers
{
    HttpServer ahead{{.pieces = {"<p>ahead</p>"}, .dateOffsetSeconds = 300}};
    HttpServer behind{{.pieces = {"<p>behind</p>"}, .dateOffsetSeconds = -300}};
    HttpServer silent{{.pieces = {"<p>silent</p>"}, .dateHeader = QByteArray()}};

    bool start()
    {
        for (HttpServer *server : {&ahead, &behind, &silent}) {
            if (!server->start()) {
                qWarning("%s", qPrintable(server->errorString()));
                return false;
            }
        }
        return true;
    }

    QString fill(QString text) const
    {
        return text.replace(QStringLiteral("%ahead%"), ahead.url())
            .replace(QStringLiteral("%behind%"), behind.url())
            .replace(QStringLiteral("%silent%"), silent.url())
            .replace(QStringLiteral("%behindroot%"), behind.rootUrl() + u'/');
    }
};

void setAddresses(Database &db, const QString &own, const QString &site)
{
    db.execute(QStringLiteral("UPDATE userinfo SET [ClockCheckURL] = :url"), {{QStringLiteral("url"), Value(own)}});
    db.execute(QStringLiteral("UPDATE EbayData SET [startScreenURL] = :url"), {{QStringLiteral("url"), Value(site)}});
}

void addBuying(Database &db, const QString &id, const QDateTime &close, bool armed)
{
    db.execute(QStringLiteral("INSERT INTO buying ([ID], [Close Date], [Alarm], [Alarm Enabled]) "
                              "VALUES (:id, :close, 5, :armed)"),
               {{QStringLiteral("id"), Value(id)},
                {QStringLiteral("close"), Value(close)},
                {QStringLiteral("armed"), Value(armed)}});
}

QLabel *clockLabel(MainWindow *window)
{
    return window->statusBar()->findChild<QLabel *>(QStringLiteral("lblClockCheck"));
}

} // namespace

class ClockCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(servers.start()); }
    void cleanup();
    void checkAsksTheUsersAddressElseTheSite_data();
    void checkAsksTheUsersAddressElseTheSite();
    void checksByItselfWhileAnAlarmIsArmed_data();
    void checksByItselfWhileAnAlarmIsArmed();
    void checksAgainAfterADay();
    void warningSaysHowFarOff_data();
    void warningSaysHowFarOff();
    void statusBarSaysWhileTheClockIsOff();
    void statusBarFollowsTheChecks();
    void healthWindowChecksOnDemand();

private:
    Servers servers;
};

void ClockCheckTest::cleanup()
{
    ServerClock::instance().reset();
    Clock::setFixedNow(std::nullopt);
}

void ClockCheckTest::checkAsksTheUsersAddressElseTheSite_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("offsetSeconds");
    const auto row = [](const char *name, const char *own, const char *site, bool ok, const char *said,
                        const char *asked, int offsetSeconds) {
        QTest::newRow(name) << QString::fromLatin1(own) << QString::fromLatin1(site) << ok << QString::fromLatin1(said)
                            << QString::fromLatin1(asked) << offsetSeconds;
    };
    row("the user's address", "%ahead%", "%behind%", true, "127.0.0.1", "%ahead%", 300);
    row("the user's address, spaces around", " %ahead% ", "%behind%", true, "127.0.0.1", "%ahead%", 300);
    // The sell page's own path is left out: the site's root is asked.
    row("none set: the site's", "", "%behind%?SellItem", true, "127.0.0.1", "%behindroot%", -300);
    row("none at all", "", "", false, "There is no address to check the clock against", "", 0);
    row("not a web address", "ftp://127.0.0.1/", "%behind%", false, "Invalid address", "ftp://127.0.0.1/", 0);
    row("a server that tells no time", "%silent%", "%behind%", false, "127.0.0.1 did not tell its time", "%silent%", 0);
    row("no server there", "http://127.0.0.1:1/", "%behind%", false, "127.0.0.1", "http://127.0.0.1:1/", 0);
    row("a host name alone, asked over https", "127.0.0.1:1", "%behind%", false, "127.0.0.1", "https://127.0.0.1:1", 0);
}

void ClockCheckTest::checkAsksTheUsersAddressElseTheSite()
{
    QFETCH(QString, own);
    QFETCH(QString, site);
    QFETCH(bool, ok);
    QFETCH(QString, said);
    QFETCH(QString, asked);
    QFETCH(int, offsetSeconds);
    test::TestAppFolder folder;
    const auto db = folder.openAsApplication();
    setAddresses(*db, servers.fill(own), servers.fill(site));

    ClockCheck check;
    QSignalSpy finished(&check, &ClockCheck::finished);
    check.check();
    QVERIFY(check.isRunning());
    // Asked again while it runs: still one check.
    check.check();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!check.isRunning());

    QCOMPARE(finished[0][0].toBool(), ok);
    const QString text = finished[0][1].toString();
    QVERIFY2(text.contains(said), qPrintable(text));
    const auto result = check.lastResult();
    QVERIFY(result);
    QCOMPARE(result->ok, ok);
    QCOMPARE(result->serverOrError, text);
    QCOMPARE(result->address, servers.fill(asked));
    const auto reading = ServerClock::instance().last();
    QCOMPARE(reading.has_value(), ok);
    if (ok)
        QVERIFY2(qAbs(reading->offsetMs - offsetSeconds * 1000) <= 2000, qPrintable(QString::number(reading->offsetMs)));
}

// Started as the main window starts it (with short waits): it checks soon,
// and then as polls find it due, only while an alarm is armed and ahead.
void ClockCheckTest::checksByItselfWhileAnAlarmIsArmed_data()
{
    QTest::addColumn<QStringList>("auctions"); // "armed|off" ":" "ahead|past"
    QTest::addColumn<bool>("held");
    QTest::addColumn<qint64>("clockBehindMs");
    QTest::addColumn<bool>("checks");
    QTest::newRow("an armed alarm ahead") << QStringList{"off:ahead", "armed:ahead"} << false << qint64(0) << true;
    QTest::newRow("no auctions") << QStringList{} << false << qint64(0) << false;
    QTest::newRow("alarm off") << QStringList{"off:ahead"} << false << qint64(0) << false;
    QTest::newRow("armed, but closed already") << QStringList{"armed:past"} << false << qint64(0) << false;
    // A minute ahead by this computer's clock, past by the servers'.
    QTest::newRow("armed, closed by the servers' time")
        << QStringList{"armed:ahead"} << false << qint64(120'000) << false;
    QTest::newRow("a restore holds the database") << QStringList{"armed:ahead"} << true << qint64(0) << false;
}

void ClockCheckTest::checksByItselfWhileAnAlarmIsArmed()
{
    QFETCH(QStringList, auctions);
    QFETCH(bool, held);
    QFETCH(qint64, clockBehindMs);
    QFETCH(bool, checks);
    test::TestAppFolder folder;
    const auto db = folder.openAsApplication();
    setAddresses(*db, servers.ahead.url(), QString());
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
    Clock::setFixedNow(now);
    for (qsizetype i = 0; i < auctions.size(); ++i) {
        const QStringList how = auctions[i].split(u':');
        addBuying(*db, QString::number(i), now.addSecs(how[1] == QLatin1String("ahead") ? 60 : -60),
                  how[0] == QLatin1String("armed"));
    }
    if (clockBehindMs != 0)
        ServerClock::instance().record({clockBehindMs, now.toUTC(), QStringLiteral("www.example.com")});
    std::optional<HoldStill::Scope> hold;
    if (held)
        hold.emplace();

    ClockCheck check;
    QSignalSpy finished(&check, &ClockCheck::finished);
    check.setSchedule(10, 20);
    check.startDaily();
    QVERIFY(check.isScheduled());
    if (checks) {
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(finished[0][0].toBool());
    }
    // Polls go on without another check: the last good one is not a day old.
    QTest::qWait(300);
    QCOMPARE(finished.size(), checks ? 1 : 0);
    QVERIFY(check.isScheduled());
    check.stop();
    QVERIFY(!check.isScheduled());
}

// A day after the last good check, the next poll checks again; a failed
// check is tried again at the next poll; a clock set back makes it due.
void ClockCheckTest::checksAgainAfterADay()
{
    test::TestAppFolder folder;
    const auto db = folder.openAsApplication();
    setAddresses(*db, servers.ahead.url(), QString());
    const QDateTime start(QDate(2026, 12, 16), QTime(9, 0));
    Clock::setFixedNow(start);
    addBuying(*db, QStringLiteral("1"), start.addDays(5), true);

    ClockCheck check;
    QSignalSpy finished(&check, &ClockCheck::finished);
    check.setSchedule(10, 20);
    check.startDaily();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);

    Clock::setFixedNow(start.addSecs(ClockCheck::CheckEverySecs - 60));
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
    Clock::setFixedNow(start.addSecs(ClockCheck::CheckEverySecs + 60));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    QTest::qWait(200);
    QCOMPARE(finished.size(), 2);

    // The clock set back a minute: checked at once.
    Clock::setFixedNow(start.addSecs(ClockCheck::CheckEverySecs));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 10000);

    // Failing, it asks at every poll until one succeeds.
    setAddresses(*db, servers.silent.url(), QString());
    Clock::setFixedNow(start.addSecs(3 * ClockCheck::CheckEverySecs));
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 5, 10000);
    QVERIFY(!finished.last()[0].toBool());
    setAddresses(*db, servers.behind.url(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(finished.last()[0].toBool(), 10000);
    const qsizetype good = finished.size();
    QTest::qWait(200);
    QCOMPARE(finished.size(), good);
}

void ClockCheckTest::warningSaysHowFarOff_data()
{
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, qint64 offsetMs, const char *text) {
        QTest::newRow(name) << offsetMs << QString::fromLatin1(text);
    };
    row("behind", 302'000, "Your clock is 5 min 2 s behind www.example.com: alarms use the corrected time.");
    row("ahead", -302'000, "Your clock is 5 min 2 s ahead of www.example.com: alarms use the corrected time.");
    row("to the nearest second", -10'600, "Your clock is 11 s ahead of www.example.com: alarms use the corrected time.");
    row("whole minutes", 120'400, "Your clock is 2 min behind www.example.com: alarms use the corrected time.");
    row("hours", 3'723'000, "Your clock is 1 h 2 min 3 s behind www.example.com: alarms use the corrected time.");
    row("an hour and seconds", -3'605'000,
        "Your clock is 1 h 5 s ahead of www.example.com: alarms use the corrected time.");
    row("a day", 86'400'000, "Your clock is 24 h behind www.example.com: alarms use the corrected time.");
}

void ClockCheckTest::warningSaysHowFarOff()
{
    QFETCH(qint64, offsetMs);
    QFETCH(QString, text);
    QCOMPARE(ClockCheck::warningText({offsetMs, QDateTime(), QStringLiteral("www.example.com")}), text);
}

// Shown on the running main window while the clock is off by more than
// 10 s either way, with what it is off by; hidden once a reading is right.
void ClockCheckTest::statusBarSaysWhileTheClockIsOff()
{
    RunningApp app;
    QVERIFY(app.window);
    QLabel *label = clockLabel(app.window);
    QVERIFY(label);
    QVERIFY(label->isHidden());
    const struct
    {
        qint64 offsetMs;
        bool shown;
    } readings[] = {{302'000, true}, {10'000, false}, {-302'000, true}, {-10'000, false}, {-10'001, true}, {400, false}};
    for (const auto &[offsetMs, shown] : readings) {
        const ServerClock::Reading reading{offsetMs, QDateTime::currentDateTimeUtc(), QStringLiteral("www.example.com")};
        ServerClock::instance().record(reading);
        QTRY_COMPARE(label->isVisible(), shown);
        QCOMPARE(label->text(), shown ? ClockCheck::warningText(reading) : QString());
    }
}

// End to end: the window's own clock check against servers whose clocks are
// 5 minutes ahead, then right.
void ClockCheckTest::statusBarFollowsTheChecks()
{
    HttpServer ahead({.pieces = {"<p>ahead</p>"}, .dateOffsetSeconds = 302});
    HttpServer right({.pieces = {"<p>right</p>"}});
    QVERIFY2(ahead.start(), qPrintable(ahead.errorString()));
    QVERIFY2(right.start(), qPrintable(right.errorString()));
    RunningApp app(true);
    QVERIFY(app.window);
    app.window->timer1()->stop();
    // Load started the daily check; the fixture leaves it on when asked to.
    QVERIFY(app.window->clockCheck()->isScheduled());
    app.window->clockCheck()->stop();
    QLabel *label = clockLabel(app.window);
    QVERIFY(label);

    setAddresses(*app.db, ahead.url(), QString());
    QSignalSpy finished(app.window->clockCheck(), &ClockCheck::finished);
    app.window->clockCheck()->check();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QTRY_VERIFY(label->isVisible());
    QVERIFY2(label->text().startsWith(QStringLiteral("Your clock is 5 min"))
                 && label->text().endsWith(QStringLiteral(" behind 127.0.0.1: alarms use the corrected time.")),
             qPrintable(label->text()));

    setAddresses(*app.db, right.url(), QString());
    app.window->clockCheck()->check();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    QTRY_VERIFY(label->isHidden());
}

// View > Alarm Health > Check Now asks the server there and then, and says
// so; a check that fails is told beside the last reading.
void ClockCheckTest::healthWindowChecksOnDemand()
{
    HttpServer ahead({.pieces = {"<p>ahead</p>"}, .dateOffsetSeconds = 302});
    QVERIFY2(ahead.start(), qPrintable(ahead.errorString()));
    RunningApp app;
    QVERIFY(app.window);
    setAddresses(*app.db, ahead.url(), QString());
    app.action(QStringLiteral("mnuViewAlarmHealth"))->trigger();
    AlarmHealthWindow *window = AlarmHealthWindow::openInstance();
    QVERIFY(window);
    auto *text = window->findChild<QLabel *>(QStringLiteral("lblClockOffset"));
    QCOMPARE(text->text(), QStringLiteral("The clock has not been checked yet: warnings follow this computer's clock."));

    QSignalSpy finished(app.window->clockCheck(), &ClockCheck::finished);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdCheckClock")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QTRY_VERIFY2(text->text().startsWith(QStringLiteral("This computer's clock is 5 min"))
                     && text->text().contains(QStringLiteral(" behind 127.0.0.1 (checked ")),
                 qPrintable(text->text()));

    setAddresses(*app.db, QStringLiteral("http://127.0.0.1:9/"), QString());
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdCheckClock")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    QTRY_VERIFY2(text->text().contains(QStringLiteral(" behind 127.0.0.1 (checked "))
                     && text->text().contains(QStringLiteral("The last check (")),
                 qPrintable(text->text()));
    QVERIFY2(text->text().contains(QStringLiteral("http://127.0.0.1:9/) failed: ")), qPrintable(text->text()));
    window->close();
}

QTEST_MAIN(ClockCheckTest)
#include "tst_clockcheck.moc"
