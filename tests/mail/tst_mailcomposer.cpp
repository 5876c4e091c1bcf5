// Form2, the mail composer: Send's checks and the state they leave, the
// message as a real mail server received it, the endings "Mail Sent!" and
// "Error sending mail: ", a Send while one runs, closing mid-send, the
// clipboard and Done, and the files a letter carries: named in the window,
// arriving whole, limited in size, gone with the letter.
//
// The composer runs on the delivered database of a fresh application
// folder, with recorded message boxes and a fixed clock.

#include "support/Loopback.h"
#include "support/MailReader.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/SmtpServer.h"
#include "support/TestAppFolder.h"

#include "core/db/Database.h"
#include "core/platform/Clock.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "mail/MailComposer.h"
#include "net/CurlMulti.h"
#include "net/MailText.h"
#include "net/SmtpClient.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(gavelry::Value)
Q_DECLARE_METATYPE(gavelry::MailAttachments)

using namespace gavelry;
using test::ScriptedPlatform;
using test::SmtpServer;
using test::TestAppFolder;

namespace {

// Upper bound, in milliseconds, for each wait on a send to end or to reach a status, so a stalled
// or slow transfer fails the test after 20 seconds instead of hanging it.
constexpr int EndTimeoutMs = 20000;

// 15:04:05.67 is 54245.67 seconds after midnight.
const QDateTime Now(QDate(2024, 5, 15), QTime(15, 4, 5, 670));

// The exact texts the composer's checks show; the tests compare whole message boxes against these
// strings, so any change of wording has to match here.
const QString HostMessage = QStringLiteral("SMTP Host in preferences must be set before sending mail.");
const QString AddressMessage = QStringLiteral("To: and From: fields must be set before sending mail.");
// Shown when a header box holds CR or LF; lineBreakInHeaderRefused puts a break in each of To,
// From and Subject in turn.
const QString LineBreakMessage =
    QStringLiteral("To:, From: and Subject: must each be a single line. Remove the line break and send again.");

// Rejects every modal window that opens while it lives and remembers its
// name, so that a window the code should (or should not) open can never
// leave a test waiting in exec().
class ModalWatch
{
public:
    // The constructor starts a 10 ms poll that runs as long as the watcher lives, because a modal
    // window's exec() blocks the test's own code until something closes it.
    ModalWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Each tick looks only at the window that currently holds modal focus; its name is
            // recorded before the helper closes modals.
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // Windows whose object name was passed to ignore() are left open and not recorded,
                // for a test that drives such a window itself.
                if (!m_ignore.contains(modal->objectName())) {
                    seen.append(modal->objectName());
                    test::closeAllModals();
                }
            }
        });
        m_timer.start();
    }
    void ignore(const QString &name) { m_ignore.append(name); }
    // Names in the order they were caught; checksBeforeSending compares the whole list, so an
    // extra or a missing window fails the test.
    QStringList seen;

private:
    // The timer is a member, so polling stops when the watcher goes out of scope at the end of the
    // test function.
    QTimer m_timer;
    QStringList m_ignore;
};

// One test's environment: a fresh application folder and its database, a scripted platform that
// records message boxes and the busy pointer, a fixed clock, and the SMTP host preference. Each
// test builds its own, and its destructor deletes any open composer and frees the clock, so
// nothing carries over to the next test.
struct Fixture
{
    // Declared first, so it is built before the database is opened on it and, of the members,
    // destroyed last.
    TestAppFolder folder;
    // Shared handle to the database opened from the folder; signedInOverStartTls writes the
    // userinfo row through it.
    std::shared_ptr<Database> db;
    // Set by install(); the fixture reads messages, busy and busyChanges from it and does not
    // delete it.
    ScriptedPlatform *platform = nullptr;

    explicit Fixture(const Value &host)
    {
        // The clock is fixed first, so every Date header and Message-Id built during the test
        // comes from Now.
        Clock::setFixedNow(Now);
        platform = ScriptedPlatform::install();
        db = folder.openAsApplication();
        // The host passed in replaces the preferences for this test; rows pass empty, null, unset
        // or blank Values to reach the host check.
        setHost(host);
    }
    ~Fixture()
    {
        // Deleting a null pointer does nothing, so a test that already closed its window needs no
        // extra handling here; otherwise the open window goes, and the next test's instance()
        // builds a new one.
        delete MailComposer::openInstance();
        // Passing nullopt returns the clock to real time for anything that runs outside a Fixture.
        Clock::setFixedNow(std::nullopt);
    }

    // Static, so a test can point later sends at another server mid-way, as errorEndings and
    // whileSending do before their second send.
    static void setHost(const Value &host)
    {
        // A new UserPreferences object each time, so only SMTPHost carries a test value and
        // nothing set by an earlier test stays in the context's preferences.
        auto preferences = std::make_shared<UserPreferences>();
        preferences->SMTPHost = host;
        AppContext::instance().preferences = preferences;
    }

    // Fills the four boxes and shows the window. instance() hands back the window already open if
    // there is one, as doneClosesAndForgets and attachmentsBelongToOneLetter check, so a second
    // call refills the same composer.
    static MailComposer *open(const QString &to, const QString &from, const QString &subject, const QString &text)
    {
        MailComposer *composer = MailComposer::instance(nullptr);
        composer->toTB->setText(to);
        composer->fromTB->setText(from);
        composer->subjectTB->setText(subject);
        composer->Text1->setPlainText(text);
        // Shown so that isVisible() on its child labels reports the label's own state; a child of
        // a hidden window never reports visible.
        composer->show();
        return composer;
    }

    // The message boxes shown, as "text|title|icon".
    QStringList shown() const
    {
        // Each recorded box is written in the same text|title|icon-number form as box(), so a
        // whole list of boxes compares in one QCOMPARE.
        QStringList out;
        for (const ScriptedPlatform::Message &m : platform->messages)
            out.append(QStringLiteral("%1|%2|%3").arg(m.text, m.title).arg(int(m.icon)));
        return out;
    }

