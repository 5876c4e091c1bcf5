// The channels a warning goes to besides the window, each against a real
// peer on this computer: the desktop notification through a notification
// service on a private session bus, the push through a server that takes
// posts as ntfy does, the mail through aiosmtpd. Then the dispatcher: only
// the channels switched on, all at once, each outcome in alarmChannels, a
// failure told once.

#include "support/DBusSession.h"
#include "support/PushServer.h"
#include "support/ScriptedPlatform.h"
#include "support/SmtpServer.h"
#include "support/TestAppFolder.h"

#include "alarms/AlarmChannelsPage.h"
#include "alarms/AlarmDispatcher.h"
#include "alarms/MailChannel.h"
#include "alarms/NotificationChannel.h"
#include "alarms/PushChannel.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/platform/Clock.h"
#include "core/platform/HoldStill.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "core/ui/PreferencesDialog.h"
#include "net/CurlMulti.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace gavelry;
using test::NotificationService;
using test::PushServer;
using test::ScriptedPlatform;
using test::SmtpServer;
using test::TestAppFolder;

namespace {

// Upper bound for every wait in this file. QTRY_COMPARE_WITH_TIMEOUT and qWaitFor poll until their
// condition holds, so a passing test rarely waits this long.
constexpr int WaitMs = 15000;

// A fixed closing time that every warning carries, so the title and body a test compares do not
// depend on when the test runs.
const QDateTime Close(QDate(2026, 12, 16), QTime(14, 30));

// Builds one warning for the auction and number given. Passing an empty url makes a warning
// without a page; the notification and push tests expect such a warning to drop the "open" action
// and the click header.
AlarmMessage warning(const QString &id = QStringLiteral("4711-08"), int number = 1,
                     const QString &url = QStringLiteral("https://auctions.example.com/item/4711-08"))
{
    AlarmMessage message;
    message.auctionId = id;
    message.item = QStringLiteral("Tin robot");
    message.url = url;
    message.close = Close;
    message.minutes = 15;
    message.warning = number;
    return message;
}

// A fresh application folder with recorded message boxes; the userinfo row
// set as a test needs it.
struct Fixture
{
    // Declared before db, so db is destroyed first: members are destroyed in reverse order of
    // declaration, and the database is released before its folder goes away.
    TestAppFolder folder;
    std::shared_ptr<Database> db;
    // Records the pages opened and the message box texts. Many tests end by checking that
    // messageTexts() is empty, which shows a failure was reported through the channel and never as
    // a box.
    ScriptedPlatform *platform = nullptr;

    Fixture()
    {
        platform = ScriptedPlatform::install();
        db = folder.openAsApplication();
    }

    // Appends the assignments to "UPDATE userinfo SET " as SQL text, so values that vary must go
    // through named parameters. It then reloads the preferences so the code under test sees the
    // change. Example: set("AlarmMail = 0") runs "UPDATE userinfo SET AlarmMail = 0".
    void set(const QString &assignments, const Parameters &parameters = {})
    {
        db->execute(QStringLiteral("UPDATE userinfo SET ") + assignments, parameters);
        loadPreferences();
    }

    // The topic is always gavelry-trader, which is why the posts arrive at the path
    // /gavelry-trader. An empty token is passed on as it is. pushPostsWarning passes the server
    // with a trailing slash and still expects that same path.
    void pushTo(const QString &server, const QString &token = QString())
    {
        set(QStringLiteral("PushServer = :server, PushTopic = 'gavelry-trader', PushToken = :token"),
            {{QStringLiteral("server"), Value(server)}, {QStringLiteral("token"), Value(token)}});
    }

    // Uses the one address as both sender and recipient and points SMTPHost at the local test
    // server.
    void mailThrough(const SmtpServer &server)
    {
        set(QStringLiteral("Email = 'ann@example.com', SMTPHost = :host"),
            {{QStringLiteral("host"), Value(server.host())}});
    }

    // Whether a channel's row has a date in this column.
    bool hasDate(const QString &key, const QString &column) const
    {
        // True only when the channel has a row and the column holds a DateTime. A missing row or a
        // null column both give false.
        const auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM alarmChannels WHERE [Channel] = :key"),
                                          RecordSetType::Snapshot, {{QStringLiteral("key"), Value(key)}});
        return !rs->eof() && rs->field(column).kind() == Value::Kind::DateTime;
    }

    // One column of a channel's row in alarmChannels; "<no row>" without.
    QString channelRow(const QString &key, const QString &column) const
    {
        // The three results "<no row>", "<null>" and the column text let a test tell a channel
        // that never wrote its row from one whose row exists with this column still empty.
        const auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM alarmChannels WHERE [Channel] = :key"),
                                          RecordSetType::Snapshot, {{QStringLiteral("key"), Value(key)}});
        if (rs->eof())
            return QStringLiteral("<no row>");
        const Value value = rs->field(column);
        return value.isNull() ? QStringLiteral("<null>") : value.displayText();
    }
};

