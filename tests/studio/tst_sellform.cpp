// The pre-filled sell form: the replacements on the received page, the file
// written for the browser, and "Start  Auction" on the selling view against
// a real web server on a loopback port, checked in headless Chromium.

#include "support/HeadlessBrowser.h"
#include "support/HttpServer.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"

#include "auctions/SellingView.h"
#include "core/db/Database.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "net/HttpClient.h"
#include "net/PageCharset.h"
#include "studio/SellForm.h"
#include "studio/SellFormFetch.h"
#include "studio/ui/StudioTab.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using namespace gavelry;
using test::codePoints;
using test::HttpServer;
using test::runChromium;
using test::ScriptedPlatform;
using test::TestAppFolder;

namespace {

// The five placeholders the tests plant in served pages, in the order password, user ID, location,
// title, description. openView hands the same five texts to the view, so every page and every
// expected field in this file uses them.
const SellFormTokens Tokens{QStringLiteral("%%PASS%%"), QStringLiteral("%%USER%%"), QStringLiteral("%%LOC%%"),
                            QStringLiteral("%%TITLE%%"), QStringLiteral("%%DESC%%")};

// Builds the token set by position from a list. QStringList::value gives an empty string for a
// missing index, so a list shorter than five leaves the later tokens empty.
SellFormTokens tokensFrom(const QStringList &t)
{
    return {t.value(0), t.value(1), t.value(2), t.value(3), t.value(4)};
}

// Same positional order as tokensFrom: password, user ID, location, title, description. Missing
// entries become empty values.
SellFormValues valuesFrom(const QStringList &v)
{
    return {v.value(0), v.value(1), v.value(2), v.value(3), v.value(4)};
}

// Kept in the same order as the SellFormTokens fields, so it lines up with PlainValues. After a
// real fetch, the written file is checked to contain none of these texts.
const QStringList AllTokens{Tokens.password, Tokens.userID, Tokens.location, Tokens.title, Tokens.description};
// Plain values need no escaping in an attribute. The description's "<p>page</p>" shows the
// textarea escaping in DescField.
const QStringList PlainValues{QStringLiteral("pw"), QStringLiteral("ann"), QStringLiteral("Bonn"),
                              QStringLiteral("Lamp"), QStringLiteral("<p>page</p>")};

// Builds an expected input element from its fixed start and an already escaped value, closed by a
// quote and ">". For example, field("<input name=title value=", "Lamp") gives <input name=title
// value="Lamp">.
QString field(const char *start, const QString &escapedValue)
{
    return QString::fromLatin1(start) + QLatin1Char('"') + escapedValue + QStringLiteral("\">");
}

// The size and maxlength attributes are part of the expected output, so each field's whole markup
// is compared, not only its value.
const QString PassField = field("<input type=password name=pass size=18 maxlength=64 value=", QStringLiteral("pw"));
const QString UserField = field("<input type=text name=userid size=24 maxlength=64 value=", QStringLiteral("ann"));
const QString LocField = field("<input type=text name=location size=42 maxlength=100 value=", QStringLiteral("Bonn"));
const QString TitleField = field("<input name=title value=", QStringLiteral("Lamp"));
// The description goes between textarea tags with its angle brackets escaped, so "<p>page</p>"
// becomes "&lt;p&gt;page&lt;/p&gt;".
const QString DescField = QStringLiteral("<textarea name=desc cols=56 rows=8>&lt;p&gt;page&lt;/p&gt;</textarea>");

// Returns only the permission bits from POSIX stat. A mode of 0100600 gives 0600. A failed stat
// gives 0, so a missing file never passes a 0600 check.
mode_t modeOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// A file that cannot be opened reads as "<missing>" rather than as empty bytes, so a failed
// comparison shows why.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Reports the form's field values, as code points, into the page so that
// --dump-dom hands them back whatever the output encoding.
const char *const Probe = R"(
<script>
window.addEventListener('load', () => {
  const points = (t) => Array.from(t ?? '').map((c) => c.codePointAt(0));
  const value = (name) => points(document.querySelector(`[name=${name}]`)?.value);
  const report = {
    pass: value('pass'), userid: value('userid'), location: value('location'), title: value('title'),
    desc: value('desc'), intl: points(document.getElementById('intl')?.textContent),
    fields: document.querySelectorAll('input, textarea').length,
  };
  const out = document.createElement('pre');
  out.id = 'report';
  out.textContent = JSON.stringify(report);
  document.body.appendChild(out);
});
</script>
)";