    bool waitForMessage() const
    {
        // A send's end is reported by a box, so this is how tests wait for "Mail Sent!" or an
        // error; it returns false once EndTimeoutMs passes with no box recorded.
        return QTest::qWaitFor([this] { return !platform->messages.isEmpty(); }, EndTimeoutMs);
    }
};

QPushButton *sendButton(MailComposer *c)
{
    // The helpers below find the composer's children by the object names the form gives them.
    return test::child<QPushButton>(c, QStringLiteral("cmdSend"));
}

SmtpClient *smtp(MailComposer *c)
{
    // SMTPCT is the object name of the composer's SMTP client; the tests read isBusy() on it to
    // see whether a transfer is still running.
    return c->findChild<SmtpClient *>(QStringLiteral("SMTPCT"));
}

QString statusText(MailComposer *c)
{
    // Panel1 holds the connection status the tests poll to follow a send, such as "Connected to
    // <host>", "Sending message" and "Disconnected".
    return test::child<QLabel>(c, QStringLiteral("Panel1"))->text();
}

QLabel *attachmentsLabel(MailComposer *c)
{
    // The label that names the attached files; the tests check its text and whether it is hidden.
    return test::child<QLabel>(c, QStringLiteral("lblAttachments"));
}

// A PDF's head, then every byte value, over and over: `size` bytes.
QByteArray pdfLike(qsizetype size)
{
    // The 9-byte head comes first, then bytes 0, 1, …, 255, 0, 1, …, so every byte value, NUL and
    // those above 0x7F included, must survive the mail's encoding.
    QByteArray data("%PDF-1.4\n");
    for (int byte = 0; data.size() < size; byte = (byte + 1) % 256)
        data += char(byte);
    // left(size) cuts the result to exactly `size` bytes, even below the head's 9: pdfLike(4)
    // gives the head's first 4 bytes, and pdfLike(0) gives an empty array.
    return data.left(size);
}

QString box(const QString &text, const QString &title, MsgIcon icon)
{
    // Builds one expected entry in the same form as Fixture::shown().
    return QStringLiteral("%1|%2|%3").arg(text, title).arg(int(icon));
}

} // namespace

// Qt Test runs initTestCase once, then each test slot once for every row of its _data table.
class tst_MailComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void checksBeforeSending_data();
    void checksBeforeSending();
    void lineBreakInHeaderRefused_data();
    void lineBreakInHeaderRefused();
    void messageAsReceived_data();
    void messageAsReceived();
    void mailArrivesAsWritten_data();
    void mailArrivesAsWritten();
    void messageIdText_data();
    void messageIdText();
    void sendAgainAfterMailSent();
    void signedInOverStartTls();
    void errorEndings_data();
    void errorEndings();
    void whileSending();
    void closedMidLetterIsNeverDelivered();
    void sentWhileShownModally();
    void copyToClipboard_data();
    void copyToClipboard();
    void doneClosesAndForgets();
    void attachmentsSent_data();
    void attachmentsSent();
    void attachmentsListed_data();
    void attachmentsListed();
    void attachmentsBelongToOneLetter();
    void attachmentSizeLimit_data();
    void attachmentSizeLimit();

private:
    // The three mail servers live for the whole run; each test counts the stored messages before
    // it sends and compares afterwards, rather than expecting an empty server.
    std::unique_ptr<SmtpServer> m_server;
    // Built with the stall option; whileSending uses it to keep a send running while it tries a
    // second Send and closes the window.
    std::unique_ptr<SmtpServer> m_stall;
    // Requires STARTTLS and the sign-in ann / s3cret, matching what signedInOverStartTls writes
    // into the userinfo row.
    std::unique_ptr<SmtpServer> m_startTls;
};

void tst_MailComposer::initTestCase()
{
    // Global curl setup runs once, before any composer starts a transfer.
    CurlMulti::globalInit();
    SmtpServer::Options rejecting;
    // m_server refuses this one recipient, so errorEndings gets a server-side rejection without
    // needing a fourth server.
    rejecting.rejectRecipient = QStringLiteral("nobody@example.com");
    SmtpServer::Options stall;
    stall.stall = true;
    SmtpServer::Options startTls;
    startTls.security = SmtpServer::StartTls;
    startTls.user = QStringLiteral("ann");
    startTls.password = QStringLiteral("s3cret");
    m_server = std::make_unique<SmtpServer>(rejecting);
    m_stall = std::make_unique<SmtpServer>(stall);
    m_startTls = std::make_unique<SmtpServer>(startTls);
    // A server that cannot start stops the whole run here with its own error text, instead of
    // every test timing out.
    for (SmtpServer *s : {m_server.get(), m_stall.get(), m_startTls.get()})
        QVERIFY2(s->start(), qPrintable(s->errorString()));
}

void tst_MailComposer::checksBeforeSending_data()
{
    QTest::addColumn<Value>("host");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("preferencesOpened");

    const Value host(QStringLiteral("mail.example.com"));
    // Both the host and the addresses are empty, yet the host message is expected: the host check
    // runs before the address check.
    QTest::newRow("empty host before empty addresses") << Value(QString()) << "" << "" << HostMessage << true;
    // An empty string, a null Value, a default-built Value and one holding only blanks all count
    // as having no host.
    QTest::newRow("null host") << Value::null() << "bob@example.com" << "ann@example.com" << HostMessage << true;
    QTest::newRow("host never set") << Value() << "bob@example.com" << "ann@example.com" << HostMessage << true;
    QTest::newRow("blank host") << Value(QStringLiteral("  ")) << "bob@example.com" << "ann@example.com"
                                << HostMessage << true;
    // With a host set, a missing To or From gives the address message and opens no preferences
    // window.
    QTest::newRow("both addresses empty") << host << "" << "" << AddressMessage << false;
    QTest::newRow("To empty") << host << "" << "ann@example.com" << AddressMessage << false;
    QTest::newRow("From empty") << host << "bob@example.com" << "" << AddressMessage << false;
}