// The outcome of one channel's sends, as its signals told it.
struct Outcomes
{
    // The spies record only from construction on, so each test creates Outcomes before calling
    // send. A signal sent earlier would not be counted.
    explicit Outcomes(AlarmChannel *channel)
        : delivered(channel, &AlarmChannel::delivered)
        , failed(channel, &AlarmChannel::failed)
    {
    }
    // Counts delivered and failed signals together, in any mix. For example, wait(2) after two
    // sends returns once both have an outcome. It gives false on timeout, so callers wrap it in
    // QVERIFY.
    bool wait(int count = 1) const
    {
        return QTest::qWaitFor([&] { return delivered.count() + failed.count() >= count; }, WaitMs);
    }
    // Takes the second argument of the i-th failed signal. QList::value gives an empty list when i
    // is past the end, so with no failure this returns an empty string, which pushPostsWarning
    // compares against.
    QString failure(int i = 0) const { return failed.value(i).value(1).toString(); }

    QSignalSpy delivered;
    QSignalSpy failed;
};

QString header(const QJsonObject &post, const char *name)
{
    return post.value(QLatin1String("headers")).toObject().value(QLatin1String(name)).toString(
        QStringLiteral("<none>"));
}

// A value that is not an array yields an empty list, and an element that is not a string becomes
// an empty string.
QStringList strings(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out.append(v.toString());
    return out;
}

} // namespace

class tst_AlarmChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void notificationShowsWarning_data();
    void notificationShowsWarning();
    void notificationActionOpensAuctionPage();
    void noNotificationServiceFails();

    void pushPostsWarning_data();
    void pushPostsWarning();
    void pushRefused_data();
    void pushRefused();

    void mailGoesToOwnAddress();
    void mailWithoutSettingsFails_data();
    void mailWithoutSettingsFails();

    void dispatchOnlyToChannelsSwitchedOn();
    void failureToldOnceUntilDeliveredAgain();
    void testOutcomeRecordedApart();
    void stalledPushDelaysNoOtherChannel();
    void outcomeWaitsWhileLongWorkHoldsDatabase();

    void pageSavesWithTheWindow();
    void pageSendTestShowsOutcome_data();
    void pageSendTestShowsOutcome();

private:
    // One private session bus for the whole run. Only tests that start a NotificationService on it
    // have a notification service, so every other test sees none.
    test::DBusSession m_bus;
};

void tst_AlarmChannels::initTestCase()
{
    // Set up once for the run, before any push or mail channel is created.
    CurlMulti::globalInit();
    // Before anything touches the session bus: Qt connects to it once.
    QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
}

// The actions travel as a flat list of key and label pairs. A warning without a page is expected
// to carry no actions at all.
void tst_AlarmChannels::notificationShowsWarning_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("actions");

    QTest::newRow("with a page") << QStringLiteral("https://auctions.example.com/item/4711-08")
                                 << QStringList{QStringLiteral("open"), QStringLiteral("Open auction")};
    QTest::newRow("without a page") << QString() << QStringList();
}

void tst_AlarmChannels::notificationShowsWarning()
{
    QFETCH(QString, url);
    QFETCH(QStringList, actions);
    Fixture f;
    NotificationService service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));

    NotificationChannel channel;
    Outcomes outcomes(&channel);
    const AlarmMessage message = warning(QStringLiteral("4711-08"), 1, url);
    channel.send(message);
    QVERIFY(outcomes.wait());
    QCOMPARE(outcomes.failed.count(), 0);

    // The service records the notification on its own schedule, so it is polled separately even
    // after the channel has reported delivery.
    QTRY_COMPARE_WITH_TIMEOUT(service.notifications().size(), 1, WaitMs);
    const QJsonObject shown = service.notifications().constFirst();
    QCOMPARE(shown.value(QLatin1String("app")).toString(), QStringLiteral("Gavelry"));
    QCOMPARE(shown.value(QLatin1String("summary")).toString(), message.title());
    QCOMPARE(shown.value(QLatin1String("body")).toString(), message.body());
    QCOMPARE(strings(shown.value(QLatin1String("actions"))), actions);
    // Critical, and the server's own timeout.
    QCOMPARE(shown.value(QLatin1String("hints")).toObject().value(QLatin1String("urgency")).toInt(), 2);
    QCOMPARE(shown.value(QLatin1String("timeout")).toInt(), -1);
}

