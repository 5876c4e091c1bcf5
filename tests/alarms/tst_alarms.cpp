// The alarm monitor on the running main window and its ending warning
// frmSnipe.
//
// Auctions are placed relative to the program's clock (Clock, corrected by
// ServerClock), which is the real one unless a test fixes it: closeIn(15)
// leaves exactly 15 minutes for the next half minute. The monitor's tick is
// driven directly; one test lets the real Timer1 do it.

#include "support/CommandsFixture.h"
#include "support/PushServer.h"

#include "alarms/AlarmHealthWindow.h"
#include "alarms/AlarmMonitor.h"
#include "alarms/ClockCheck.h"
#include "alarms/SnipeWindow.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/platform/ServerClock.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimeZone>
#include <QTreeWidget>

using namespace gavelry;
using test::RunningApp;
using test::closeIn;
using test::PushServer;
using test::ScriptedPlatform;

namespace {

// What a warning showed while it was on screen.
struct Seen
{
    bool shown = false;
    bool modal = false;
    QString title;
    QString id, bid, closeDate, item, seller, minutes;
    QStringList texts; // every label and button
    int beepsBefore = -1;
    int warningWindows = 0;
    bool monitorRunning = false;
    bool monitorPointsAtIt = false;
};

QString labelText(QWidget *w, const char *name)
{
    auto *label = test::child<QLabel>(w, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QString::fromLatin1(name));
}

Seen look(QWidget *w, RunningApp &app)
{
    Seen s;
    s.shown = true;
    s.modal = w->isModal() && QApplication::activeModalWidget() == w;
    s.title = w->windowTitle();
    s.id = labelText(w, "idLabel");
    s.bid = labelText(w, "bid");
    s.closeDate = labelText(w, "closeDateLabel");
    s.item = labelText(w, "itemLabel");
    s.seller = labelText(w, "sellerNameLabel");
    s.minutes = labelText(w, "timeRemainingLabel");
    for (QLabel *label : w->findChildren<QLabel *>())
        s.texts.append(label->text());
    for (QPushButton *button : w->findChildren<QPushButton *>())
        s.texts.append(button->objectName() + u'=' + button->text());
    s.beepsBefore = app.platform->beeps;
    s.warningWindows = int(app.window->findChildren<SnipeWindow *>().size());
    s.monitorRunning = app.window->alarmMonitor()->isRunning();
    s.monitorPointsAtIt = app.window->alarmMonitor()->currentWarning() == w;
    return s;
}

void snooze(QWidget *w)
{
    if (auto *button = test::child<QPushButton>(w, QStringLiteral("Command2")))
        QTest::mouseClick(button, Qt::LeftButton);
}

// The system's general date: month/day/year and the 12-hour time.
QString generalDate(const QDateTime &t)
{
    return t.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

} // namespace

class AlarmTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matchingAlarmBeepsAndShowsWarning();
    void alarmStaysSilent_data();
    void alarmStaysSilent();
    void severalAlarmsOneAfterAnotherInCloseDateOrder();
    void snoozedAlarmWarnsAgainOnNextTick();
    void tickDuringWarningOpensNoSecondWindow();
    void failingQueryReportedOncePerTickWithoutStacking();
    void snipe_data();
    void snipe();
    void runningTimerWarnsWhenAlarmMinuteArrives();
    void alarmsMissedInASleepAreListed();
    void missedAlarmsSayWhyAndOpenTheAuction_data();
    void missedAlarmsSayWhyAndOpenTheAuction();
    void severalWarningsPerAuction_data();
    void severalWarningsPerAuction();
    void warningsFollowTheCorrectedClock_data();
    void warningsFollowTheCorrectedClock();
    void warningWindowCanBeOffOrRepeatItsSound();
    void healthWindowAnswersWillIBeWarned();
    void channelsGetEachWarningOnce();
    void channelFailureToldInTheStatusBar();
    void timerKeepsTickingWhileAWarningIsOpen();
};

void AlarmTest::matchingAlarmBeepsAndShowsWarning()
{
    RunningApp app;
    QVERIFY(app.window);
    const QDateTime close = closeIn(15);
    app.addBuying(QStringLiteral("3141-59"), close, 15, true, Value(QStringLiteral("https://example.com/3141-59")));

    Seen seen;
    test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
        seen = look(w, app);
        snooze(w);
    });
    app.window->alarmMonitor()->tick();

    QVERIFY(seen.shown);
    QVERIFY(seen.modal);
    QCOMPARE(seen.title, QStringLiteral("Snipe Tool"));
    QCOMPARE(seen.beepsBefore, 4); // all four beeps come before the window
    QCOMPARE(seen.id, QStringLiteral("3141-59"));
    QCOMPARE(seen.bid, QStringLiteral("125"));
    QCOMPARE(seen.closeDate, generalDate(close));
    QCOMPARE(seen.item, QStringLiteral("Tin robot"));
    QCOMPARE(seen.seller, QStringLiteral("Ann O'Neil"));
    QCOMPARE(seen.minutes, QStringLiteral("15"));
    for (const char *fixed : {"Warning!", "AUCTION ENDING", "ID", "Your Bid", "Close Date", "Item", "Seller Name",
                              "Minutes Remaining", "cmdSnipe=Snipe", "Command2=Snooze"})
        QVERIFY2(seen.texts.contains(QString::fromLatin1(fixed)), fixed);
    QCOMPARE(app.platform->beeps, 4);
    QCOMPARE(app.platform->messageTexts(), QStringList());
    QVERIFY(!app.window->alarmMonitor()->isRunning());
    QVERIFY(!app.window->alarmMonitor()->currentWarning());
}