// Each check stops Send with its message (error icon), leaves Send enabled
// and the pointer normal, and only the missing host opens the preferences.
void tst_MailComposer::checksBeforeSending()
{
    QFETCH(Value, host);
    QFETCH(QString, to);
    QFETCH(QString, from);
    QFETCH(QString, message);
    QFETCH(bool, preferencesOpened);

    Fixture f(host);
    MailComposer *composer = Fixture::open(to, from, QStringLiteral("Subject only"), QStringLiteral("Text only"));
    ModalWatch modals;
    // Starts true, so the check below fails if no box is ever shown; onMessage overwrites it with
    // the busy state at the moment the box appears.
    bool busyWhenAsked = true;
    f.platform->onMessage = [&](const ScriptedPlatform::Message &) { busyWhenAsked = f.platform->busy; };
    // The boxes are read right after the click with no wait, so the checks must finish within the
    // click.
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);

    QCOMPARE(f.shown(), QStringList{box(message, QStringLiteral("Gavelry 2.1"), MsgIcon::Critical)});
    // Only the host rows open the preferences; ModalWatch closed that window, which is what let
    // the click return.
    QCOMPARE(modals.seen, preferencesOpened ? QStringList{QStringLiteral("frmPreferences")} : QStringList());
    // The pointer was already normal when the box came up, not only after it.
    QVERIFY(!busyWhenAsked);
    QVERIFY(!f.platform->busy);
    // Busy starts and ends false, so exactly two changes means one switch on at Send and one
    // switch back off.
    QCOMPARE(f.platform->busyChanges, 2);
    QVERIFY(sendButton(composer)->isEnabled());
    // Nothing was started, and the boxes keep what was typed.
    QVERIFY(!smtp(composer)->isBusy());
    QCOMPARE(composer->toTB->text(), to);
    QCOMPARE(composer->Text1->toPlainText(), QStringLiteral("Text only"));
}

void tst_MailComposer::lineBreakInHeaderRefused_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("text");
    // Each row puts a break into one header box, followed by text shaped like an extra header
    // line.
    QTest::newRow("Subject with LF") << "subjectTB" << "Your item\nBcc: eve@example.com";
    QTest::newRow("To with CR") << "toTB" << "bob@example.com\rBcc: eve@example.com";
    QTest::newRow("From with CR LF") << "fromTB" << "ann@example.com\r\nX-Evil: 1";
}

// A line break in a header box would start a header of its own: refused,
// nothing sent, the window ready again.
void tst_MailComposer::lineBreakInHeaderRefused()
{
    QFETCH(QString, boxName);
    QFETCH(QString, text);
    Fixture f(m_server->host());
    MailComposer *composer =
        Fixture::open(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"), QStringLiteral("Hi"),
                      QStringLiteral("Body"));
    auto *target = test::child<QLineEdit>(composer, boxName);
    target->setText(text);
    // Confirms the line edit kept the break, so the refusal comes from the composer and not from
    // the widget dropping the character.
    QCOMPARE(target->text(), text);
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);

    QCOMPARE(f.shown(), QStringList{box(LineBreakMessage, QStringLiteral("Gavelry 2.1"), MsgIcon::Critical)});
    QVERIFY(!smtp(composer)->isBusy());
    QVERIFY(!f.platform->busy);
    QVERIFY(sendButton(composer)->isEnabled());
}

void tst_MailComposer::messageAsReceived_data()
{
    QTest::addColumn<QString>("text");
    // Content-Length is the body with CR LF line ends plus 2. For example, "Dear
    // Bob,\n\nThanks.\nAnn" becomes 9+2+2+7+2+3 = 25 bytes, giving 27, and "Bye\n" becomes 5
    // bytes, giving 7. The leading space is part of the expected value, so the header reads
    // "Content-Length:" followed by two spaces.
    QTest::addColumn<QByteArray>("contentLength");
    QTest::addColumn<QByteArray>("received"); // what follows the blank line

    // The body goes out with CR LF line ends; the server's copy ends with
    // the CR LF before the closing dot.
    QTest::newRow("typed lines") << "Dear Bob,\n\nThanks.\nAnn" << QByteArray(" 27")
                                 << QByteArray("Dear Bob,\r\n\r\nThanks.\r\nAnn\r\n");
    QTest::newRow("CR LF as the letters write them") << "Line one\r\nLine two" << QByteArray(" 20")
                                                     << QByteArray("Line one\r\nLine two\r\n");
    // With an empty body, Content-Length is 2 and nothing follows the blank line in the server's
    // copy.
    QTest::newRow("empty body") << "" << QByteArray(" 2") << QByteArray("");
    QTest::newRow("ends with a line break") << "Bye\n" << QByteArray(" 7") << QByteArray("Bye\r\n");
    // The server's copy holds the single dot as typed, so the line was not taken for the end of
    // the data.
    QTest::newRow("line of a single dot") << "a\n.\nb" << QByteArray(" 9") << QByteArray("a\r\n.\r\nb\r\n");
}