// The click reaches the page of the notification it was made on, and only
// the "open" action opens anything.
void tst_AlarmChannels::notificationActionOpensAuctionPage()
{
    Fixture f;
    NotificationService service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    NotificationChannel channel;
    Outcomes outcomes(&channel);
    const QString first = QStringLiteral("https://auctions.example.com/item/1");
    const QString second = QStringLiteral("https://auctions.example.com/item/2");
    channel.send(warning(QStringLiteral("1"), 1, first));
    channel.send(warning(QStringLiteral("2"), 1, second));
    QVERIFY(outcomes.wait(2));
    QTRY_COMPARE_WITH_TIMEOUT(service.notifications().size(), 2, WaitMs);
    // The ids are the ones the service handed out, read back in arrival order. Index 1 is the
    // notification for the second auction.
    const auto idOf = [&](int i) { return uint(service.notifications().at(i).value(QLatin1String("id")).toInt()); };

    // Opening the second notification first shows that the click goes by notification id, not to
    // the most recent page.
    service.invoke(idOf(1), QStringLiteral("open"));
    QTRY_COMPARE_WITH_TIMEOUT(f.platform->opened, QStringList{second}, WaitMs);
    // A dismiss action, an id the service never issued and then a real "open" follow. Only the
    // last one may add a page, so once the size reaches 2 the list must be the second page
    // followed by the first.
    service.invoke(idOf(0), QStringLiteral("dismiss"));
    service.invoke(idOf(1) + 100, QStringLiteral("open"));
    service.invoke(idOf(0), QStringLiteral("open"));
    QTRY_COMPARE_WITH_TIMEOUT(f.platform->opened.size(), 2, WaitMs);
    QCOMPARE(f.platform->opened, (QStringList{second, first}));
}

// No NotificationService is started here, so nothing on the private bus answers the channel.
void tst_AlarmChannels::noNotificationServiceFails()
{
    Fixture f;
    NotificationChannel channel;
    Outcomes outcomes(&channel);
    QElapsedTimer clock;
    clock.start();
    channel.send(warning());
    // Nothing is waited for on the way in.
    QVERIFY(clock.elapsed() < 1000);
    // The failure arrives later through the failed signal with the channel's own no-service text,
    // and no message box is shown.
    QVERIFY(outcomes.wait());
    QCOMPARE(outcomes.delivered.count(), 0);
    QCOMPARE(outcomes.failure(), NotificationChannel::noServiceText());
    QCOMPARE(f.platform->messageTexts(), QStringList());
}

void tst_AlarmChannels::pushPostsWarning_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QString>("click");

    const QString page = QStringLiteral("https://auctions.example.com/item/4711-08");
    // Warning 1 goes at priority high. The token tk_secret comes back as "Bearer tk_secret".
    QTest::newRow("first warning, token") << 1 << QStringLiteral("Tin robot") << QStringLiteral("tk_secret") << page
                                          << QStringLiteral("Auction ending: Tin robot") << QStringLiteral("high")
                                          << QStringLiteral("Bearer tk_secret") << page;
    // Warning 3 is expected at priority max, while warnings 1 and 2 go at high. The empty token
    // leaves the authorization header out.
    QTest::newRow("third warning is the last") << 3 << QStringLiteral("Tin robot") << QString() << page
                                               << QStringLiteral("Auction ending: Tin robot") << QStringLiteral("max")
                                               << QStringLiteral("<none>") << page;
    // Outside ASCII the title goes as an encoded word; a line break in the
    // name cannot start a header of its own; no page, no click.
    QTest::newRow("name beyond ASCII") << 2 << QStringLiteral("Blechroboter für Müller") << QString() << QString()
                                       << QStringLiteral("=?UTF-8?B?QXVjdGlvbiBlbmRpbmc6IEJsZWNocm9ib3RlciBmw7xyIE3DvGxsZXI=?=")
                                       << QStringLiteral("high") << QStringLiteral("<none>") << QStringLiteral("<none>");
    QTest::newRow("line break in the name") << 1 << QStringLiteral("Tin robot\r\nX-Evil: 1") << QString() << page
                                            << QStringLiteral("Auction ending: Tin robot  X-Evil: 1")
                                            << QStringLiteral("high") << QStringLiteral("<none>") << page;
}