void AlarmTest::alarmStaysSilent_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("minutesLeft");
    QTest::addColumn<int>("alarm");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("no auctions ending") << false << 0 << 0 << true;
    QTest::newRow("one minute too early") << true << 16 << 15 << true;
    QTest::newRow("one minute too late") << true << 14 << 15 << true;
    QTest::newRow("alarm disabled") << true << 15 << 15 << false;
    QTest::newRow("already closed") << true << -2 << 15 << true;
}

void AlarmTest::alarmStaysSilent()
{
    QFETCH(bool, insert);
    QFETCH(int, minutesLeft);
    QFETCH(int, alarm);
    QFETCH(bool, enabled);

    RunningApp app;
    QVERIFY(app.window);
    if (insert)
        app.addBuying(QStringLiteral("A-1"), closeIn(minutesLeft), alarm, enabled);

    app.window->alarmMonitor()->tick();

    QCOMPARE(app.unexpected.seen, QStringList());
    QCOMPARE(app.platform->beeps, 0);
    QCOMPARE(app.platform->messageTexts(), QStringList());
    QVERIFY(!app.window->alarmMonitor()->isRunning());
}

// Two auctions firing on one tick: the earlier close first, the second
// window only after the first has gone, each with its own alarm minutes.
void AlarmTest::severalAlarmsOneAfterAnotherInCloseDateOrder()
{
    RunningApp app;
    QVERIFY(app.window);
    app.addBuying(QStringLiteral("closes-later"), closeIn(20), 20, true);
    app.addBuying(QStringLiteral("not-yet"), closeIn(18), 15, true);
    app.addBuying(QStringLiteral("closes-first"), closeIn(15), 15, true);

    QList<Seen> seen;
    test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *first) {
        seen.append(look(first, app));
        test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *second) {
            seen.append(look(second, app));
            snooze(second);
        });
        snooze(first);
    });
    app.window->alarmMonitor()->tick();

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].id, QStringLiteral("closes-first"));
    QCOMPARE(seen[0].minutes, QStringLiteral("15"));
    QCOMPARE(seen[1].id, QStringLiteral("closes-later"));
    QCOMPARE(seen[1].minutes, QStringLiteral("20"));
    QCOMPARE(seen[1].warningWindows, 1);
    QCOMPARE(seen[0].beepsBefore, 4);
    QCOMPARE(seen[1].beepsBefore, 8);
    QCOMPARE(app.platform->beeps, 8);
}

// The monitor remembers nothing: the same auction warns on every tick for
// as long as its minutes left equal its alarm.
void AlarmTest::snoozedAlarmWarnsAgainOnNextTick()
{
    RunningApp app;
    QVERIFY(app.window);
    app.addBuying(QStringLiteral("again"), closeIn(15), 15, true);

    for (int tick = 1; tick <= 2; ++tick) {
        Seen seen;
        test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
            seen = look(w, app);
            snooze(w);
        });
        app.window->alarmMonitor()->tick();
        QVERIFY2(seen.shown, qPrintable(QStringLiteral("no warning on tick %1").arg(tick)));
        QCOMPARE(seen.id, QStringLiteral("again"));
    }
    QCOMPARE(app.platform->beeps, 8);
}

// The timer keeps firing while the warning runs its own event loop; such a
// tick must not stack a second warning (nor beep again).
void AlarmTest::tickDuringWarningOpensNoSecondWindow()
{
    RunningApp app;
    QVERIFY(app.window);
    app.addBuying(QStringLiteral("once"), closeIn(15), 15, true);

    Seen during;
    int beepsAfterInnerTick = -1;
    QStringList openedByInnerTick;
    QString modalAfterInnerTick;
    test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
        during = look(w, app);
        app.window->alarmMonitor()->tick(); // a second warning would end in app.unexpected
        openedByInnerTick = app.unexpected.seen;
        beepsAfterInnerTick = app.platform->beeps;
        if (QWidget *modal = QApplication::activeModalWidget())
            modalAfterInnerTick = modal == w ? QStringLiteral("the first warning") : modal->objectName();
        snooze(w);
    });
    app.window->alarmMonitor()->tick();

    QVERIFY(during.shown);
    QVERIFY(during.monitorRunning);
    QVERIFY(during.monitorPointsAtIt);
    QCOMPARE(beepsAfterInnerTick, 4);
    QCOMPARE(during.warningWindows, 1);
    QCOMPARE(modalAfterInnerTick, QStringLiteral("the first warning"));
    QCOMPARE(openedByInnerTick, QStringList());
    QCOMPARE(app.window->findChildren<SnipeWindow *>().size(), 0);
    QVERIFY(!app.window->alarmMonitor()->isRunning());
}