// The date, then the six headers in order with their exact values, then the body as
// typed, then "Mail Sent!"; the window stays as it was.
void tst_MailComposer::messageAsReceived()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, contentLength);
    QFETCH(QByteArray, received);

    Fixture f(m_server->host());
    MailComposer *composer = Fixture::open(QStringLiteral("Bob Buyer <bob@example.com>"),
                                           QStringLiteral("Ann Lee <ann@example.com>"), QStringLiteral("Item #42"), text);
    // Counted before sending, because the server keeps the messages of earlier tests.
    const int before = int(m_server->messages().size());
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    // Checked right after the click, before the send ends: while the transfer runs, Send is
    // disabled and the pointer busy.
    QVERIFY(!sendButton(composer)->isEnabled());
    QVERIFY(f.platform->busy);
    QVERIFY(f.waitForMessage());

    QCOMPARE(f.shown(), QStringList{box(QStringLiteral("Mail Sent!"), QStringLiteral("Gavelry 2.1"),
                                        MsgIcon::Information)});
    QCOMPARE(m_server->messages().size(), before + 1);
    // Date comes from the fixed clock. Message-Id joins "Gavelry 2.1", the date and 12-hour time,
    // the seconds since midnight (54245.67) and the From box as typed. The headers come in the
    // order Date, To, From, Subject, Message-Id, Content-Type, Content-Length.
    QCOMPARE(m_server->messages().last(),
             QByteArray("Date: Wed, 15 May 2024 15:04:05 -0400\r\n"
                        "To: Bob Buyer <bob@example.com>\r\n"
                        "From: Ann Lee <ann@example.com>\r\n"
                        "Subject: Item #42\r\n"
                        "Message-Id: <Gavelry 2.1.5/15/2024 3:04:05 PM.54245.67.Ann Lee <ann@example.com>>\r\n"
                        "Content-Type: TEXT/PLAIN; charset=US-ASCII\r\n"
                        "Content-Length: ")
                 + contentLength + "\r\n\r\n" + received);
    // The envelope carries only the addresses inside the angle brackets, while the headers keep
    // the display names.
    QCOMPARE(m_server->envelopes().last().sender, QStringLiteral("ann@example.com"));
    QCOMPARE(m_server->envelopes().last().recipients, QStringList{QStringLiteral("bob@example.com")});

    QVERIFY(sendButton(composer)->isEnabled());
    QVERIFY(!f.platform->busy);
    QCOMPARE(statusText(composer), QStringLiteral("Disconnected"));
    // The body box keeps its text, except that CR LF reads back as LF, so the expected text folds
    // CR LF before comparing.
    QCOMPARE(composer->Text1->toPlainText(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Sending leaves the same window open as the instance.
    QCOMPARE(MailComposer::openInstance(), composer);
}

void tst_MailComposer::mailArrivesAsWritten_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("text");
    // The charset follows the body alone: UTF-8 when the body goes beyond ASCII, and US-ASCII for
    // a plain body even when the subject does not (last row).
    QTest::addColumn<QString>("contentType"); // as the header says it

    const QString ascii = QStringLiteral("TEXT/PLAIN; charset=US-ASCII");
    const QString utf8 = QStringLiteral("TEXT/PLAIN; charset=UTF-8");
    QTest::newRow("names, subject and body beyond ASCII")
        << QStringLiteral("Seán Ó Briain <sean@example.com>") << QStringLiteral("Zoë Lee <zoe@example.com>")
        << QStringLiteral("Lamp for 40 €") << QStringLiteral("Dear Seán,\n\nthe lamp is 40 € (a=b).\nZoë") << utf8;
    // The comma inside the quoted name belongs to the name and must not split it into an extra
    // recipient.
    QTest::newRow("quoted name with a comma, two recipients")
        << QStringLiteral("\"Ó Briain, Seán\" <sean@example.com>, carl@example.com")
        << QStringLiteral("ann@example.com") << QStringLiteral("Hi") << QStringLiteral("Grüße") << utf8;
    // Long lines, blanks at line ends, a line of a dot, characters beyond
    // the first plane, and a subject that takes several encoded words.
    QTest::newRow("long lines and awkward characters")
        << QStringLiteral("bob@example.com") << QStringLiteral("ann@example.com")
        << QString(QStringLiteral("Résumé 漢字 😀 ")).repeated(6)
        << QStringLiteral("tail blank \n.\n") + QString(QStringLiteral("é=😀 ")).repeated(40) + QStringLiteral("\nend\t")
        << utf8;
    // The subject beyond ASCII is encoded within its own header, so the body alone keeps the
    // charset at US-ASCII.
    QTest::newRow("ASCII body, subject beyond ASCII")
        << QStringLiteral("bob@example.com") << QStringLiteral("Ann <ann@example.com>")
        << QStringLiteral("Crème brûlée dish") << QStringLiteral("Plain text only.") << ascii;
}

// Whatever the composer holds arrives as it was written: Python's mail
// parser, as a mail program would, decodes the same names, subject and
// text, and reads the date.
void tst_MailComposer::mailArrivesAsWritten()
{
    QFETCH(QString, to);
    QFETCH(QString, from);
    QFETCH(QString, subject);
    QFETCH(QString, text);
    QFETCH(QString, contentType);

    Fixture f(m_server->host());
    MailComposer *composer = Fixture::open(to, from, subject, text);
    const int before = int(m_server->messages().size());
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    QVERIFY(f.waitForMessage());
    QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
    QCOMPARE(m_server->messages().size(), before + 1);
    const QByteArray raw = m_server->messages().last();
    // Every byte on the wire is below 0x80, so names, subject and body beyond ASCII travel only in
    // encoded form.
    for (const char c : raw)
        QVERIFY2(uchar(c) < 0x80, raw.constData());
    // Quoted-printable lines stay within 76 characters and the CR.
    for (const QByteArray &line : raw.mid(raw.indexOf("\r\n\r\n") + 4).split('\n'))
        QVERIFY2(line.size() <= 77, line.constData());

    // Python's standard email package parses the raw message under its default policy and prints
    // one JSON object; its answers are then compared with the boxes' contents.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import email, email.policy, email.utils, json, sys
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
print(json.dumps({"to": str(m["To"]), "from": str(m["From"]), "subject": str(m["Subject"]),
                  "date": email.utils.parsedate_to_datetime(m["Date"]).isoformat(),
                  "charset": m.get_content_charset(), "length": m["Content-Length"],
                  "body": m.get_content().replace("\r\n", "\n"), "defects": len(m.defects)}))
)")});
    // Fails here if /usr/bin/python3 cannot be started.
    QVERIFY(python.waitForStarted());
    // The raw message goes in on stdin, and closing the write channel gives the script the end of
    // its input.
    python.write(raw);
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(10000));
    // A Python exception exits with a non-zero code, and its traceback from stderr becomes the
    // failure text.
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject parsed = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    QCOMPARE(parsed[QStringLiteral("to")].toString(), to);
    QCOMPARE(parsed[QStringLiteral("from")].toString(), from);
    QCOMPARE(parsed[QStringLiteral("subject")].toString(), subject);
    // The Date header reads back as the fixed clock's time with offset -04:00.
    QCOMPARE(parsed[QStringLiteral("date")].toString(), QStringLiteral("2024-05-15T15:04:05-04:00"));
    QVERIFY(raw.contains("\r\nContent-Type: " + contentType.toLatin1() + "\r\n"));
    // Python reports the charset in lower case, so the expected name is lowered to match.
    QCOMPARE(parsed[QStringLiteral("charset")].toString(),
             contentType.endsWith(u"UTF-8") ? QStringLiteral("utf-8") : QStringLiteral("us-ascii"));
    // The same sum as in messageAsReceived: the body with CR LF line ends, plus 2.
    QCOMPARE(parsed[QStringLiteral("length")].toString(), QString::number(MailText::withCrLf(text).size() + 2));
    // None of the rows' texts ends with a line break, and the sent body ends with one, so the
    // parsed text carries one extra newline.
    QCOMPARE(parsed[QStringLiteral("body")].toString(), text + u'\n');
    // Zero defects: the parser found nothing malformed in the message.
    QCOMPARE(parsed[QStringLiteral("defects")].toInt(), 0);
}