void tst_AlarmChannels::pushPostsWarning()
{
    QFETCH(int, number);
    QFETCH(QString, item);
    QFETCH(QString, token);
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(QString, priority);
    QFETCH(QString, authorization);
    QFETCH(QString, click);
    Fixture f;
    PushServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Plain http carries the token to this computer only.
    f.pushTo(server.url() + u'/', token);

    PushChannel channel;
    Outcomes outcomes(&channel);
    // The item is overwritten after warning(), so the name from the data row reaches the title
    // header.
    AlarmMessage message = warning(QStringLiteral("4711-08"), number, url);
    message.item = item;
    channel.send(message);
    QVERIFY(outcomes.wait());
    QCOMPARE(outcomes.failure(), QString());
    QCOMPARE(outcomes.delivered.count(), 1);

    // Exactly one post is expected: the warning goes out once and is not repeated.
    const QList<QJsonObject> posts = server.posts();
    QCOMPARE(posts.size(), 1);
    const QJsonObject post = posts.constFirst();
    QCOMPARE(post.value(QLatin1String("path")).toString(), QStringLiteral("/gavelry-trader"));
    QCOMPARE(post.value(QLatin1String("body")).toString(), message.body());
    QCOMPARE(header(post, "title"), title);
    QCOMPARE(header(post, "priority"), priority);
    QCOMPARE(header(post, "tags"), QStringLiteral("alarm_clock"));
    QCOMPARE(header(post, "click"), click);
    QCOMPARE(header(post, "authorization"), authorization);
    QCOMPARE(header(post, "x-evil"), QStringLiteral("<none>"));
    QCOMPARE(f.platform->messageTexts(), QStringList());
}

// "<local>" aims the channel at the test server running in the row's mode. The posts column is the
// number of posts that server recorded. It is 0 where the channel refuses before sending and 1
// where the server saw the post, including the redirect, which is not followed.
void tst_AlarmChannels::pushRefused_data()
{
    QTest::addColumn<QString>("server"); // "<local>": the test server
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("posts");

    // The token with a plain http address on another host is refused, and the failure text names
    // that host.
    QTest::newRow("token over plain http to another host")
        << QStringLiteral("http://push.example.com") << int(PushServer::Ok) << QStringLiteral("tk_secret")
        << QStringLiteral("The push access token is not sent over plain http to push.example.com") << 0;
    QTest::newRow("no server") << QString() << int(PushServer::Ok) << QString()
                               << QStringLiteral("No push server and topic are set in the preferences.") << 0;
    QTest::newRow("not http") << QStringLiteral("ftp://push.example.com") << int(PushServer::Ok) << QString()
                              << QStringLiteral("is not an http:// or https:// address.") << 0;
    QTest::newRow("server error") << QStringLiteral("<local>") << int(PushServer::Fail) << QString()
                                  << QStringLiteral("500") << 1;
    // Sent on elsewhere is not taken: the post is not followed.
    QTest::newRow("redirected") << QStringLiteral("<local>") << int(PushServer::Redirect) << QStringLiteral("tk_secret")
                                << QStringLiteral("it answered with status 302") << 1;
}

void tst_AlarmChannels::pushRefused()
{
    QFETCH(QString, server);
    QFETCH(int, mode);
    QFETCH(QString, token);
    QFETCH(QString, failure);
    QFETCH(int, posts);
    Fixture f;
    // The local server is started in every row, even when the row points elsewhere, so posts() can
    // be checked the same way each time.
    PushServer local{PushServer::Mode(mode)};
    QVERIFY2(local.start(), qPrintable(local.errorString()));
    f.pushTo(server == QLatin1String("<local>") ? local.url() : server, token);

    PushChannel channel;
    Outcomes outcomes(&channel);
    channel.send(warning());
    QVERIFY(outcomes.wait());
    QCOMPARE(outcomes.delivered.count(), 0);
    // contains rather than equality, because the data rows give only the part of the failure text
    // that matters. For example, "500" for the server error.
    QVERIFY2(outcomes.failure().contains(failure), qPrintable(outcomes.failure()));
    // In the rows that set a token, the failure text must not contain it.
    QVERIFY2(token.isEmpty() || !outcomes.failure().contains(token), "the token is never shown");
    QCOMPARE(local.posts().size(), posts);
    QCOMPARE(f.platform->messageTexts(), QStringList());
}

void tst_AlarmChannels::mailGoesToOwnAddress()
{
    Fixture f;
    SmtpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    f.mailThrough(server);

    MailChannel channel;
    Outcomes outcomes(&channel);
    const AlarmMessage message = warning();
    channel.send(message);
    QVERIFY(outcomes.wait());
    QCOMPARE(outcomes.failure(), QString());

    // A single envelope, with the user's own address as both the sender and the only recipient.
    QCOMPARE(server.envelopes().size(), 1);
    QCOMPARE(server.envelopes().constFirst().sender, QStringLiteral("ann@example.com"));
    QCOMPARE(server.envelopes().constFirst().recipients, QStringList{QStringLiteral("ann@example.com")});
    const QByteArray mail = server.messages().constFirst();
    QVERIFY2(mail.contains("\r\nTo: ann@example.com\r\n"), mail.constData());
    QVERIFY2(mail.contains("\r\nFrom: ann@example.com\r\n"), mail.constData());
    QVERIFY2(mail.contains("\r\nSubject: Auction ending: Tin robot\r\n"), mail.constData());
    // The body is expected after the blank line that ends the headers, followed by another blank
    // line and the auction page on a line of its own.
    QVERIFY2(mail.contains("\r\n\r\n" + message.body().toUtf8() + "\r\n\r\nhttps://auctions.example.com/item/4711-08\r\n"),
             mail.constData());
}