// A query that fails is reported on every tick, once; a tick that arrives
// while that report is still on screen adds no second message.
void AlarmTest::failingQueryReportedOncePerTickWithoutStacking()
{
    RunningApp app;
    QVERIFY(app.window);
    app.folder.openSecondConnection()->execute(QStringLiteral("DROP TABLE buyingAlarms"));

    int messagesSeenByInnerTick = -1;
    bool runningDuringMessage = false;
    bool innerTickDone = false;
    app.platform->onMessage = [&](const ScriptedPlatform::Message &) {
        if (innerTickDone)
            return;
        innerTickDone = true;
        runningDuringMessage = app.window->alarmMonitor()->isRunning();
        app.window->alarmMonitor()->tick();
        messagesSeenByInnerTick = int(app.platform->messages.size());
    };

    app.window->alarmMonitor()->tick();
    QCOMPARE(app.platform->messages.size(), 1);
    QVERIFY(runningDuringMessage);
    QCOMPARE(messagesSeenByInnerTick, 1);

    // A copy: the list grows below.
    const ScriptedPlatform::Message m = app.platform->messages.first();
    QCOMPARE(m.title, QStringLiteral("Gavelry 2.1"));
    QCOMPARE(m.icon, MsgIcon::None);
    QVERIFY2(QRegularExpression(QStringLiteral("^Gavelry 2\\.1 Error # \\d+:\\S")).match(m.text).hasMatch(),
             qPrintable(m.text));

    // The next tick starts again from the query, and fails again.
    app.window->alarmMonitor()->tick();
    QCOMPARE(app.platform->messages.size(), 2);
    QCOMPARE(app.platform->messages.last().text, m.text);
    QCOMPARE(app.platform->beeps, 0);
    QCOMPARE(app.unexpected.seen, QStringList());
    QVERIFY(!app.window->alarmMonitor()->isRunning());
}

void AlarmTest::snipe_data()
{
    QTest::addColumn<Value>("hyperLink");
    QTest::addColumn<QStringList>("expectOpened");
    QTest::addColumn<QStringList>("expectMessages");

    const QString needLink = QStringLiteral("Hyperlink must be set first!");
    const QString link = QStringLiteral("https://www.example.com/itm/Tin-Robot?hash=item4a&_trksid=p2047675");
    QTest::newRow("no hyperlink") << Value::null() << QStringList() << QStringList{needLink};
    QTest::newRow("empty hyperlink") << Value(QStringLiteral("")) << QStringList() << QStringList{needLink};
    QTest::newRow("hyperlink") << Value(link) << QStringList{link} << QStringList();
}

// "Snipe" opens the auction's page and leaves the warning up; without a
// page it says so, with the error icon, and opens nothing.
void AlarmTest::snipe()
{
    QFETCH(Value, hyperLink);
    QFETCH(QStringList, expectOpened);
    QFETCH(QStringList, expectMessages);

    RunningApp app;
    QVERIFY(app.window);
    app.addBuying(QStringLiteral("S-1"), closeIn(10), 10, true, hyperLink);

    bool shown = false;
    bool stillOpenAfterSnipe = false;
    test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
        shown = true;
        auto *button = test::child<QPushButton>(w, QStringLiteral("cmdSnipe"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Snipe"));
        QTest::mouseClick(button, Qt::LeftButton);
        stillOpenAfterSnipe = w->isVisible() && QApplication::activeModalWidget() == w;
        snooze(w);
    });
    app.window->alarmMonitor()->tick();

    QVERIFY(shown);
    QVERIFY(stillOpenAfterSnipe);
    QCOMPARE(app.platform->opened, expectOpened);
    QCOMPARE(app.platform->messageTexts(), expectMessages);
    for (const ScriptedPlatform::Message &m : app.platform->messages) {
        QCOMPARE(m.icon, MsgIcon::Critical);
        QCOMPARE(m.title, QStringLiteral("Gavelry 2.1"));
        QCOMPARE(m.buttons, MsgButtons::Ok);
    }
}

// The one test on the real 10-second timer: an auction one minute and a few
// seconds short of its alarm is not warned about yet, and the running
// Timer1's first tick, once the alarm minute has come, warns about it.
void AlarmTest::runningTimerWarnsWhenAlarmMinuteArrives()
{
    RunningApp app(true);
    QVERIFY(app.window);
    QVERIFY(app.window->timer1()->isActive());
    QCOMPARE(app.window->timer1()->interval(), 10000);

    app.addBuying(QStringLiteral("by-timer"), closeIn(16, 5), 15, true);
    app.window->alarmMonitor()->tick(); // 16 minutes left: nothing yet
    QCOMPARE(app.unexpected.seen, QStringList());
    QCOMPARE(app.platform->beeps, 0);

    // Restarted, so that its first tick comes ten seconds after the auction
    // was placed: five seconds into the alarm minute.
    app.window->timer1()->start();
    Seen seen;
    test::onNextModal(
        QStringLiteral("frmSnipe"),
        [&](QWidget *w) {
            seen = look(w, app);
            snooze(w);
        },
        15000);
    QTRY_VERIFY_WITH_TIMEOUT(seen.shown, 15000);
    QCOMPARE(seen.id, QStringLiteral("by-timer"));
    QCOMPARE(seen.minutes, QStringLiteral("15"));
    QCOMPARE(seen.beepsBefore, 4);
}