void tst_MailComposer::messageIdText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // The seconds since midnight keep two decimals for 670 ms (54245.67), three for 125 ms (7.125)
    // and none for a whole second, since 9×3600 + 30×60 = 34200.
    QTest::newRow("with hundredths") << QTime(15, 4, 5, 670) << "<Gavelry 2.1.5/15/2024 3:04:05 PM.54245.67.a@b>";
    // Midnight's hour is written as 12 with AM.
    QTest::newRow("with thousandths") << QTime(0, 0, 7, 125) << "<Gavelry 2.1.5/15/2024 12:00:07 AM.7.125.a@b>";
    QTest::newRow("whole second") << QTime(9, 30, 0) << "<Gavelry 2.1.5/15/2024 9:30:00 AM.34200.a@b>";
}

void tst_MailComposer::messageIdText()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    // Set here rather than through a Fixture, since messageId needs no window. The clock is freed
    // before QCOMPARE, which returns on a mismatch, so a failure cannot leave the clock fixed for
    // later tests.
    Clock::setFixedNow(QDateTime(QDate(2024, 5, 15), time));
    // The argument is the From text, which ends up just inside the closing bracket.
    const QString id = MailComposer::messageId(QStringLiteral("a@b"));
    Clock::setFixedNow(std::nullopt);
    QCOMPARE(id, expected);
}

// After "Mail Sent!" the same message goes again.
void tst_MailComposer::sendAgainAfterMailSent()
{
    Fixture f(m_server->host());
    MailComposer *composer = Fixture::open(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"),
                                           QStringLiteral("Twice"), QStringLiteral("Same text"));
    const int before = int(m_server->messages().size());
    for (int round = 1; round <= 2; ++round) {
        // Cleared each round, so waitForMessage waits for this round's box instead of returning at
        // once on the last one.
        f.platform->messages.clear();
        QTest::mouseClick(sendButton(composer), Qt::LeftButton);
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
    }
    const QList<QByteArray> messages = m_server->messages();
    QCOMPARE(messages.size(), before + 2);
    // With the clock fixed, the second message equals the first byte for byte, Date and Message-Id
    // included.
    QCOMPARE(messages.at(before + 1), messages.at(before));
}

// The sign-in and security come from the userinfo row, the certificate to
// trust from Gavelry.ini's [Mail] CAFile (relative to the application
// folder): the server requires STARTTLS and AUTH before it takes the mail.
void tst_MailComposer::signedInOverStartTls()
{
    Fixture f(m_startTls->host());
    // Sign-in and security are taken from the userinfo row of this test's database, not from the
    // preferences that Fixture sets.
    f.db->execute(QStringLiteral("UPDATE userinfo SET SMTPUser = 'ann', SMTPPassword = 's3cret', "
                                 "SMTPSecurity = 'STARTTLS'"));
    // The server's certificate is copied into the application folder, so CAFile can name it by a
    // path relative to that folder.
    QVERIFY(QFile::copy(m_startTls->certificateFile(), f.folder.file(QStringLiteral("mail-ca.pem"))));
    QFile ini(f.folder.file(QStringLiteral("Gavelry.ini")));
    // Opening in Append mode keeps the Gavelry.ini the folder already holds; the leading newline
    // keeps the new section off its last line.
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("\n[Mail]\nCAFile=mail-ca.pem\n");
    ini.close();

    MailComposer *composer = Fixture::open(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"),
                                           QStringLiteral("Signed in"), QStringLiteral("Over TLS"));
    const int before = int(m_startTls->messages().size());
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    QVERIFY(f.waitForMessage());
    QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
    // Counted against m_startTls, since each server keeps its own list of messages.
    QCOMPARE(m_startTls->messages().size(), before + 1);
}

void tst_MailComposer::errorEndings_data()
{
    QTest::addColumn<QString>("host"); // empty: the mail server
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("reason");
    // A loopback port with nothing listening refuses the connection at once instead of timing out;
    // the reason is matched only as a prefix, so whatever follows "port" does not matter.
    QTest::newRow("refused connection") << QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort()) << "bob@example.com"
                                        << "Failed to connect to 127.0.0.1 port";
    // An empty host means m_server, which answers this recipient with the quoted 550 reply.
    QTest::newRow("rejected recipient") << "" << "nobody@example.com"
                                        << "550 5.1.1 <nobody@example.com>: Recipient address rejected";
}