void tst_AlarmChannels::mailWithoutSettingsFails_data()
{
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<QString>("failure");

    // Two different ways of missing a setting: an empty address and a NULL host. Each fails with
    // its own text.
    QTest::newRow("no address") << QStringLiteral("Email = '', SMTPHost = 'mail.example.com'")
                                << QStringLiteral("No e-mail address of yours is set in the preferences.");
    QTest::newRow("no host") << QStringLiteral("Email = 'ann@example.com', SMTPHost = NULL")
                             << QStringLiteral("No SMTP host is set in the preferences.");
}

// Told through the channel, never as a message box of its own.
void tst_AlarmChannels::mailWithoutSettingsFails()
{
    QFETCH(QString, assignments);
    QFETCH(QString, failure);
    Fixture f;
    // Only the columns in this row's assignments change, so every other userinfo value keeps the
    // folder's default.
    f.set(assignments);
    MailChannel channel;
    Outcomes outcomes(&channel);
    channel.send(warning());
    QVERIFY(outcomes.wait());
    QCOMPARE(outcomes.failure(), failure);
    QCOMPARE(f.platform->messageTexts(), QStringList());
}

void tst_AlarmChannels::dispatchOnlyToChannelsSwitchedOn()
{
    Fixture f;
    PushServer push;
    QVERIFY2(push.start(), qPrintable(push.errorString()));
    SmtpServer mail;
    QVERIFY2(mail.start(), qPrintable(mail.errorString()));
    f.pushTo(push.url());
    f.mailThrough(mail);
    // Push is fully configured and its server is running, but only mail is switched on. The push
    // server must therefore see nothing.
    f.set(QStringLiteral("AlarmNotify = 0, AlarmPush = 0, AlarmMail = 1"));

    AlarmDispatcher dispatcher;
    QVERIFY(dispatcher.anyChannelOn());
    QSignalSpy delivered(&dispatcher, &AlarmDispatcher::channelDelivered);
    dispatcher.dispatch(warning());
    QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 1, WaitMs);
    // The first argument of channelDelivered is the channel key.
    QCOMPARE(delivered.at(0).at(0).toString(), QStringLiteral("mail"));
    QCOMPARE(mail.messages().size(), 1);
    QCOMPARE(push.posts().size(), 0);
    QVERIFY(f.hasDate(QStringLiteral("mail"), QStringLiteral("Last Delivery")));
    // A channel that was never dispatched to has no row in alarmChannels at all, which is
    // different from a row with an empty column.
    QCOMPARE(f.channelRow(QStringLiteral("push"), QStringLiteral("Last Delivery")), QStringLiteral("<no row>"));

    // Switched off on the same dispatcher: anyChannelOn is expected to follow the reloaded
    // preferences without a new dispatcher being made.
    f.set(QStringLiteral("AlarmMail = 0"));
    QVERIFY(!dispatcher.anyChannelOn());
    dispatcher.dispatch(warning());
    // With nothing expected to arrive there is nothing to poll for, so a fixed wait is used, and
    // then the counts must stay unchanged.
    QTest::qWait(300);
    QCOMPARE(delivered.count(), 1);
    QCOMPARE(mail.messages().size(), 1);
}

// A desktop without the service is told once, however many warnings; once
// the channel has delivered again, a new failure is told again.
void tst_AlarmChannels::failureToldOnceUntilDeliveredAgain()
{
    Fixture f;
    f.set(QStringLiteral("AlarmNotify = 1"));
    AlarmDispatcher dispatcher;
    // The dispatcher's own notification channel, so Outcomes counts every send, including those
    // the dispatcher does not report.
    Outcomes outcomes(dispatcher.channel(QStringLiteral("notification")));
    QSignalSpy told(&dispatcher, &AlarmDispatcher::channelFailed);
    // channelFailed is the one-time report. channelFailedFor fires for every failure and carries
    // the warning as its second argument.
    QSignalSpy everyFailure(&dispatcher, &AlarmDispatcher::channelFailedFor);

    dispatcher.dispatch(warning(QStringLiteral("1")));
    dispatcher.dispatch(warning(QStringLiteral("2")));
    QVERIFY(outcomes.wait(2));
    QCOMPARE(outcomes.failed.count(), 2);
    QCOMPARE(told.count(), 1);
    QCOMPARE(everyFailure.count(), 2);
    QCOMPARE(everyFailure.at(1).at(1).value<AlarmMessage>().auctionId, QStringLiteral("2"));
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("notification"));
    QCOMPARE(told.at(0).at(1).toString(), NotificationChannel::noServiceText());
    // The row keeps the last error text and its date. Last Delivery is null here, not "<no row>",
    // because the failure already created the row.
    QCOMPARE(f.channelRow(QStringLiteral("notification"), QStringLiteral("Last Error")),
             NotificationChannel::noServiceText());
    QVERIFY(f.hasDate(QStringLiteral("notification"), QStringLiteral("Last Error Date")));
    QCOMPARE(f.channelRow(QStringLiteral("notification"), QStringLiteral("Last Delivery")), QStringLiteral("<null>"));

    {
        // The service exists only inside this block. Once it closes, the bus has no service again,
        // so dispatch 4 fails.
        NotificationService service;
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        dispatcher.dispatch(warning(QStringLiteral("3")));
        QVERIFY(outcomes.wait(3));
        QCOMPARE(outcomes.delivered.count(), 1);
    }
    QVERIFY(f.hasDate(QStringLiteral("notification"), QStringLiteral("Last Delivery")));
    dispatcher.dispatch(warning(QStringLiteral("4")));
    QVERIFY(outcomes.wait(4));
    // The delivery of warning 3 reset the one-time report, so the failure of warning 4 is told
    // again, bringing the count to 2.
    QCOMPARE(told.count(), 2);
    QCOMPARE(f.platform->messageTexts(), QStringList());
}