// A sell form page with the five tokens, sent in pieces: the password token
// split between two of them, and the "é" of the visible text split between
// its two bytes.
QList<QByteArray> sellFormPieces()
{
    // The written page has no token left and shows "Café €" intact only if these pieces are joined
    // before tokens are matched and before the bytes are decoded.
    return {"<!doctype html><html><head><title>Sell</title></head><body><form>Password: %%PA",
            "SS%%<br>User: %%USER%%<br>Location: %%LOC%%<br><span id=intl>Caf\xC3",
            "\xA9 \xE2\x82\xAC</span><br>Title: %%TITLE%%<br>%%DESC%%</form></body></html>"};
}

// What a user types who uses every character that could break a page.
struct Typed
{
    // Each member is later compared in the browser by code points, so an escape that is missed or
    // applied twice shows up as a difference.
    QString password = QStringLiteral("p\"w<&é");
    QString userID = QStringLiteral("ann&bob\"x");
    QString location = QStringLiteral("Köln \"Altstadt\" & <Rhein>");
    // The literal "&amp;" must come back as those five characters, so its "&" has to be escaped
    // again rather than left as an entity.
    QString title = QStringLiteral("\"Brass\" lamp <b>5</b> & café 漢 &amp;");
    // The "</textarea>" here must not end the description field early. The browser test compares
    // the textarea's value with the view's httpAd, not with this text.
    QString description = QStringLiteral("<b>Brass</b> lamp &amp; shade </textarea><i>x</i>");
};

} // namespace

// Tests the sell form at several levels. It runs fillSellForm, writeSellFormFile and pageCharset
// directly, and HttpClient against a local HttpServer. It also runs the whole Start Auction path
// through a SellingView, while a ScriptedPlatform records messages, opened files and the busy
// state.
class SellFormTest : public QObject
{
    Q_OBJECT

    struct Session
    {
        // Members are destroyed in reverse order, so the view goes before the database and the
        // database before the folder it was opened from.
        TestAppFolder folder;
        // A plain pointer: the Session never deletes the platform.
        ScriptedPlatform *platform = nullptr;
        std::shared_ptr<Database> db;
        std::unique_ptr<SellingView> view;
    };

    // A selling view on a fresh application folder, pointed at `url`, with
    // the user's site sign-in and an image host set.
    static std::unique_ptr<Session> openView(const QString &url, const Typed &typed = {})
    {
        // Heap-allocated so the Session can be handed out while its members stay in place.
        auto session = std::make_unique<Session>();
        session->platform = ScriptedPlatform::install();
        session->db = session->folder.openAsApplication();
        auto preferences = std::make_shared<UserPreferences>();
        preferences->ImageHostURL = QStringLiteral("http://images.example.com/ann");
        // The user ID comes from the preferences, while the password is stored in the userinfo
        // table below. Both are typed values that must reach the page escaped.
        preferences->EbayUserID = Value(typed.userID);
        AppContext::instance().preferences = preferences;
        session->db->execute(QStringLiteral("UPDATE userinfo SET EbayPassword = :password"),
                             {{QStringLiteral("password"), Value(typed.password)}});
        session->view = std::make_unique<SellingView>();
        SellingView &view = *session->view;
        // The view's tokens must match the texts in the served pages. Otherwise nothing would be
        // replaced and the checks on the written file would fail.
        view.passwordToken = Tokens.password;
        view.userIDToken = Tokens.userID;
        view.locationToken = Tokens.location;
        view.titleToken = Tokens.title;
        view.descriptionToken = Tokens.description;
        // The address that Start Auction fetches the sell form from.
        view.ebayStartScreenURL = url;
        view.titleTB->setText(typed.title);
        view.locationTB->setText(typed.location);
        view.studio()->descTB->setPlainText(typed.description);
        // Clears what the platform recorded during setup, so later checks on messages and opened
        // files see only what the test itself causes.
        session->platform->clear();
        return session;
    }