// A failure ends in its own message and titled box, never in "Mail Sent!",
// and leaves the window usable: put right, the next Send goes through
// (the error list is cleared by Send).
void tst_MailComposer::errorEndings()
{
    QFETCH(QString, host);
    QFETCH(QString, to);
    QFETCH(QString, reason);

    Fixture f(host.isEmpty() ? m_server->host() : host);
    MailComposer *composer =
        Fixture::open(to, QStringLiteral("ann@example.com"), QStringLiteral("Hi"), QStringLiteral("Body"));
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    QVERIFY(f.waitForMessage());
    // The box and the status are waited for separately; the 50 ms pause then gives any second box
    // time to appear before the count below.
    QTRY_COMPARE_WITH_TIMEOUT(statusText(composer), QStringLiteral("Disconnected"), EndTimeoutMs);
    QTest::qWait(50);

    // Exactly one box: an error is followed by neither "Mail Sent!" nor a repeated report.
    QCOMPARE(f.platform->messages.size(), 1);
    const ScriptedPlatform::Message shown = f.platform->messages.first();
    QVERIFY2(shown.text.startsWith(QStringLiteral("Error sending mail: ") + reason), qPrintable(shown.text));
    QCOMPARE(shown.title, QStringLiteral("Check Mail Settings"));
    QCOMPARE(shown.icon, MsgIcon::Critical);
    QVERIFY(sendButton(composer)->isEnabled());
    QVERIFY(!f.platform->busy);
    QCOMPARE(composer->toTB->text(), to);

    // The host and the recipient are put right, and the boxes cleared, so the wait below sees only
    // the new send's box.
    Fixture::setHost(m_server->host());
    composer->toTB->setText(QStringLiteral("bob@example.com"));
    f.platform->messages.clear();
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    QVERIFY(f.waitForMessage());
    QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
}

// While a send runs, Send cannot start another; closing the window drops
// the transfer and gives the pointer back, and the next composer sends.
void tst_MailComposer::whileSending()
{
    Fixture f(m_stall->host());
    QPointer<MailComposer> composer = Fixture::open(QStringLiteral("bob@example.com"),
                                                    QStringLiteral("ann@example.com"), QStringLiteral("Hi"),
                                                    QStringLiteral("Body"));
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    // This status means the stalled server has accepted the connection, so the send is under way.
    QTRY_COMPARE_WITH_TIMEOUT(statusText(composer), QStringLiteral("Connected to ") + m_stall->host(), EndTimeoutMs);
    QVERIFY(f.platform->busy);

    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    // Calling send() directly goes past the disabled button and tests the composer's own guard
    // against a second send.
    composer->send();
    QVERIFY(f.platform->messages.isEmpty());
    QVERIFY(!sendButton(composer)->isEnabled());
    QVERIFY(f.platform->busy);
    QVERIFY(smtp(composer)->isBusy());

    // Command1 is Done; the QPointer turns null once the window is deleted, which QTRY_VERIFY
    // waits for.
    QTest::mouseClick(test::child<QPushButton>(composer, QStringLiteral("Command1")), Qt::LeftButton);
    QTRY_VERIFY(composer.isNull());
    // Closing restored the pointer without waiting for the stalled server.
    QVERIFY(!f.platform->busy);
    // 200 ms for the dropped transfer to report anything; no box may appear.
    QTest::qWait(200);
    QVERIFY(f.platform->messages.isEmpty());

    // A new composer on m_server sends normally, so closing mid-send left nothing busy behind.
    Fixture::setHost(m_server->host());
    MailComposer *next = Fixture::open(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"),
                                       QStringLiteral("Hi"), QStringLiteral("Body"));
    QTest::mouseClick(sendButton(next), Qt::LeftButton);
    QVERIFY(f.waitForMessage());
    QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
}

// Closed while the body is on its way: the window goes at once, and the
// server never takes the part it got for a whole letter.
void tst_MailComposer::closedMidLetterIsNeverDelivered()
{
    Fixture f(m_server->host());
    const int before = int(m_server->messages().size());
    // Far more than the socket buffers and the server take in before the
    // window closes; in lines, as the box would hold a long letter.
    const QString line = QString(99, u'x') + u'\n';
    // 150000 lines of 99 x's plus a line break: 15 million characters, or 15.15 million bytes once
    // each line ends in CR LF.
    QPointer<MailComposer> composer = Fixture::open(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"),
                                                    QStringLiteral("Long"), line.repeated(150000));
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    // "Sending message" means the body has started going out; the extra 200 ms lets part of it
    // reach the server.
    QTRY_COMPARE_WITH_TIMEOUT(statusText(composer), QStringLiteral("Sending message"), EndTimeoutMs);
    QTest::qWait(200);
    // The timer measures the close alone, which must finish within 500 ms although the transfer is
    // far from done.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(test::child<QPushButton>(composer, QStringLiteral("Command1")), Qt::LeftButton);
    QTRY_VERIFY(composer.isNull());
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    // Three seconds for the server to store anything it would accept; the count must stay at
    // before.
    QTest::qWait(3000);
    QCOMPARE(m_server->messages().size(), before);
    QVERIFY(f.platform->messages.isEmpty());
}

// The winner letters show the composer with exec(): the transfer's events
// reach it inside that loop, and closing it ends the loop and the window.
void tst_MailComposer::sentWhileShownModally()
{
    Fixture f(m_server->host());
    // Not Fixture::open: the window must not be shown before exec() shows it modally.
    QPointer<MailComposer> composer = MailComposer::instance(nullptr);
    composer->toTB->setText(QStringLiteral("bob@example.com"));
    composer->fromTB->setText(QStringLiteral("ann@example.com"));
    const int before = int(m_server->messages().size());
    // onNextModal clicks Send once Form2 is the modal window, that is, from inside exec()'s event
    // loop.
    test::onNextModal(
        QStringLiteral("Form2"), [](QWidget *w) { QTest::mouseClick(sendButton(static_cast<MailComposer *>(w)), Qt::LeftButton); },
        EndTimeoutMs);
    // When the result box is recorded, a zero-delay timer closes the composer after the box call
    // returns. Using composer as the context drops the call if the window is already gone.
    f.platform->onMessage = [&](const ScriptedPlatform::Message &) {
        QTimer::singleShot(0, composer, [composer] { composer->close(); });
    };
    // exec() blocks until the window closes; the checks below run after it returns.
    composer->exec();

    QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
    QCOMPARE(m_server->messages().size(), before + 1);
    // Closing the modally shown window also deletes it.
    QTRY_VERIFY(composer.isNull());
}

void tst_MailComposer::copyToClipboard_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << "Dear Bob,\nThanks.";
    QTest::newRow("empty") << "";
}