// A test goes out whether or not the channel is on; its outcome is the
// test's, not a delivery or an error of the channel.
void tst_AlarmChannels::testOutcomeRecordedApart()
{
    Fixture f;
    PushServer push;
    QVERIFY2(push.start(), qPrintable(push.errorString()));
    f.pushTo(push.url());
    AlarmDispatcher dispatcher;
    QSignalSpy finished(&dispatcher, &AlarmDispatcher::testFinished);
    QSignalSpy told(&dispatcher, &AlarmDispatcher::channelFailed);

    // Push is off by default in the folder (see pageSavesWithTheWindow), yet the test goes out.
    dispatcher.sendTest(QStringLiteral("push"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, WaitMs);
    // testFinished carries the channel key, whether the test was delivered, and the error text,
    // which is empty on success.
    QCOMPARE(finished.at(0), (QVariantList{QStringLiteral("push"), true, QString()}));
    QCOMPARE(push.posts().constFirst().value(QLatin1String("body")).toString(), AlarmMessage::testMessage().body());
    // The test's outcome goes only to Last Test Result and Last Test. Last Delivery stays null.
    QCOMPARE(f.channelRow(QStringLiteral("push"), QStringLiteral("Last Test Result")), QStringLiteral("Delivered"));
    QVERIFY(f.hasDate(QStringLiteral("push"), QStringLiteral("Last Test")));
    QCOMPARE(f.channelRow(QStringLiteral("push"), QStringLiteral("Last Delivery")), QStringLiteral("<null>"));

    dispatcher.sendTest(QStringLiteral("notification"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, WaitMs);
    // With no notification service, the test fails with the no-service text. That text is stored
    // as the test result, and Last Error and channelFailed stay untouched.
    QCOMPARE(finished.at(1), (QVariantList{QStringLiteral("notification"), false, NotificationChannel::noServiceText()}));
    QCOMPARE(f.channelRow(QStringLiteral("notification"), QStringLiteral("Last Test Result")),
             NotificationChannel::noServiceText());
    QCOMPARE(f.channelRow(QStringLiteral("notification"), QStringLiteral("Last Error")), QStringLiteral("<null>"));
    QCOMPARE(told.count(), 0);
}

// The push server takes the post and never answers: the notification and
// the mail arrive meanwhile.
void tst_AlarmChannels::stalledPushDelaysNoOtherChannel()
{
    Fixture f;
    PushServer push(PushServer::Stall);
    QVERIFY2(push.start(), qPrintable(push.errorString()));
    SmtpServer mail;
    QVERIFY2(mail.start(), qPrintable(mail.errorString()));
    NotificationService service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    f.pushTo(push.url());
    f.mailThrough(mail);
    f.set(QStringLiteral("AlarmNotify = 1, AlarmPush = 1, AlarmMail = 1"));

    AlarmDispatcher dispatcher;
    QSignalSpy delivered(&dispatcher, &AlarmDispatcher::channelDelivered);
    QSignalSpy told(&dispatcher, &AlarmDispatcher::channelFailed);
    dispatcher.dispatch(warning());
    // Two deliveries means the notification and the mail, both arriving while the push post is
    // still unanswered.
    QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 2, WaitMs);
    QCOMPARE(service.notifications().size(), 1);
    QCOMPARE(mail.messages().size(), 1);
    // The stalled server did receive the post. It simply never replies, and no failure has been
    // told within the wait.
    QCOMPARE(push.posts().size(), 1);
    QCOMPARE(told.count(), 0);
}

void tst_AlarmChannels::outcomeWaitsWhileLongWorkHoldsDatabase()
{
    Fixture f;
    PushServer push;
    QVERIFY2(push.start(), qPrintable(push.errorString()));
    f.pushTo(push.url());
    f.set(QStringLiteral("AlarmPush = 1"));
    AlarmDispatcher dispatcher;
    QSignalSpy delivered(&dispatcher, &AlarmDispatcher::channelDelivered);
    {
        // While the hold lasts, the channelDelivered signal still arrives, but the delivery row is
        // not yet written.
        HoldStill::Scope hold;
        dispatcher.dispatch(warning());
        QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 1, WaitMs);
        QCOMPARE(f.channelRow(QStringLiteral("push"), QStringLiteral("Last Delivery")), QStringLiteral("<no row>"));
    }
    // Checked right after the scope ends, with no wait: the held write is expected to be done by
    // then.
    QVERIFY(f.hasDate(QStringLiteral("push"), QStringLiteral("Last Delivery")));
}