    static QAbstractButton *startButton(SellingView &view)
    {
        // Found by object name. In secondPressAndCloseDuringFetch, a direct call to startAuction
        // stands for a click on this button.
        return view.findChild<QAbstractButton *>(QStringLiteral("Command10"));
    }

private Q_SLOTS:
    void replacements_data()
    {
        // Each row gives a page, five tokens and five values in positional order, plus the exact
        // text fillSellForm must return.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");

        // The tokens appear in a different order than in the token list. Each is still replaced
        // where it stands in the page.
        QTest::newRow("all five in one piece, in page order")
            << QStringLiteral("a %%TITLE%% b %%DESC%% c %%LOC%% d %%PASS%% e %%USER%% f") << AllTokens
            << PlainValues
            << QStringLiteral("a ") + TitleField + QStringLiteral(" b ") + DescField + QStringLiteral(" c ")
                   + LocField + QStringLiteral(" d ") + PassField + QStringLiteral(" e ") + UserField
                   + QStringLiteral(" f");
        // Only the first occurrence of each token is replaced. Of "%%PASS%%%%PASS%%", the second
        // copy is left as it was.
        QTest::newRow("only the first occurrence")
            << QStringLiteral("%%TITLE%%|%%TITLE%%|%%PASS%%%%PASS%%") << AllTokens << PlainValues
            << TitleField + QStringLiteral("|%%TITLE%%|") + PassField + QStringLiteral("%%PASS%%");
        // Each token is looked for in the page, never in a field put in
        // before: a password holding a token's text stays a password.
        QTest::newRow("a value holding a token stays a value")
            << QStringLiteral("%%PASS%% %%USER%%") << AllTokens
            << QStringList{QStringLiteral("%%USER%%"), QStringLiteral("ann"), {}, {}, {}}
            << field("<input type=password name=pass size=18 maxlength=64 value=", QStringLiteral("%%USER%%"))
                   + QStringLiteral(" ") + UserField;
        // Tokens are matched exactly, so differently cased text is left alone and the page comes
        // back unchanged.
        QTest::newRow("case-sensitive, tokens absent")
            << QStringLiteral("%%pass%% %%Title%%") << AllTokens << PlainValues
            << QStringLiteral("%%pass%% %%Title%%");
        // An empty token would match at the very start of any page. The expected "start " shows
        // that empty tokens are skipped, even when a value is given for them.
        QTest::newRow("empty token is skipped")
            << QStringLiteral("start %%TITLE%%") << QStringList{Tokens.password, {}, {}, Tokens.title, {}}
            << PlainValues << QStringLiteral("start ") + TitleField;
        // In attributes, a double quote becomes &quot;, < becomes &lt;, > becomes &gt; and &
        // becomes &amp;. Non-ASCII text such as é and 漢 is kept as it is. An existing "&amp;"
        // turns into "&amp;amp;".
        QTest::newRow("attribute values escaped")
            << QStringLiteral("%%PASS%%%%USER%%%%LOC%%%%TITLE%%") << AllTokens
            << QStringList{QStringLiteral("a\"b"), QStringLiteral("<x>"), QStringLiteral("R&D"),
                           QStringLiteral("\"Café\" & <漢> &amp;"), {}}
            << field("<input type=password name=pass size=18 maxlength=64 value=", QStringLiteral("a&quot;b"))
                   + field("<input type=text name=userid size=24 maxlength=64 value=", QStringLiteral("&lt;x&gt;"))
                   + field("<input type=text name=location size=42 maxlength=100 value=", QStringLiteral("R&amp;D"))
                   + field("<input name=title value=",
                           QStringLiteral("&quot;Café&quot; &amp; &lt;漢&gt; &amp;amp;"));
        // Inside the textarea, a typed "</textarea>" becomes "&lt;/textarea&gt;" and cannot close
        // the field. "&amp;" is escaped again and é is left as it is.
        QTest::newRow("textarea text escaped")
            << QStringLiteral("%%DESC%%") << AllTokens
            << QStringList{{}, {}, {}, {}, QStringLiteral("<p>a &amp; b</p></textarea>é")}
            << QStringLiteral("<textarea name=desc cols=56 rows=8>&lt;p&gt;a &amp;amp; b&lt;/p&gt;"
                              "&lt;/textarea&gt;é</textarea>");
    }