void tst_MailComposer::copyToClipboard()
{
    QFETCH(QString, text);
    Fixture f(m_server->host());
    // The clipboard holds other text first, so the empty row shows that Copy writes an empty text
    // rather than leaving the old one.
    QApplication::clipboard()->setText(QStringLiteral("left over"));
    MailComposer *composer = Fixture::open(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"),
                                           QStringLiteral("Subject"), text);
    // Command2 copies the body box to the clipboard.
    QTest::mouseClick(test::child<QPushButton>(composer, QStringLiteral("Command2")), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

// Done unloads the window: the next caller fills a fresh one.
void tst_MailComposer::doneClosesAndForgets()
{
    Fixture f(m_server->host());
    QPointer<MailComposer> composer = Fixture::open(QStringLiteral("bob@example.com"),
                                                    QStringLiteral("ann@example.com"), QStringLiteral("Subject"),
                                                    QStringLiteral("Text"));
    // While the window is open, instance() returns it rather than building another.
    QCOMPARE(MailComposer::instance(nullptr), composer.data());
    QTest::mouseClick(test::child<QPushButton>(composer, QStringLiteral("Command1")), Qt::LeftButton);
    QTRY_VERIFY(composer.isNull());
    // After Done, no instance is open, and the next instance() builds a new window with empty
    // boxes.
    QCOMPARE(MailComposer::openInstance(), nullptr);
    MailComposer *fresh = MailComposer::instance(nullptr);
    QVERIFY(fresh->toTB->text().isEmpty());
    QVERIFY(fresh->Text1->toPlainText().isEmpty());
}

void tst_MailComposer::attachmentsSent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("label");

    // The label's size is 34×1024 − 100 = 34716 bytes, about 33.9 KB, shown as 34 KB because sizes
    // round up to whole KB.
    QTest::newRow("invoice PDF") << QStringLiteral("Dear Bob,\n\nyour invoice is attached.\nAnn")
                                 << QStringLiteral("invoice-12.pdf")
                                 << QStringLiteral("Attached: invoice-12.pdf (34 KB)");
    QTest::newRow("name and text beyond ASCII")
        << QStringLiteral("Grüße, Seán!\nDie Rechnung über 40 € liegt bei.")
        << QStringLiteral("Rechnung Nº 12 für Müller.pdf")
        << QStringLiteral("Attached: Rechnung Nº 12 für Müller.pdf (34 KB)");
}

// The file the caller attached arrives whole under its name, beside the
// letter's text, as a mail program reads the message; the window names it
// while it is open.
void tst_MailComposer::attachmentsSent()
{
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    QFETCH(QString, label);

    Fixture f(m_server->host());
    MailComposer *composer = Fixture::open(QStringLiteral("Bob <bob@example.com>"), QStringLiteral("ann@example.com"),
                                           QStringLiteral("Invoice 12"), text);
    const QByteArray pdf = pdfLike(34 * 1024 - 100);
    // Files are set after the boxes are filled, as a caller attaches them to a letter already
    // written.
    composer->setAttachments({{fileName, "application/pdf", pdf}});
    QVERIFY(attachmentsLabel(composer)->isVisible());
    QCOMPARE(attachmentsLabel(composer)->text(), label);
    const int before = int(m_server->messages().size());
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    QVERIFY(f.waitForMessage());
    QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
    QCOMPARE(m_server->messages().size(), before + 1);

    QString error;
    // readMail parses the raw message into JSON and leaves an error text if it cannot.
    const QJsonObject mail = test::readMail(m_server->messages().last(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(mail[QStringLiteral("defects")].toArray(), QJsonArray());
    QCOMPARE(mail[QStringLiteral("to")].toString(), QStringLiteral("Bob <bob@example.com>"));
    QCOMPARE(mail[QStringLiteral("subject")].toString(), QStringLiteral("Invoice 12"));
    // The text part may arrive with CR LF line ends, so they are folded to LF before comparing.
    QCOMPARE(mail[QStringLiteral("text")].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), text);
    const QJsonArray files = mail[QStringLiteral("attachments")].toArray();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0][QStringLiteral("filename")].toString(), fileName);
    QCOMPARE(files[0][QStringLiteral("contentType")].toString(), QStringLiteral("application/pdf"));
    // The file comes back as base64 in the JSON and must decode to the exact bytes sent, all 256
    // byte values included.
    QCOMPARE(QByteArray::fromBase64(files[0][QStringLiteral("data")].toString().toLatin1()), pdf);
    // Sent, the letter still carries its file.
    QCOMPARE(composer->attachments().size(), 1);
}

void tst_MailComposer::attachmentsListed_data()
{
    QTest::addColumn<MailAttachments>("files");
    QTest::addColumn<QString>("label");
    // Each file is that many 'x' bytes; only the size matters to the label.
    const auto file = [](const char *name, qsizetype size) {
        return MailAttachment{QString::fromUtf8(name), "application/pdf", QByteArray(size, 'x')};
    };
    QTest::newRow("empty file") << MailAttachments{file("a.pdf", 0)} << "Attached: a.pdf (0 bytes)";
    // Below 1024 bytes the label counts bytes; from 1024 it shows KB rounded up, so 1025 bytes
    // shows as 2 KB.
    QTest::newRow("just under a KB") << MailAttachments{file("a.pdf", 1023)} << "Attached: a.pdf (1023 bytes)";
    QTest::newRow("one KB") << MailAttachments{file("a.pdf", 1024)} << "Attached: a.pdf (1 KB)";
    QTest::newRow("a byte more, rounded up") << MailAttachments{file("a.pdf", 1025)} << "Attached: a.pdf (2 KB)";
    // 1536 × 1024 bytes shows as 1.5 MB, keeping one decimal.
    QTest::newRow("megabytes") << MailAttachments{file("a.pdf", 1536 * 1024)} << "Attached: a.pdf (1.5 MB)";
    // Files are joined by a comma, each with its own size: 2048 bytes shows as 2 KB, and
    // 3×1024×1024 bytes as 3 MB.
    QTest::newRow("two files") << MailAttachments{file("invoice-12.pdf", 2048), file("photo.jpg", 3 * 1024 * 1024)}
                               << "Attached: invoice-12.pdf (2 KB), photo.jpg (3 MB)";
}