namespace {

// frmPreferences with the alarms page, as the program registers it.
struct PreferencesWindow
{
    PreferencesWindow()
    {
        // Registered before the window opens, so the dialog builds the page. It is removed again
        // in the destructor, so each PreferencesWindow starts from a single registration.
        PreferencesDialog::registerPage(QStringLiteral("alarms"), [] { return new AlarmChannelsPage(nullptr); });
        dialog = PreferencesDialog::showModeless(nullptr);
    }
    ~PreferencesWindow()
    {
        // QPointer yields null if the dialog is already gone, and deleting null does nothing.
        delete dialog.data();
        PreferencesDialog::unregisterPage(QStringLiteral("alarms"));
    }
    template<typename T>
    T *child(const char *name) const
    {
        // Looked up by object name. When the control is missing, the warning names it.
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no %s", name);
        return found;
    }
    QLineEdit *box(const char *name) const { return child<QLineEdit>(name); }
    QCheckBox *check(const char *name) const { return child<QCheckBox>(name); }
    // Selects all and deletes first, so the typed text replaces whatever the page loaded from the
    // row instead of being added to it.
    void type(const char *name, const QString &text) const
    {
        box(name)->selectAll();
        QTest::keyClick(box(name), Qt::Key_Delete);
        QTest::keyClicks(box(name), text);
    }
    // Command1 is the window's Update button, which saves this page together with the rest of the
    // window.
    void update() const { QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton); }

    QPointer<PreferencesDialog> dialog;
};

} // namespace

// The page is read from the row and written by the window's Update with
// the rest; the stored token is never shown and is written only when typed.
void tst_AlarmChannels::pageSavesWithTheWindow()
{
    Fixture f;
    // A token is stored before the window opens, so the test can show that it is neither displayed
    // nor overwritten.
    f.set(QStringLiteral("PushToken = 'tk_before'"));
    {
        PreferencesWindow window;
        QVERIFY(window.dialog->pages().size() == 1);
        QVERIFY(window.check("chkAlarmWindow")->isChecked());
        for (const char *name : {"chkAlarmSoundRepeat", "chkAlarmNotify", "chkAlarmPush", "chkAlarmMail"})
            QVERIFY2(!window.check(name)->isChecked(), name);
        QCOMPARE(window.box("txtPushToken")->text(), QString());
        // The box is empty and in password mode even though a token is stored.
        QCOMPARE(window.box("txtPushToken")->echoMode(), QLineEdit::Password);

        window.check("chkAlarmWindow")->setChecked(false);
        window.check("chkAlarmSoundRepeat")->setChecked(true);
        window.check("chkAlarmNotify")->setChecked(true);
        window.check("chkAlarmPush")->setChecked(true);
        window.check("chkAlarmMail")->setChecked(true);
        window.type("txtPushServer", QStringLiteral("https://ntfy.example.com"));
        window.type("txtPushTopic", QStringLiteral("ann-alarms"));
        window.type("txtClockCheckURL", QStringLiteral("https://www.example.com/"));
        window.type("txtCalendarFolder", QStringLiteral("/home/ann/calendar"));
        // Update runs inside the scope, before the window is destroyed at the closing brace.
        window.update();
    }
    QCOMPARE(f.platform->messageTexts(), QStringList());
    // quote() returns the switches as literal text, so they compare as 0 and 1.
    const auto rs = f.db->openRecordSet(
        // The switches as the file holds them: 1 and 0.
        QStringLiteral("SELECT quote(AlarmWindow), quote(AlarmSoundRepeat), quote(AlarmNotify), quote(AlarmPush), "
                       "quote(AlarmMail), PushServer, PushTopic, PushToken, ClockCheckURL, CalendarFolder FROM userinfo"),
        RecordSetType::Snapshot);
    QStringList row;
    for (int i = 0; i < 10; ++i)
        row.append(rs->field(i).displayText());
    // PushToken is still the token stored at the start, because nothing was typed in its box.
    QCOMPARE(row, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                               QStringLiteral("1"), QStringLiteral("https://ntfy.example.com"),
                               QStringLiteral("ann-alarms"), QStringLiteral("tk_before"),
                               QStringLiteral("https://www.example.com/"), QStringLiteral("/home/ann/calendar")}));

    {
        PreferencesWindow window;
        QVERIFY(!window.check("chkAlarmWindow")->isChecked());
        QVERIFY(window.check("chkAlarmMail")->isChecked());
        QCOMPARE(window.box("txtPushTopic")->text(), QStringLiteral("ann-alarms"));
        QCOMPARE(window.box("txtCalendarFolder")->text(), QStringLiteral("/home/ann/calendar"));
        QCOMPARE(window.box("txtPushToken")->text(), QString());
        window.type("txtPushToken", QStringLiteral("tk_after"));
        window.update();
        // After Update the box is emptied again, while the typed token becomes the stored one
        // (checked below).
        QCOMPARE(window.box("txtPushToken")->text(), QString());
    }
    QCOMPARE(f.db->openRecordSet(QStringLiteral("SELECT PushToken FROM userinfo"), RecordSetType::Snapshot)
                 ->field(0)
                 .displayText(),
             QStringLiteral("tk_after"));
}