    // A pure call on a string: no server and no view are involved.
    void replacements()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, tokens);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(fillSellForm(page, tokensFrom(tokens), valuesFrom(values)), expected);
    }

    void fileBytesAndMode_data()
    {
        // The encoding name is passed to the writer; existed says whether a larger file with wider
        // rights was there beforehand.
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QByteArray>("expected");
        // Every expected content ends in CRLF, which the writer appends after the page.
        const QByteArray utf8 = "<p>Caf\xC3\xA9 \xE2\x82\xAC</p>\r\n";
        QTest::newRow("new file, UTF-8") << QStringLiteral("UTF-8") << false << utf8;
        QTest::newRow("existing file with wider rights") << QStringLiteral("UTF-8") << true << utf8;
        // In ISO-8859-1, é becomes the single byte 0xE9. € is not in that set, so it is written as
        // the numeric reference &#8364;, which is 0x20AC.
        QTest::newRow("the page's own encoding") << QStringLiteral("ISO-8859-1") << true
                                                 << QByteArray("<p>Caf\xE9 &#8364;</p>\r\n");
        // An encoding name Qt does not know gives the same bytes as UTF-8.
        QTest::newRow("unknown encoding falls back to UTF-8") << QStringLiteral("x-no-such") << false << utf8;
    }

    void fileBytesAndMode()
    {
        QFETCH(QString, encoding);
        QFETCH(bool, existed);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        // The same file name that the application writes into its folder.
        const QString path = dir.filePath(QStringLiteral("44321jdssjKD.htm"));
        if (existed) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // 4096 bytes, far more than the new page. The exact comparison afterwards shows that
            // the old contents were cut away rather than partly overwritten.
            old.write(QByteArray(4096, 'x'));
            old.close();
            // 0644 is wider than 0600. The final mode check therefore shows that the writer
            // narrows an existing file's rights, not only that a new file gets 0600.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        }
        writeSellFormFile(path, QStringLiteral("<p>Café €</p>"), encoding);
        QCOMPARE(contents(path), expected);
        QCOMPARE(modeOf(path), mode_t(0600));
    }

    void unwritableFileIsStillOpenedThenReported()
    {
        // Served in pieces like the real page, so the fetch succeeds and only the write can fail.
        HttpServer server({.pieces = sellFormPieces()});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // A folder takes the place of the file, so writing to it fails.
        auto session = openView(server.url());
        // A folder where the file should be: it cannot be written.
        QVERIFY(QDir(session->folder.path()).mkdir(QStringLiteral("44321jdssjKD.htm")));
        startButton(*session->view)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!session->view->sellForm()->isRunning(), 10000);
        // The path is still handed to the platform to open once, even though the write failed.
        QCOMPARE(session->platform->opened, QStringList{sellFormFilePath()});
        QCOMPARE(session->platform->messages.size(), 1);
        // Exactly one message, carrying the error number in its text.
        QVERIFY2(session->platform->messageTexts().first().contains(QStringLiteral(" Error # 75:")),
                 qPrintable(session->platform->messageTexts().first()));
        // The busy state is cleared after the failure as well.
        QVERIFY(!session->platform->busy);
    }

    void failedFetches_data()
    {
        // The HttpServer mode is held as an int. -1 stands for a row where no server is contacted
        // at all.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("reported");
        // Failures reported by the server show only in the status bar: no message box appears.
        QTest::newRow("404") << int(HttpServer::NotFound) << false;
        QTest::newRow("server closes early") << int(HttpServer::CloseEarly) << false;
        QTest::newRow("more than five redirects") << int(HttpServer::RedirectLoop) << false;
        // Only a malformed address gives a message box, and it gives exactly one.
        QTest::newRow("malformed address fails at once") << -1 << true;
    }

    void failedFetches()
    {
        QFETCH(int, mode);
        QFETCH(bool, reported);
        // qMax maps -1 to mode 0, so the malformed-address row still builds a server, which it
        // never contacts.
        HttpServer server({.pieces = sellFormPieces(), .mode = HttpServer::Mode(qMax(mode, 0))});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto session = openView(mode < 0 ? QStringLiteral("not an address") : server.url());
        SellingView &view = *session->view;
        startButton(view)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!view.sellForm()->isRunning(), 10000);
        // A short extra wait after the fetch stops, so a late write or open would still be caught
        // by the checks below.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(sellFormFilePath()));
        QCOMPARE(session->platform->opened, QStringList());
        QVERIFY(!session->platform->busy);
        // The Start button is enabled again after every kind of failure.
        QVERIFY(startButton(view)->isEnabled());
        QCOMPARE(session->platform->messages.size(), reported ? 1 : 0);
        // Panel2 is the status bar label. It must hold a reason whenever the server was reached.
        if (mode >= 0) // The status bar shows why.
            QVERIFY(!view.findChild<QLabel *>(QStringLiteral("Panel2"))->text().isEmpty());
    }

    // A page far too large, or a server that stalls or never ends, fails the
    // fetch like any other failure: the reason in the status bar, nothing
    // written, the button back. The cap and the limits are made small so
    // that the test takes seconds.
    void boundedFetches_data()
    {
        QTest::addColumn<int>("mode");
        // limits holds three numbers in order: low-speed bytes per second, low-speed seconds, and
        // total seconds.
        QTest::addColumn<QList<int>>("limits"); // low speed bytes, seconds; total seconds
        QTest::addColumn<QString>("reason");
        // 0.0625 MiB is 64 KiB, that is 65536 bytes. This matches the setMaxBody(64 << 10) call
        // made before each fetch.
        const QString tooLarge = QStringLiteral("The page is larger than 0.0625 MiB, far more than any sell form");
        // One byte per second over 60 seconds and a 60-second total: neither limit is hit in these
        // rows, so only the size cap can stop the flood.
        const QList<int> generous{1, 60, 60};
        // The body keeps coming past the cap.
        QTest::newRow("far more than the cap") << int(HttpServer::Flood) << generous << tooLarge;
        // The server announces a size above the cap, and the fetch fails with the same reason.
        QTest::newRow("more than the cap announced") << int(HttpServer::FloodAnnounced) << generous << tooLarge;
        // libcurl averages the speed over some seconds: the bar is set high
        // so that the first piece does not carry the stall past the window.
        QTest::newRow("stalls") << int(HttpServer::Stall) << QList<int>{100, 2, 60}
                                << QStringLiteral("Operation too slow");
        // Data keeps arriving fast enough for the speed check, so only the 3-second total limit
        // ends it.
        QTest::newRow("never ends") << int(HttpServer::Trickle) << QList<int>{1, 60, 3}
                                    << QStringLiteral("Operation timed out");
    }

    void boundedFetches()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, limits);
        QFETCH(QString, reason);
        // The body hardly matters here: the mode decides how the server misbehaves.
        HttpServer server({.pieces = {"<p>%%TITLE%%</p>"}, .mode = HttpServer::Mode(mode)});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto session = openView(server.url());
        SellingView &view = *session->view;
        // The client belongs to the view's sell form. Its cap and limits are set before the click,
        // so they apply to this fetch.
        HttpClient *client = view.sellForm()->client();
        // 64 << 10 is 65536 bytes.
        client->setMaxBody(64 << 10);
        client->setLimits({.lowSpeedBytes = limits[0], .lowSpeedSeconds = limits[1], .totalSeconds = limits[2]});
        QElapsedTimer clock;
        clock.start();
        startButton(view)->click();
        // The button is disabled as soon as the fetch starts.
        QVERIFY(!startButton(view)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!view.sellForm()->isRunning(), 15000);
        // Every limit here ends within a few seconds. The 8000 ms bound shows the limits stopped
        // the fetch, while 15000 ms is only the outer wait.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(client->state(), HttpClient::Failed);
        QVERIFY2(client->errorString().startsWith(reason), qPrintable(client->errorString()));
        // The status bar shows the client's error text exactly.
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("Panel2"))->text(), client->errorString());
        QVERIFY(startButton(view)->isEnabled());
        QVERIFY(!session->platform->busy);
        QVERIFY(!QFile::exists(sellFormFilePath()));
        QCOMPARE(session->platform->opened, QStringList());
        // After a failure the client keeps no count of received bytes from the failed fetch.
        QVERIFY(client->bytesReceived() == 0);
    }

    // HTTPS: the server's certificate is verified; one the client does not
    // trust fails the fetch.
    void httpsIsVerified_data()
    {
        // trusted decides whether the client is given the server's certificate as its CA file.
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted certificate") << true;
        QTest::newRow("unknown certificate") << false;
    }

    void httpsIsVerified()
    {
        QFETCH(bool, trusted);
        HttpServer::Options options;
        options.pieces = {"<p>%%TITLE%%</p>"};
        options.tls = true;
        HttpServer server(options);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        HttpClient client;
        // Without this call, the fetch fails on the server's certificate.
        if (trusted)
            client.setCaFile(server.certificateFile());
        // getDoc starts the fetch. QTRY_VERIFY keeps the event loop running until the client
        // stops.
        client.getDoc(server.url());
        QTRY_VERIFY_WITH_TIMEOUT(!client.isRunning(), 10000);
        if (trusted) {
            QCOMPARE(client.state(), HttpClient::Done);
            // The body comes back as text exactly as it was served.
            QCOMPARE(client.document(), QStringLiteral("<p>%%TITLE%%</p>"));
        } else {
            QCOMPARE(client.state(), HttpClient::Failed);
            // The error names the certificate as the reason, and no document is kept.
            QVERIFY2(client.errorString().contains(QStringLiteral("certificate")), qPrintable(client.errorString()));
            QVERIFY(client.document().isEmpty());
        }
    }

    // A page asked for over https is never taken from a plain http address
    // it is sent on to: the password filled into it would have come by a
    // page anyone on the way could change.
    void httpsRedirects_data()
    {
        QTest::addColumn<bool>("toPlainHttp");
        QTest::newRow("https to http is refused") << true;
        QTest::newRow("https to https is followed") << false;
    }

    void httpsRedirects()
    {
        QFETCH(bool, toPlainHttp);
        // A plain http server with a body that differs from the TLS one, so a page taken from it
        // would be told apart.
        HttpServer plain({.pieces = {"<p>plain %%TITLE%%</p>"}});
        QVERIFY2(plain.start(), qPrintable(plain.errorString()));
        HttpServer::Options options;
        options.pieces = {"<p>%%TITLE%%</p>"};
        options.mode = HttpServer::Redirect;
        // Without a location, the redirect stays with the TLS server: the row expects the TLS
        // server's own body back.
        if (toPlainHttp)
            options.location = plain.url().toLatin1();
        options.tls = true;
        HttpServer server(options);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        HttpClient client;
        // The TLS server is trusted, so in the refusal row the only cause of failure is the step
        // down to plain http.
        client.setCaFile(server.certificateFile());
        client.getDoc(server.url());
        QTRY_VERIFY_WITH_TIMEOUT(!client.isRunning(), 10000);
        if (toPlainHttp) {
            QCOMPARE(client.state(), HttpClient::Failed);
            // Nothing from the plain server is kept.
            QVERIFY(client.document().isEmpty());
        } else {
            QCOMPARE(client.state(), HttpClient::Done);
            QCOMPARE(client.document(), QStringLiteral("<p>%%TITLE%%</p>"));
        }
    }

    void redirectIsFollowed()
    {
        HttpServer server({.pieces = {"<p>%%TITLE%%</p>"}, .mode = HttpServer::Redirect});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Typed typed;
        // A title that needs no escaping, so the expected bytes stay simple.
        typed.title = QStringLiteral("Lamp");
        auto session = openView(server.url(), typed);
        startButton(*session->view)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!session->view->sellForm()->isRunning(), 10000);
        QCOMPARE(session->platform->opened, QStringList{sellFormFilePath()});
        // Only the title token was in the page. It is replaced by its input field, and CRLF is
        // appended.
        QCOMPARE(contents(sellFormFilePath()), QByteArray("<p><input name=title value=\"Lamp\"></p>\r\n"));
    }

    void secondPressAndCloseDuringFetch()
    {
        // One token followed by twenty more pieces, so the fetch is still running while the test
        // acts on the view.
        QList<QByteArray> slow(20, QByteArray("<p>more</p>"));
        slow.prepend("%%TITLE%%");
        HttpServer server({.pieces = slow});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto session = openView(server.url());
        SellingView &view = *session->view;
        // Shown so that close() acts on a real window.
        view.show();
        startButton(view)->click();
        QVERIFY(!startButton(view)->isEnabled());
        // Waits until the platform reports busy, that is, until the fetch is under way.
        QTRY_VERIFY_WITH_TIMEOUT(session->platform->busy, 5000);
        // Disabled, and a click that reaches the handler anyway does nothing.
        view.startAuction();
        // The second press neither shows a message nor starts anything.
        QCOMPARE(session->platform->messages.size(), 0);
        // Closing the view stops the fetch at once: busy is cleared and the form is no longer
        // running right after close().
        view.close();
        QVERIFY(!session->platform->busy);
        QVERIFY(!view.sellForm()->isRunning());
        // 3.5 seconds is long enough for the remaining pieces to have arrived. Still nothing may
        // be written or opened.
        QTest::qWait(3500);
        QVERIFY(!QFile::exists(sellFormFilePath()));
        QCOMPARE(session->platform->opened, QStringList());
        QVERIFY(startButton(view)->isEnabled());
    }

    void noImageHostAsksForPreferences()
    {
        // Loopback port 9 is never contacted, because the missing image host stops startAuction
        // first.
        auto session = openView(QStringLiteral("http://127.0.0.1:9/sell"));
        // Fresh preferences with no image host replace the ones openView set.
        auto preferences = std::make_shared<UserPreferences>();
        AppContext::instance().preferences = preferences;
        bool shown = false;
        // Closes the preferences dialog when it appears, so startAuction can return and the test
        // can check what followed.
        test::onNextModal(QStringLiteral("frmPreferences"), [&](QWidget *window) {
            shown = true;
            window->close();
        });
        session->view->startAuction();
        QVERIFY(shown);
        QCOMPARE(session->platform->messageTexts(),
                 QStringList{QStringLiteral("You need to set Image Host URL in preferences first.")});
        QVERIFY(!session->view->sellForm()->isRunning());
        // No ad is built when the image host is missing.
        QVERIFY(session->view->httpAd.isEmpty());
    }

    // A listing sites would refuse is shown first; going back fetches
    // nothing.
    void goingBackFromTheWarningsFetchesNothing()
    {
        auto session = openView(QStringLiteral("http://127.0.0.1:9/sell"));
        // The iframe makes the listing one that sites would refuse, so the warnings dialog
        // appears.
        session->view->studio()->descTB->setPlainText(QStringLiteral("<p>Lamp</p><iframe src=x></iframe>"));
        QStringList buttons;
        test::onNextModal(QStringLiteral("frmListingWarnings"), [&](QWidget *window) {
            auto *goOn = window->findChild<QAbstractButton *>(QStringLiteral("cmdPublishAnyway"));
            // If cmdPublishAnyway is missing, a marker text is recorded, so the comparison shows
            // that rather than crashing on a null pointer.
            buttons << (goOn ? goOn->text() : QStringLiteral("no cmdPublishAnyway"));
            // Going back is the choice under test.
            window->findChild<QAbstractButton *>(QStringLiteral("cmdGoBack"))->click();
        });
        session->view->startAuction();
        // The sell form publishes the listing: that is what the seller may go on with.
        QCOMPARE(buttons, QStringList{QStringLiteral("Publish anyway")});
        // After going back, no fetch runs, nothing is opened and no message appears.
        QVERIFY(!session->view->sellForm()->isRunning());
        QCOMPARE(session->platform->opened, QStringList());
        QCOMPARE(session->platform->messageTexts(), QStringList());
    }

    // Which encoding a page is read in: the header's charset, else the
    // page's declaration within its first 4 KB, else UTF-8; names Qt does
    // not know count as none.
    void pageCharsetChoice_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        // A declaration for the rows that check the header and the 4 KB window.
        const QByteArray latin1 = "<meta charset=iso-8859-1>";
        QTest::newRow("nothing declared") << QByteArray("text/html") << QByteArray("<p>x</p>") << QByteArray("UTF-8");
        // The header's charset overrides the page's own utf-8 declaration.
        QTest::newRow("the header wins") << QByteArray("text/html; charset=\"ISO-8859-1\"")
                                         << QByteArray("<meta charset=utf-8>") << QByteArray("ISO-8859-1");
        // An unknown header charset counts as none, so the page's declaration decides.
        QTest::newRow("an unknown header charset") << QByteArray("text/html; charset=x-none") << latin1
                                                   << QByteArray("ISO-8859-1");
        // An unknown declared charset with no header leaves UTF-8.
        QTest::newRow("an unknown declared charset") << QByteArray() << QByteArray("<meta charset=x-none>")
                                                     << QByteArray("UTF-8");
        QTest::newRow("http-equiv with a quoted charset")
            << QByteArray() << QByteArray("<meta content=\"text/html; charset='iso-8859-1'\" http-equiv=content-type>")
            << QByteArray("ISO-8859-1");
        // A meta inside a comment, or charset text inside a paragraph, is not a declaration.
        QTest::newRow("in a comment, or as text") << QByteArray()
                                                  << QByteArray("<!-- <meta charset=iso-8859-1> --><p>charset=latin1</p>")
                                                  << QByteArray("UTF-8");
        // 4000 spaces plus the 25-byte meta ends at byte 4025, inside the first 4096 bytes.
        QTest::newRow("within the first 4 KB") << QByteArray() << QByteArray(4000, ' ') + latin1
                                               << QByteArray("ISO-8859-1");
        // Here the meta starts at byte 4096, just past the first 4 KB, so it is not seen.
        QTest::newRow("beyond the first 4 KB") << QByteArray() << QByteArray(4096, ' ') + latin1
                                               << QByteArray("UTF-8");
        // A page that declares UTF-16 is still read as UTF-8.
        QTest::newRow("a declared UTF-16 is UTF-8") << QByteArray() << QByteArray("<meta charset=utf-16le>")
                                                    << QByteArray("UTF-8");
    }

    void pageCharsetChoice()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        // Only the raw header value and body bytes go in; the encoding name comes back.
        QCOMPARE(pageCharset(contentType, body), expected);
    }

    // A site's page in another encoding than UTF-8 is read in the encoding
    // its Content-Type names, else the one it declares itself, and written
    // back in it: its own bytes unchanged, the fields in that encoding too,
    // a character it cannot hold as a numeric reference. Headless Chromium
    // shows the site's text and the title as typed (once: it takes seconds).
    void pageInItsOwnEncoding_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("head");
        // Only the first row starts Chromium, because it takes seconds.
        QTest::addColumn<bool>("browse");
        const QByteArray latin1Meta = "<meta charset=\"iso-8859-1\">";
        QTest::newRow("<meta charset>, none in the header") << QByteArray("text/html") << latin1Meta << true;
        QTest::newRow("<meta http-equiv>, none in the header")
            << QByteArray("text/html")
            << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">") << false;
        QTest::newRow("declared behind a comment and a title")
            << QByteArray("text/html") << QByteArray("<!-- <meta charset=utf-8> --><title>Sell</title>") + latin1Meta
            << false;
        QTest::newRow("an unknown header charset leaves the declaration")
            << QByteArray("text/html; charset=x-no-such") << latin1Meta << false;
        QTest::newRow("the header's charset, no declaration")
            << QByteArray("text/html; charset=ISO-8859-1") << QByteArray() << false;
    }

    void pageInItsOwnEncoding()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, head);
        QFETCH(bool, browse);
        // The site's own text, é as byte 0xE9 and µ as 0xB5, is Latin-1. It must pass through
        // unchanged.
        const QByteArray start = "<html><head>" + head + "</head><body><span id=intl>Caf\xE9 \xB5</span><form>";
        // Each row sends its own Content-Type header with the page.
        HttpServer server({.pieces = {start, "%%TITLE%%</form></body></html>"}, .contentType = contentType});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Typed typed;
        // It mixes a character Latin-1 holds (é), two it does not (€ and 漢), and quotes.
        typed.title = QStringLiteral("Café € 漢 \"x\"");
        auto session = openView(server.url(), typed);
        startButton(*session->view)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!session->view->sellForm()->isRunning(), 10000);
        QCOMPARE(session->platform->messageTexts(), QStringList());
        const QByteArray written = contents(sellFormFilePath());
        // é is written as the byte 0xE9, € as &#8364;, 漢 (U+6F22) as &#28450;, and each quote as
        // &quot;. CRLF is appended after the page.
        QCOMPARE(written, start + "<input name=title value=\"Caf\xE9 &#8364; &#28450; &quot;x&quot;\">"
                              "</form></body></html>\r\n");

        // The browser reads the file by its declaration.
        if (!browse)
            return;
        const QString probePath = session->folder.file(QStringLiteral("probe.htm"));
        QFile probe(probePath);
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.write(written + Probe);
        probe.close();
        QTemporaryDir profile;
        const QJsonObject seen = runChromium(probePath, profile.path());
        if (QTest::currentTestFailed())
            return;
        // The browser reads the Latin-1 bytes by the page's declaration, giving "Café µ".
        QCOMPARE(seen[QStringLiteral("intl")].toArray(), codePoints(QStringLiteral("Café µ")));
        // The numeric references and &quot; decode back to the title exactly as typed.
        QCOMPARE(seen[QStringLiteral("title")].toArray(), codePoints(typed.title));
    }

    // The whole road: the page arrives in pieces, the file is written and
    // opened, and a real browser shows every field as it was typed.
    void browserShowsTheFieldsAsTyped()
    {
        HttpServer server({.pieces = sellFormPieces()});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const Typed typed;
        auto session = openView(server.url(), typed);
        SellingView &view = *session->view;
        // Counts each piece of the document the client passes on during the fetch.
        QSignalSpy outputs(view.sellForm()->client(), &HttpClient::documentOutput);
        startButton(view)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!view.sellForm()->isRunning(), 10000);
        // The pieces really came one by one, splits and all.
        QVERIFY2(outputs.count() >= 5, qPrintable(QString::number(outputs.count())));
        QCOMPARE(session->platform->messageTexts(), QStringList());
        QCOMPARE(session->platform->opened, QStringList{sellFormFilePath()});
        QVERIFY(!session->platform->busy);
        // The ad is built from the view, and its text includes the typed "Brass".
        QVERIFY(view.httpAd.contains(QStringLiteral("Brass")));

        const QByteArray written = contents(sellFormFilePath());
        QVERIFY(written.endsWith("</html>\r\n"));
        // é and €, whose bytes arrived split across pieces, come out whole in UTF-8.
        QVERIFY(written.contains("<span id=intl>Caf\xC3\xA9 \xE2\x82\xAC</span>"));
        for (const QString &token : AllTokens)
            QVERIFY2(!written.contains(token.toUtf8()), qPrintable(token));
        // The written page holds the password, so the file is kept to 0600.
        QCOMPARE(modeOf(sellFormFilePath()), mode_t(0600));

        // The written page with the probe behind it, the way the browser
        // would load it.
        const QString probePath = session->folder.file(QStringLiteral("probe.htm"));
        QFile probe(probePath);
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.write(written + Probe);
        probe.close();
        QTemporaryDir profile;
        const QJsonObject seen = runChromium(probePath, profile.path());
        if (QTest::currentTestFailed())
            return;
        // Exactly five fields, so no typed text, including "</textarea>", created or broke a
        // field.
        QCOMPARE(seen[QStringLiteral("fields")].toInt(), 5);
        QCOMPARE(seen[QStringLiteral("pass")].toArray(), codePoints(typed.password));
        QCOMPARE(seen[QStringLiteral("userid")].toArray(), codePoints(typed.userID));
        QCOMPARE(seen[QStringLiteral("location")].toArray(), codePoints(typed.location));
        QCOMPARE(seen[QStringLiteral("title")].toArray(), codePoints(typed.title));
        QCOMPARE(seen[QStringLiteral("intl")].toArray(), codePoints(QStringLiteral("Café €")));
        // A textarea's value has its line breaks as LF and drops one leading
        // line break.
        QString page = view.httpAd;
        // Applies the same line-break rules the browser uses for a textarea, so the ad can be
        // compared with what the browser reports.
        page.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (page.startsWith(QLatin1Char('\n')))
            page.remove(0, 1);
        QCOMPARE(seen[QStringLiteral("desc")].toArray(), codePoints(page));
    }
};

// QTEST_MAIN runs every private slot, and each _data slot supplies rows for the slot of the same
// name. The moc include is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(SellFormTest)
#include "tst_sellform.moc"