// The machine sleeps ten minutes between two ticks (the clock seam jumps):
// the armed auctions whose warning fell in the gap are listed in one window,
// closed ones marked; ticks on either side of the gap list nothing.
void AlarmTest::alarmsMissedInASleepAreListed()
{
    RunningApp app;
    QVERIFY(app.window);
    const QDateTime asleep(QDate(2026, 1, 10), QTime(10, 0, 0));
    const auto at = [&](int minutes) { return asleep.addSecs(qint64(minutes) * 60); };
    app.addBuying(QStringLiteral("closed-in-gap"), at(8), 5, true, Value::null(), QStringLiteral("Brass lamp"));
    app.addBuying(QStringLiteral("open-after-gap"), at(14), 10, true, Value::null(), QStringLiteral("Tin robot"));
    app.addBuying(QStringLiteral("warned-before"), at(1).addSecs(30), 1, true); // the first tick's own minute
    app.addBuying(QStringLiteral("not-yet"), at(30), 5, true);
    app.addBuying(QStringLiteral("disarmed"), at(9), 5, false);
    app.addBuying(QStringLiteral("right-now"), at(15), 5, true); // the waking tick's own minute

    const auto guard = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    Clock::setFixedNow(asleep);
    QStringList warned;
    const auto noteWarning = [&](QWidget *w) {
        warned << test::child<QLabel>(w, QStringLiteral("idLabel"))->text();
        snooze(w);
    };
    test::onNextModal(QStringLiteral("frmSnipe"), noteWarning);
    app.window->alarmMonitor()->tick();
    QCOMPARE(warned, QStringList{QStringLiteral("warned-before")});
    Clock::setFixedNow(at(10));
    QList<QStringList> rows;
    test::onNextModal(QStringLiteral("frmMissedAlarms"), [&](QWidget *w) {
        auto *list = test::child<QTreeWidget>(w, QStringLiteral("lstMissed"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList row;
            for (int c = 0; c < 3; ++c)
                row << list->topLevelItem(i)->text(c);
            rows << row;
        }
        // The waking tick then warns of what falls due in its own minute.
        test::onNextModal(QStringLiteral("frmSnipe"), noteWarning);
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    app.window->alarmMonitor()->tick();

    QCOMPARE(rows, (QList<QStringList>{
                       {"closed-in-gap", "Brass lamp", generalDate(at(8)) + " (closed)"},
                       {"open-after-gap", "Tin robot", generalDate(at(14))},
                   }));
    QCOMPARE(warned, (QStringList{"warned-before", "right-now"}));
    // Four for each warning, one for the list.
    QCOMPARE(app.platform->beeps, 9);
    // Ten seconds later: an ordinary tick, nothing listed again.
    Clock::setFixedNow(at(10).addSecs(10));
    app.window->alarmMonitor()->tick();
    QVERIFY(!app.window->alarmMonitor()->isRunning());
}

void AlarmTest::missedAlarmsSayWhyAndOpenTheAuction_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("intro");
    QTest::newRow("no tick came") << "asleep"
        << "These alarms came due while Gavelry could not warn you (the computer was asleep or its clock changed):";
    QTest::newRow("warning left open") << "warning"
        << "These alarms came due while the warning for auction ending-now was left open, "
           "so Gavelry could not warn you of them:";
    QTest::newRow("restore held the program") << "restore"
        << "These alarms came due while Gavelry was restoring a backup and could not warn you:";
}

// The list of missed alarms says what kept the warnings back: ticks that
// never came, or ticks skipped while a warning stayed open or a restore
// ran. Double-click on a row opens that auction's page, Enter on a row
// without a page says so, and neither closes the list.
void AlarmTest::missedAlarmsSayWhyAndOpenTheAuction()
{
    QFETCH(QString, cause);
    QFETCH(QString, intro);
    RunningApp app;
    QVERIFY(app.window);
    AlarmMonitor *monitor = app.window->alarmMonitor();
    const QDateTime asleep(QDate(2026, 1, 10), QTime(10, 0, 0));
    const auto at = [&](int minutes) { return asleep.addSecs(qint64(minutes) * 60); };
    app.addBuying(QStringLiteral("lamp"), at(8), 5, true, Value(QStringLiteral("https://example.com/lamp")),
                  QStringLiteral("Brass lamp"));
    app.addBuying(QStringLiteral("robot"), at(14), 10, true, Value::null(), QStringLiteral("Tin robot"));
    if (cause == u"warning") {
        // Warned 15 minutes before its close, on the first tick, and again
        // 5 minutes before, on the waking tick.
        app.addBuying(QStringLiteral("ending-now"), at(15).addSecs(30), 15, true);
        app.db->execute(QStringLiteral("INSERT INTO buyingAlarms ([ID], [Alarm2]) VALUES ('ending-now', 5)"));
    }

    const auto guard = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    Clock::setFixedNow(asleep);
    if (cause == u"warning") {
        // The warning stays open for ten minutes; every tick meanwhile is
        // skipped.
        test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
            for (int minute = 1; minute < 10; ++minute) {
                Clock::setFixedNow(at(minute));
                monitor->tick();
            }
            snooze(w);
        });
    }
    monitor->tick();
    if (cause == u"restore") {
        HoldStill::Scope hold;
        Clock::setFixedNow(at(5));
        monitor->tick();
    }

    Clock::setFixedNow(at(10));
    QString introSeen;
    QStringList openedOnDoubleClick, messagesOnEnter;
    bool openAfterEnter = false;
    test::onNextModal(QStringLiteral("frmMissedAlarms"), [&](QWidget *w) {
        introSeen = test::child<QLabel>(w, QStringLiteral("lblMissedCause"))->text();
        auto *list = test::child<QTreeWidget>(w, QStringLiteral("lstMissed"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // A real double-click: press and release, then the double-click
        // (an item view takes it only on the item it saw pressed).
        const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        openedOnDoubleClick = app.platform->opened;
        list->setCurrentItem(list->topLevelItem(1));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        messagesOnEnter = app.platform->messageTexts();
        openAfterEnter = w->isVisible();
        // The tick goes on to warn of the auction that ends now.
        if (cause == u"warning")
            test::onNextModal(QStringLiteral("frmSnipe"), snooze);
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    monitor->tick();

    QCOMPARE(introSeen, intro);
    QCOMPARE(openedOnDoubleClick, QStringList{QStringLiteral("https://example.com/lamp")});
    QCOMPARE(messagesOnEnter, QStringList{QStringLiteral("Hyperlink must be set first!")});
    QVERIFY(openAfterEnter);
    QCOMPARE(app.unexpected.seen, QStringList());
}

// Up to three warnings per auction: [Alarm] and buyingAlarms' [Alarm2] and
// [Alarm3], each firing in its own minute; the window shows the warning's
// minutes. A zoned auction closes at its site's wall time, whatever its
// (stale) local [Close Date] says.
void AlarmTest::severalWarningsPerAuction_data()
{
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<QVariant>("alarm2");
    QTest::addColumn<QVariant>("alarm3");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QStringList>("shown"); // the minutes each warning showed
    QTest::addColumn<QDateTime>("now");

    const QVariant none;
    const QDateTime july(QDate(2026, 7, 14), QTime(9, 0, 0));
    QTest::newRow("first warning") << 60 * 60 + 30 << QVariant(15) << QVariant(2) << QString() << QStringList{"60"} << july;
    QTest::newRow("second warning") << 15 * 60 + 5 << QVariant(15) << QVariant(2) << QString() << QStringList{"15"} << july;
    QTest::newRow("third warning") << 2 * 60 + 59 << QVariant(15) << QVariant(2) << QString() << QStringList{"2"} << july;
    QTest::newRow("between warnings") << 14 * 60 + 59 << QVariant(15) << QVariant(2) << QString() << QStringList() << july;
    QTest::newRow("without further warnings") << 15 * 60 + 5 << none << none << QString() << QStringList() << july;
    QTest::newRow("same minutes twice warn once") << 60 * 60 + 1 << QVariant(60) << none << QString()
                                                  << QStringList{"60"} << july;
    QTest::newRow("out of range is ignored") << 90 * 60 + 1 << QVariant(90) << none << QString() << QStringList() << july;
    QTest::newRow("zoned: the site's wall time counts")
        << 15 * 60 + 20 << QVariant(15) << none << QStringLiteral("Asia/Kolkata") << QStringList{"15"} << july;
    // New York's clocks go back at 2:00 on 1 November: at 1:50 EDT, a close
    // 15 minutes later reads 1:05 on the local clock, the hour's second
    // pass. The site (Berlin) tells the moment; it is found all the same.
    QTest::newRow("across the local clocks going back")
        << 15 * 60 + 30 << QVariant(15) << none << QStringLiteral("Europe/Berlin") << QStringList{"15"}
        << QDateTime(QDate(2026, 11, 1), QTime(5, 50, 0), QTimeZone::utc()).toLocalTime();
}

void AlarmTest::severalWarningsPerAuction()
{
    QFETCH(int, secondsLeft);
    QFETCH(QVariant, alarm2);
    QFETCH(QVariant, alarm3);
    QFETCH(QString, zone);
    QFETCH(QStringList, shown);
    QFETCH(QDateTime, now);
    RunningApp app;
    QVERIFY(app.window);
    const auto guard = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    Clock::setFixedNow(now);
    const QDateTime close = now.addSecs(secondsLeft);
    // A zoned auction's local close is stored 45 seconds off, enough to say
    // 16 minutes where the site's own time says 15.
    app.addBuying(QStringLiteral("multi"), zone.isEmpty() ? close : close.addSecs(45), 60, true);
    const QDateTime siteClose = close.toTimeZone(QTimeZone(zone.toLatin1()));
    app.db->execute(QStringLiteral("INSERT INTO buyingAlarms ([ID], [Close Zone], [Zone Close Date], [Alarm2], [Alarm3]) "
                                   "VALUES ('multi', :zone, :site, :a2, :a3)"),
                    {{QStringLiteral("zone"), zone.isEmpty() ? Value::null() : Value(zone)},
                     {QStringLiteral("site"), zone.isEmpty() ? Value::null()
                                                             : Value(siteClose.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
                     {QStringLiteral("a2"), alarm2.isValid() ? Value(alarm2.toInt()) : Value::null()},
                     {QStringLiteral("a3"), alarm3.isValid() ? Value(alarm3.toInt()) : Value::null()}});

    QStringList seen;
    const std::function<void(QWidget *)> note = [&](QWidget *w) {
        seen << test::child<QLabel>(w, QStringLiteral("timeRemainingLabel"))->text();
        snooze(w);
    };
    for (int i = 0; i < shown.size(); ++i)
        test::onNextModal(QStringLiteral("frmSnipe"), note);
    app.window->alarmMonitor()->tick();
    QCOMPARE(seen, shown);
    QCOMPARE(app.platform->beeps, 4 * int(shown.size()));
    QCOMPARE(app.unexpected.seen, QStringList());
}

// Alarms fire on the servers' time once a reading says the computer's clock
// is off, not on the wrong clock.
void AlarmTest::warningsFollowTheCorrectedClock_data()
{
    QTest::addColumn<int>("offsetSeconds"); // server less computer
    QTest::addColumn<int>("minutesLeftByComputer");
    QTest::addColumn<bool>("warns");
    QTest::newRow("computer 5 min behind, 20 left by it") << 300 << 20 << true;
    QTest::newRow("computer 5 min behind, 15 left by it") << 300 << 15 << false;
    QTest::newRow("computer 5 min ahead, 10 left by it") << -300 << 10 << true;
    QTest::newRow("computer right") << 0 << 15 << true;
}

void AlarmTest::warningsFollowTheCorrectedClock()
{
    QFETCH(int, offsetSeconds);
    QFETCH(int, minutesLeftByComputer);
    QFETCH(bool, warns);
    RunningApp app;
    QVERIFY(app.window);
    const QDateTime now(QDate(2026, 3, 2), QTime(20, 0, 0));
    const auto guard = qScopeGuard([] {
        Clock::setFixedNow(std::nullopt);
        ServerClock::instance().reset();
    });
    Clock::setFixedNow(now);
    ServerClock::instance().record({qint64(offsetSeconds) * 1000, now.toUTC(), QStringLiteral("auctions.example")});
    app.addBuying(QStringLiteral("offset"), now.addSecs(qint64(minutesLeftByComputer) * 60 + 30), 15, true);

    bool shown = false;
    if (warns)
        test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
            shown = test::child<QLabel>(w, QStringLiteral("timeRemainingLabel"))->text() == u"15";
            snooze(w);
        });
    app.window->alarmMonitor()->tick();
    QCOMPARE(shown, warns);
    QCOMPARE(app.unexpected.seen, QStringList());
}

// With the window switched off a warning shows nothing and does not beep;
// with its sound repeating, it beeps on until it is closed.
void AlarmTest::warningWindowCanBeOffOrRepeatItsSound()
{
    RunningApp app;
    QVERIFY(app.window);
    // Only the ticks of the test: the waits below would let Timer1 warn too.
    app.window->timer1()->stop();
    app.addBuying(QStringLiteral("quiet"), closeIn(15), 15, true);
    app.db->execute(QStringLiteral("UPDATE userinfo SET [AlarmWindow] = 0"));
    app.window->alarmMonitor()->tick();
    QCOMPARE(app.platform->beeps, 0);
    QCOMPARE(app.unexpected.seen, QStringList());

    app.db->execute(QStringLiteral("UPDATE userinfo SET [AlarmWindow] = 1, [AlarmSoundRepeat] = 1"));
    app.unexpected.allow(QStringLiteral("frmSnipe")); // it stays open a while on purpose
    bool repeated = false;
    test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
        // Four beeps before the window, then one every RepeatSoundMs.
        QTRY_VERIFY_WITH_TIMEOUT(app.platform->beeps >= 4 + 2, SnipeWindow::RepeatSoundMs * 5);
        repeated = true;
        snooze(w);
    }, 30000);
    app.window->alarmMonitor()->tick();
    QVERIFY(repeated);
    const int beepsAtClose = app.platform->beeps;
    QTest::qWait(SnipeWindow::RepeatSoundMs + 500);
    QCOMPARE(app.platform->beeps, beepsAtClose);
}

// View > Alarm Health: the clock reading, the next warnings in due order
// with the channels they go to, every channel's record, and the warnings
// missed, newest first; it follows the monitor's ticks.
void AlarmTest::healthWindowAnswersWillIBeWarned()
{
    RunningApp app;
    QVERIFY(app.window);
    const QDateTime now(QDate(2026, 5, 4), QTime(12, 0, 0));
    const auto guard = qScopeGuard([] {
        Clock::setFixedNow(std::nullopt);
        ServerClock::instance().reset();
    });
    Clock::setFixedNow(now);
    const auto at = [&](int minutes) { return now.addSecs(qint64(minutes) * 60); };
    app.addBuying(QStringLiteral("soon"), at(30), 10, true, Value::null(), QStringLiteral("Clock"));
    app.db->execute(QStringLiteral("INSERT INTO buyingAlarms ([ID], [Alarm2]) VALUES ('soon', 25)"));
    app.addBuying(QStringLiteral("later"), at(90), 60, true, Value::null(), QStringLiteral("Lamp"));
    app.addBuying(QStringLiteral("off"), at(40), 5, false);
    app.db->execute(QStringLiteral("UPDATE userinfo SET [AlarmPush] = 1"));
    app.db->execute(QStringLiteral("INSERT INTO alarmChannels ([Channel], [Last Error], [Last Error Date]) "
                                   "VALUES ('push', 'The push server answered 500', '2026-05-04 11:00:00')"));
    ServerClock::instance().record({-302'000, now.toUTC(), QStringLiteral("auctions.example")});

    app.action(QStringLiteral("mnuViewAlarmHealth"))->trigger();
    AlarmHealthWindow *window = AlarmHealthWindow::openInstance();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    const auto rows = [&](const char *name) {
        QList<QStringList> all;
        auto *tree = test::child<QTreeWidget>(window, QString::fromLatin1(name));
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
            QStringList row;
            for (int c = 0; c < tree->columnCount(); ++c)
                row << tree->topLevelItem(i)->text(c);
            all << row;
        }
        return all;
    };
    QCOMPARE(test::child<QLabel>(window, QStringLiteral("lblClockOffset"))->text(),
             QStringLiteral("This computer's clock is 5 min 2 s ahead of auctions.example (checked %1): "
                            "warnings use the corrected time.")
                 .arg(generalDate(now)));
    // By the corrected clock it is 11:54:58.
    const QString channels = QStringLiteral("Warning window, Push to phone");
    QCOMPARE(rows("lstNextWarnings"),
             (QList<QStringList>{{generalDate(at(5)), "soon", "Clock", "25 min before (second)", channels},
                                 {generalDate(at(20)), "soon", "Clock", "10 min before (first)", channels},
                                 {generalDate(at(30)), "later", "Lamp", "60 min before (first)", channels}}));
    QCOMPARE(rows("lstChannels"),
             (QList<QStringList>{{"Warning window", "on", "", "", ""},
                                 {"Desktop notification", "off", "", "", ""},
                                 {"Push to phone", "on", "", "",
                                  generalDate(at(-60)) + ": The push server answered 500"},
                                 {"E-mail", "off", "", "", ""}}));
    QCOMPARE(rows("lstMissedHistory"), (QList<QStringList>{{"No warning was missed.", "", "", "", ""}}));

    // A sleep over the second warning of "soon": listed, then kept.
    app.window->alarmMonitor()->tick();
    Clock::setFixedNow(at(12));
    test::onNextModal(QStringLiteral("frmMissedAlarms"), [](QWidget *w) {
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    app.window->alarmMonitor()->tick();
    QCOMPARE(rows("lstMissedHistory"),
             (QList<QStringList>{{generalDate(at(7).addSecs(-2)), "soon", "Clock", generalDate(at(5)),
                                  "the computer was asleep or its clock changed"}}));
    QCOMPARE(rows("lstNextWarnings").size(), 2);
    window->close();
    QCOMPARE(app.unexpected.seen, QStringList());
}

// A warning goes to the channels once: not again on the next tick of its
// minute, nor after a restart; and while a warning window is open, what
// falls due meanwhile still goes out.
void AlarmTest::channelsGetEachWarningOnce()
{
    PushServer push;
    QVERIFY2(push.start(), qPrintable(push.errorString()));
    RunningApp app;
    QVERIFY(app.window);
    app.db->execute(QStringLiteral("UPDATE userinfo SET [AlarmPush] = 1, [PushServer] = :url, [PushTopic] = 'trader'"),
                    {{QStringLiteral("url"), Value(push.url())}});
    const QDateTime now(QDate(2026, 6, 1), QTime(18, 0, 0));
    const auto guard = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    Clock::setFixedNow(now);
    app.addBuying(QStringLiteral("first"), now.addSecs(15 * 60 + 30), 15, true, Value::null(), QStringLiteral("Lamp"));
    app.addBuying(QStringLiteral("second"), now.addSecs(17 * 60 + 30), 15, true, Value::null(), QStringLiteral("Vase"));
    const auto titles = [&] {
        QStringList seen;
        for (const QJsonObject &post : push.posts())
            seen << post.value(QStringLiteral("headers")).toObject().value(QStringLiteral("title")).toString();
        return seen;
    };

    // The window of "first" stays open two minutes; "second" falls due then.
    QStringList pushedWhileOpen;
    test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
        QTRY_COMPARE(titles(), QStringList{QStringLiteral("Auction ending: Lamp")});
        Clock::setFixedNow(now.addSecs(120));
        app.window->alarmMonitor()->tick();
        QTRY_COMPARE(titles().size(), 2);
        pushedWhileOpen = titles();
        snooze(w);
    });
    app.window->alarmMonitor()->tick();
    QCOMPARE(pushedWhileOpen, (QStringList{"Auction ending: Lamp", "Auction ending: Vase"}));

    // The next tick in the same minute warns on screen again, but pushes
    // nothing; nor does a monitor started afresh.
    Clock::setFixedNow(now.addSecs(130));
    test::onNextModal(QStringLiteral("frmSnipe"), snooze);
    app.window->alarmMonitor()->tick();
    AlarmMonitor restarted(app.window);
    test::onNextModal(QStringLiteral("frmSnipe"), snooze);
    restarted.tick();
    QTest::qWait(300);
    QCOMPARE(titles().size(), 2);
    const auto delivered = app.db->openRecordSet(
        QStringLiteral("SELECT [ID] || '/' || [Channel] || '/' || [Result] FROM alarmDeliveries ORDER BY [ID], [Channel]"),
        RecordSetType::Snapshot);
    QStringList rows;
    for (const auto &row : delivered->getRows())
        rows << row.at(0).displayText();
    QCOMPARE(rows, (QStringList{"first/push/delivered", "first/sent/", "second/push/delivered", "second/sent/"}));
    QCOMPARE(app.unexpected.seen, QStringList());
}

// A channel that fails is told once in the status bar, and the word goes
// when it delivers again.
void AlarmTest::channelFailureToldInTheStatusBar()
{
    PushServer failing(PushServer::Fail);
    PushServer working;
    QVERIFY2(failing.start(), qPrintable(failing.errorString()));
    QVERIFY2(working.start(), qPrintable(working.errorString()));
    RunningApp app;
    QVERIFY(app.window);
    app.db->execute(QStringLiteral("UPDATE userinfo SET [AlarmWindow] = 0, [AlarmPush] = 1, [PushServer] = :url, "
                                   "[PushTopic] = 'trader'"),
                    {{QStringLiteral("url"), Value(failing.url())}});
    const QDateTime now(QDate(2026, 6, 1), QTime(18, 0, 0));
    const auto guard = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    Clock::setFixedNow(now);
    app.addBuying(QStringLiteral("a"), now.addSecs(15 * 60 + 30), 15, true);
    app.addBuying(QStringLiteral("b"), now.addSecs(16 * 60 + 30), 15, true);
    auto *label = app.window->findChild<QLabel *>(QStringLiteral("lblAlarmChannel"));
    QVERIFY(label);
    QVERIFY(label->isHidden());

    app.window->alarmMonitor()->tick();
    QTRY_VERIFY(label->isVisible());
    QVERIFY2(label->text().startsWith(QStringLiteral("Alarm warnings by Push to phone fail: ")), qPrintable(label->text()));

    app.db->execute(QStringLiteral("UPDATE userinfo SET [PushServer] = :url"), {{QStringLiteral("url"), Value(working.url())}});
    Clock::setFixedNow(now.addSecs(60));
    app.window->alarmMonitor()->tick();
    QTRY_COMPARE(working.posts().size(), 1);
    QTRY_VERIFY(label->isHidden());
}

// In the running program: while the warning of one auction is open, Timer1
// keeps ticking, and the warning of another that falls due meanwhile goes
// to the channels (the window waits until the first is closed).
void AlarmTest::timerKeepsTickingWhileAWarningIsOpen()
{
    PushServer push;
    QVERIFY2(push.start(), qPrintable(push.errorString()));
    RunningApp app(true);
    QVERIFY(app.window);
    app.window->clockCheck()->stop();
    app.db->execute(QStringLiteral("UPDATE userinfo SET [AlarmPush] = 1, [PushServer] = :url, [PushTopic] = 'trader'"),
                    {{QStringLiteral("url"), Value(push.url())}});
    const QDateTime now(QDate(2026, 6, 1), QTime(18, 0, 0));
    const auto guard = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    Clock::setFixedNow(now);
    app.addBuying(QStringLiteral("open"), now.addSecs(15 * 60 + 30), 15, true, Value::null(), QStringLiteral("Lamp"));
    app.addBuying(QStringLiteral("meanwhile"), now.addSecs(20 * 60 + 30), 15, true, Value::null(), QStringLiteral("Vase"));

    int postsWhileOpen = -1;
    test::onNextModal(QStringLiteral("frmSnipe"), [&](QWidget *w) {
        QTRY_COMPARE(push.posts().size(), 1);
        Clock::setFixedNow(now.addSecs(5 * 60));
        QTRY_COMPARE_WITH_TIMEOUT(push.posts().size(), 2, 15000);
        postsWhileOpen = int(push.posts().size());
        app.window->timer1()->stop();
        snooze(w);
    }, 30000);
    app.window->timer1()->setInterval(200);
    app.window->timer1()->start();
    QTRY_COMPARE_WITH_TIMEOUT(postsWhileOpen, 2, 30000);
    test::closeAllModals();
    app.unexpected.seen.clear(); // the second auction's own window, once the first closed
}

QTEST_MAIN(AlarmTest)
#include "tst_alarms.moc"