void tst_AlarmChannels::pageSendTestShowsOutcome_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("pushMode");
    QTest::addColumn<QString>("outcome"); // empty: stays "Sending..."

    // The fixed clock at 15:04:05 is expected to show as 03:04:05 PM.
    QTest::newRow("push delivered") << QStringLiteral("cmdTestPush") << QStringLiteral("lblTestPush")
                                    << int(PushServer::Ok) << QStringLiteral("Delivered at 03:04:05 PM");
    QTest::newRow("push failed") << QStringLiteral("cmdTestPush") << QStringLiteral("lblTestPush")
                                 << int(PushServer::Fail)
                                 << QStringLiteral("The push server did not take the warning: The requested URL returned error: 500");
    // An empty outcome: the label must stay on "Sending..." because the server never answers.
    QTest::newRow("push stalls") << QStringLiteral("cmdTestPush") << QStringLiteral("lblTestPush")
                                 << int(PushServer::Stall) << QString();
    QTest::newRow("no notification service") << QStringLiteral("cmdTestNotify") << QStringLiteral("lblTestNotify")
                                             << int(PushServer::Ok) << NotificationChannel::noServiceText();
    // Mail fails here because the test clears Email before the window opens.
    QTest::newRow("mail without address") << QStringLiteral("cmdTestMail") << QStringLiteral("lblTestMail")
                                          << int(PushServer::Ok)
                                          << QStringLiteral("No e-mail address of yours is set in the preferences.");
}

void tst_AlarmChannels::pageSendTestShowsOutcome()
{
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(int, pushMode);
    QFETCH(QString, outcome);
    Fixture f;
    Clock::setFixedNow(QDateTime(QDate(2026, 12, 16), QTime(15, 4, 5)));
    // The guard restores the real clock on every exit, including a failed check that returns
    // early.
    const auto restoreClock = qScopeGuard([] { Clock::setFixedNow(std::nullopt); });
    PushServer push{PushServer::Mode(pushMode)};
    QVERIFY2(push.start(), qPrintable(push.errorString()));
    // Push points at the local server in every row, even in rows that press the notification or
    // mail button.
    f.pushTo(push.url());
    f.set(QStringLiteral("Email = ''"));

    PreferencesWindow window;
    auto *send = window.dialog->findChild<QPushButton *>(button);
    auto *result = window.dialog->findChild<QLabel *>(label);
    QVERIFY(send && result);
    QElapsedTimer clock;
    clock.start();
    // The click must return within a second, show "Sending..." and disable the button while the
    // test is out.
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY2(clock.elapsed() < 1000, "the click came back at once");
    QCOMPARE(result->text(), QStringLiteral("Sending..."));
    QVERIFY(!send->isEnabled());
    if (outcome.isEmpty()) {
        // Waits until the server holds the post, gives the page 200 ms, and expects the label to
        // be unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(push.posts().size(), 1, WaitMs);
        QTest::qWait(200);
        QCOMPARE(result->text(), QStringLiteral("Sending..."));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), outcome, WaitMs);
    // The button is enabled again once the outcome is shown, and no message box appears.
    QVERIFY(send->isEnabled());
    QCOMPARE(f.platform->messageTexts(), QStringList());
}

QTEST_MAIN(tst_AlarmChannels)
#include "tst_alarmchannels.moc"