void tst_MailComposer::attachmentsListed()
{
    QFETCH(MailAttachments, files);
    QFETCH(QString, label);
    Fixture f(m_server->host());
    MailComposer *composer = Fixture::open(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"),
                                           QStringLiteral("Files"), QStringLiteral("Text"));
    composer->setAttachments(files);
    QCOMPARE(attachmentsLabel(composer)->text(), label);
    QVERIFY(attachmentsLabel(composer)->isVisible());
}

// The files belong to the letter they were attached to: the next letter
// put into the open window (the contacts' Mail command asks for it while an
// invoice's letter is open) or into a fresh one carries none.
void tst_MailComposer::attachmentsBelongToOneLetter()
{
    Fixture f(m_server->host());
    const MailAttachments invoice{{QStringLiteral("invoice-12.pdf"), "application/pdf", pdfLike(2000)}};
    QPointer<MailComposer> composer = Fixture::open(QStringLiteral("bob@example.com"),
                                                    QStringLiteral("ann@example.com"), QStringLiteral("Invoice 12"),
                                                    QStringLiteral("Attached."));
    // With no files, the label is hidden.
    QVERIFY(attachmentsLabel(composer)->isHidden());
    composer->setAttachments(invoice);
    QVERIFY(attachmentsLabel(composer)->isVisible());

    // Asking for the window while it is open returns the same composer, and its files are emptied.
    MailComposer *next = Fixture::open(QStringLiteral("carl@example.com"), QStringLiteral("ann@example.com"),
                                       QStringLiteral("Hello"), QStringLiteral("Plain."));
    QCOMPARE(next, composer.data());
    QVERIFY(next->attachments().isEmpty());
    QVERIFY(attachmentsLabel(next)->isHidden());

    next->setAttachments(invoice);
    // Closed with files attached; the window built next must not inherit them.
    QTest::mouseClick(test::child<QPushButton>(next, QStringLiteral("Command1")), Qt::LeftButton);
    QTRY_VERIFY(composer.isNull());
    MailComposer *fresh = Fixture::open(QStringLiteral("carl@example.com"), QStringLiteral("ann@example.com"),
                                        QStringLiteral("Hello"), QStringLiteral("Plain."));
    QVERIFY(fresh->attachments().isEmpty());
    QVERIFY(attachmentsLabel(fresh)->isHidden());
    const int before = int(m_server->messages().size());
    QTest::mouseClick(sendButton(fresh), Qt::LeftButton);
    QVERIFY(f.waitForMessage());
    QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
    QCOMPARE(m_server->messages().size(), before + 1);
    // Without files, the message is a single plain part, with the body last.
    QVERIFY(!m_server->messages().last().contains("multipart"));
    QVERIFY(m_server->messages().last().endsWith("\r\n\r\nPlain.\r\n"));
}

void tst_MailComposer::attachmentSizeLimit_data()
{
    QTest::addColumn<MailAttachments>("files");
    QTest::addColumn<QString>("refusal"); // empty: sent
    // Rows take the composer's own constant, so they follow it if it changes.
    constexpr qint64 Limit = MailComposer::MaxAttachmentBytes;
    // A file of exactly the limit is accepted and sent.
    QTest::newRow("at the limit") << MailAttachments{{QStringLiteral("big.pdf"), "application/pdf", QByteArray(Limit, 'x')}}
                                  << QString();
    // One byte over is refused, and the message names the file and the total.
    QTest::newRow("a byte over") << MailAttachments{{QStringLiteral("big.pdf"), "application/pdf",
                                                     QByteArray(Limit + 1, 'x')}}
                                 << QStringLiteral("The attachments (big.pdf) come to 10.1 MB, more than the 10 MB "
                                                   "a letter may carry. Nothing was sent.");
    // Each file is half the limit plus one byte and stays under the limit alone, but together they
    // go over it: the limit applies to the sum.
    QTest::newRow("two together over")
        << MailAttachments{{QStringLiteral("a.pdf"), "application/pdf", QByteArray(Limit / 2 + 1, 'x')},
                           {QStringLiteral("b.pdf"), "application/pdf", QByteArray(Limit / 2 + 1, 'y')}}
        << QStringLiteral("The attachments (a.pdf, b.pdf) come to 10.1 MB, more than the 10 MB a letter may carry. "
                          "Nothing was sent.");
}

// Files too large for a letter are refused at Send with a message, before
// anything connects; the window stays as it was, the files with it.
void tst_MailComposer::attachmentSizeLimit()
{
    QFETCH(MailAttachments, files);
    QFETCH(QString, refusal);
    Fixture f(m_server->host());
    MailComposer *composer = Fixture::open(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"),
                                           QStringLiteral("Big"), QStringLiteral("Text"));
    composer->setAttachments(files);
    const int before = int(m_server->messages().size());
    QTest::mouseClick(sendButton(composer), Qt::LeftButton);
    QVERIFY(f.waitForMessage());
    if (refusal.isEmpty()) {
        QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")});
        QCOMPARE(m_server->messages().size(), before + 1);
        return;
    }
    // A refusal is a single critical box under the application's title.
    QCOMPARE(f.shown(), QStringList{box(refusal, QStringLiteral("Gavelry 2.1"), MsgIcon::Critical)});
    QVERIFY(!smtp(composer)->isBusy());
    QVERIFY(!f.platform->busy);
    QVERIFY(sendButton(composer)->isEnabled());
    // The files stay attached after a refusal, so the user can change them and send again.
    QCOMPARE(composer->attachments().size(), files.size());
    // 200 ms for any late connection to show; the server's count must be unchanged.
    QTest::qWait(200);
    QCOMPARE(m_server->messages().size(), before);
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every test slot.
QTEST_MAIN(tst_MailComposer)
#include "tst_mailcomposer.moc"
