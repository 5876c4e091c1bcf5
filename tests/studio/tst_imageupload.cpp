// "Upload Images": the FTP client and the upload against a real FTP server
// (pyftpdlib) on a loopback port, over plain FTP and explicit TLS; the order
// and names of the files sent, the messages of every early stop and
// failure, and the selling view's button with its steps.

#include "support/FtpServer.h"
#include "support/HeadlessBrowser.h"
#include "support/HttpServer.h"
#include "support/Loopback.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/StallWatch.h"
#include "support/TestAppFolder.h"

#include "auctions/SellingView.h"
#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "net/FtpClient.h"
#include "studio/ImageUpload.h"
#include "studio/ThemeStore.h"
#include "studio/ui/StudioTab.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace gavelry;
using test::FtpServer;
using test::HttpServer;
using test::ScriptedPlatform;
using test::TestAppFolder;

namespace {

// The longest that runUpload and the view tests wait for isRunning() to turn false before failing.
// The wait ends as soon as the upload stops, so a quick run is not slowed by this bound.
constexpr int UploadTimeoutMs = 30000;
// Compared exactly: failures_data escapes it into a pattern, so any change to the application's
// wording must be made here as well.
const QString ConnectFailed =
    QStringLiteral("An error occured when trying to connect to the server, please check your settings.");
// The one message a successful run leaves. Success checks compare the whole message list to this
// single entry, so any extra message fails them.
const QString AllSent = QStringLiteral("All Files Sent Successfully!");

// Returns size bytes from a generator seeded with seed, so equal seeds give equal bytes.
// bounded(256) yields 0 to 255, so every byte value can occur.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    // No zero-fill is needed because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Returns true only when the file opened and every byte was written. For example, writing 10 bytes
// of 10 gives true, while a short write gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The parent folders are made first. A failure here is not checked and shows up as the open
    // below failing.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Local pictures in a temporary folder, each with distinct bytes: binary
// (every byte value, CR LF pairs included) so that an ASCII-mode transfer
// would show.
struct Pictures
{
    // Deletes itself with all its files when the Pictures object is destroyed, so the pictures
    // live only as long as the test function.
    QTemporaryDir dir;
    // Keyed by file name, this holds exactly the bytes written, so the copy on the server can be
    // compared with it.
    QHash<QString, QByteArray> bytes;

    // Writes a picture called name and returns its full path. The content is size random bytes
    // plus 4 more.
    QString add(const QString &name, qsizetype size)
    {
        const QString path = dir.filePath(name);
        // Seeding from the name's hash makes differing names almost always get differing contents,
        // so a file stored under the wrong name would not compare equal.
        bytes[name] = randomBytes(size, quint32(qHash(name)));
        // These four bytes guarantee CR LF and lone CR and LF in every file, so line-ending
        // translation would change both size and bytes. For example, 1 << 20 random bytes become
        // 1048580, the total that the progress check later expects.
        bytes[name].append("\r\n\n\r");
        // The write result is not checked here. A failed write would surface when the server's
        // copy is compared with bytes.
        writeFile(path, bytes[name]);
        return path;
    }
};

// A picture a browser can show, known by its width.
bool writePicture(const QString &path, int width)
{
    QDir().mkpath(QFileInfo(path).path());
    // Each picture is width by 3 pixels in one colour, so its width is the only thing that tells
    // the files apart. The browser's naturalWidth then shows which file it loaded.
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Returns false if the PNG cannot be written. Callers wrap it in QVERIFY.
    return image.save(path, "PNG");
}

// Put behind a page, reports the width of every picture once the page has
// loaded (0 for one that did not), in the page's order.
const char *const PictureProbe = R"(
<script>
window.addEventListener('load', () => {
  const images = Array.from(document.images).map((i) => ({src: i.src, width: i.naturalWidth}));
  const out = document.createElement('pre');
  out.id = 'report';
  out.textContent = JSON.stringify({images});
  document.body.appendChild(out);
});
</script>
)";

// Keeps, in their original order, the events that start with prefix. The prefix is escaped, so
// characters such as '.' match literally, and anchored, so "login " matches "login seller" but not
// text containing it later.
QStringList eventsLike(const QStringList &events, const QString &prefix)
{
    return events.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
}

// What an upload showed: the status bar's panels over time and whether it
// ran.
struct UploadWatch
{
    // Every panel-1 status text in the order it was emitted.
    QStringList panel1;
    // Every status text for any other panel number, in order.
    QStringList panel2;
    // One entry per runningChanged signal: {true, false} means exactly one start and one end.
    QList<bool> running;

    explicit UploadWatch(ImageUpload &upload)
    {
        // Connected with upload as the context object, so the connections end when upload is
        // destroyed. A panel number other than 1 lands in panel2.
        QObject::connect(&upload, &ImageUpload::statusText, &upload, [this](int panel, const QString &text) {
            (panel == 1 ? panel1 : panel2).append(text);
        });
        QObject::connect(&upload, &ImageUpload::runningChanged, &upload,
                         [this](bool on) { running.append(on); });
    }
};

} // namespace

// Each private slot is one Qt Test case. init() runs before every case and keeps the platform
// returned by ScriptedPlatform::install(). The cases read the messages, message icons and titles,
// the busy flag and the modal handling from that platform.
class ImageUploadTest : public QObject
{
    Q_OBJECT

    ScriptedPlatform *m_platform = nullptr;

    // Runs an upload to completion: start() returns with the session ended
    // except for the disconnected state, which may follow as an event.
    void runUpload(ImageUpload &upload, const UploadSettings &settings, const QList<UploadFile> &files)
    {
        // start() may return before the disconnected state arrives as an event. QTRY keeps the
        // event loop turning until isRunning() is false or the timeout fails the test.
        upload.start(settings, files);
        QTRY_VERIFY_WITH_TIMEOUT(!upload.isRunning(), UploadTimeoutMs);
    }

private Q_SLOTS:
    // Done before every case, so each case reads the messages and busy flag of the platform
    // installed for it.
    void init() { m_platform = ScriptedPlatform::install(); }

    void fileList_data()
    {
        // Two pairs of local path and title, where an empty path means no picture.
        QTest::addColumn<QStringList>("pictures"); // path1, title1, path2, title2
        // Theme picture paths as stored, with backslashes and relative to the application folder.
        // Empty means none.
        QTest::addColumn<QStringList>("theme");    // bottom, top, right, left
        // One "local|remote|shown" string per file, in the order uploadFiles returns them.
        QTest::addColumn<QStringList>("expected"); // local|remote|shown per file

        // With nothing set, the list is empty rather than holding blank entries.
        QTest::newRow("nothing") << QStringList{"", "", "", ""} << QStringList{"", "", "", ""} << QStringList{};
        // An empty first pair is skipped. The remote name comes from the title, and the shown text
        // is the local path.
        QTest::newRow("second picture only")
            << QStringList{"", "", "/home/ann/b c.jpg", "b c.jpg"} << QStringList{"", "", "", ""}
            << QStringList{"/home/ann/b c.jpg|b c.jpg|/home/ann/b c.jpg"};
        // The auction's pictures come before the theme's. The theme path "\theme\images\top.gif"
        // becomes "/app/theme/images/top.gif" locally and "top.gif" remotely, while the shown text
        // keeps the stored form.
        QTest::newRow("both pictures and a top image")
            << QStringList{"/p/a.jpg", "a.jpg", "/p/b.png", "b.png"}
            << QStringList{"", "\\theme\\images\\top.gif", "", ""}
            << QStringList{"/p/a.jpg|a.jpg|/p/a.jpg", "/p/b.png|b.png|/p/b.png",
                           "/app/theme/images/top.gif|top.gif|\\theme\\images\\top.gif"};
        // The theme's pictures follow the list's own order, bottom, top, right, left, not the
        // page's order.
        QTest::newRow("theme pictures in their order")
            << QStringList{"", "", "", ""}
            << QStringList{"\\theme\\images\\b.gif", "\\theme\\images\\t.gif", "\\theme\\images\\r.gif",
                           "\\theme\\images\\l.gif"}
            << QStringList{"/app/theme/images/b.gif|b.gif|\\theme\\images\\b.gif",
                           "/app/theme/images/t.gif|t.gif|\\theme\\images\\t.gif",
                           "/app/theme/images/r.gif|r.gif|\\theme\\images\\r.gif",
                           "/app/theme/images/l.gif|l.gif|\\theme\\images\\l.gif"};
    }

    // Calls uploadFiles directly, with no server or view, using "/app" as the application folder.
    void fileList()
    {
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, theme);
        QFETCH(QStringList, expected);
        QStringList actual;
        // Arguments: first path and title, second path and title, theme list, then application
        // folder.
        for (const UploadFile &f : uploadFiles(pictures[0], pictures[1], pictures[2], pictures[3], theme,
                                               QStringLiteral("/app")))
            actual << f.localPath + u'|' + f.remoteName + u'|' + f.shown;
        QCOMPARE(actual, expected);
    }

    void sendsThePicturesOverOneSession_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("directory");
        // A nested folder that already exists on the server; the client changes into it after
        // logging in.
        QTest::newRow("plain FTP into a folder") << false << QStringLiteral("pics/2026");
        // An empty directory means the files land in the login folder itself.
        QTest::newRow("plain FTP into the login folder") << false << QString();
        // The same run over TLS: the picture bytes must still arrive unchanged.
        QTest::newRow("explicit TLS into a folder") << true << QStringLiteral("pics");
    }

    // Three pictures of 1 MB arrive byte for byte, in order, under their
    // remote names, on one login.
    void sendsThePicturesOverOneSession()
    {
        QFETCH(bool, tls);
        QFETCH(QString, directory);
        FtpServer::Options options;
        options.tls = tls;
        FtpServer server(options);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // Only made when named. In the empty case the files go to the server's root.
        if (!directory.isEmpty())
            server.makeFolder(directory);

        Pictures pictures;
        // Each entry holds the local path, the remote name and the shown text. The shown texts "1"
        // to "3" reappear in the "Sending" status checked below. "lamp one.jpg" carries a blank
        // through the store command.
        const QList<UploadFile> files{
            {pictures.add(QStringLiteral("lamp one.jpg"), 1 << 20), QStringLiteral("lamp one.jpg"), QStringLiteral("1")},
            {pictures.add(QStringLiteral("lamp2.png"), 1 << 20), QStringLiteral("lamp2.png"), QStringLiteral("2")},
            {pictures.add(QStringLiteral("top.gif"), 5000), QStringLiteral("top.gif"), QStringLiteral("3")}};

        // Built with no parent, so the upload runs with no view around it.
        ImageUpload upload(nullptr);
        UploadWatch watch(upload);
        // The settings are host, user, password, folder, security and certificate file. The
        // server's own certificate file is what lets the TLS row succeed, whereas the failures
        // test passes none and expects a certificate error.
        runUpload(upload,
                  {server.host(), QStringLiteral("seller"), QStringLiteral("s3cret"), directory,
                   tls ? ImageHostSecurity::ExplicitTls : ImageHostSecurity::None, server.certificateFile()},
                  files);

        // Exactly one message: any error or second report fails here.
        QCOMPARE(m_platform->messageTexts(), QStringList{AllSent});
        QCOMPARE(m_platform->messages.first().icon, MsgIcon::Information);
        // An empty directory gives an empty prefix; otherwise it is the folder plus '/', matching
        // how the server names received files.
        const QString prefix = directory.isEmpty() ? QString() : directory + u'/';
        // Byte-for-byte equality, including the CR LF bytes, shows the transfer ran in binary
        // mode.
        QCOMPARE(server.file(prefix + QStringLiteral("lamp one.jpg")), pictures.bytes[QStringLiteral("lamp one.jpg")]);
        QCOMPARE(server.file(prefix + QStringLiteral("lamp2.png")), pictures.bytes[QStringLiteral("lamp2.png")]);
        QCOMPARE(server.file(prefix + QStringLiteral("top.gif")), pictures.bytes[QStringLiteral("top.gif")]);
        // The quit can reach the server after start() returns, so this polls instead of checking
        // once.
        QTRY_VERIFY(server.events().contains(QStringLiteral("quit")));
        const QStringList events = server.events();
        // The received events show the sending order matches the list order.
        QCOMPARE(eventsLike(events, QStringLiteral("received ")),
                 (QStringList{"received " + prefix + "lamp one.jpg", "received " + prefix + "lamp2.png",
                              "received " + prefix + "top.gif"}));
        // A single "login seller" shows the three files share one session and are not sent with a
        // login each.
        QCOMPARE(eventsLike(events, QStringLiteral("login")), QStringList{QStringLiteral("login seller")});
        // The greeting is read on a connection of its own; everything from
        // the login on goes over one.
        QCOMPARE(eventsLike(events, QStringLiteral("connect")).size(), 2);

        // The upload started and ended once, with no restart.
        QCOMPARE(watch.running, (QList<bool>{true, false}));
        // The busy pointer set during the run is cleared again.
        QVERIFY(!m_platform->busy);
        // Checked after the server saw quit, by which time the disconnected state has arrived.
        QCOMPARE(upload.client()->state(), int(FtpClient::Disconnected));
        QVERIFY(watch.panel1.contains(QStringLiteral("Sending 1")));
        QVERIFY(watch.panel1.contains(QStringLiteral("Sending 3")));
        QCOMPARE(watch.panel1.last(), QStringLiteral("Disconnected"));
        // Progress reads "Storing name sent/ total", with a blank after the slash. For lamp2.png
        // both numbers are 1048576 + 4 = 1048580 when it finishes. On failure the whole panel
        // history is printed.
        QVERIFY2(watch.panel2.contains(QStringLiteral("Storing lamp2.png 1048580/ 1048580")),
                 qPrintable(watch.panel2.join(u'\n')));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        // Regular expressions, matched in order against the messages shown. The count must match
        // too.
        QTest::addColumn<QStringList>("messages"); // patterns, in order
        // The server's "received " events expected, in order.
        QTest::addColumn<QStringList>("received");
        // The number of "login " events. None are expected for the rows where the connection,
        // login or handshake does not succeed.
        QTest::addColumn<int>("logins");

        const QString uploadError = QStringLiteral("^Error uploading files: ");
        // A port with no listener gives the connect message, and no session starts.
        QTest::newRow("refused connection")
            << "refused" << QStringList{QRegularExpression::escape(ConnectFailed)} << QStringList{} << 0;
        // A host with a user part is refused before any connection. Only the start of the message
        // is matched.
        QTest::newRow("malformed host")
            << "malformed" << QStringList{QStringLiteral("Error # 380:The FTP host 'me@127.0.0.1' is not")}
            << QStringList{} << 0;
        // A wrong password gets the server's 530 reply quoted in the message, and no login event
        // is recorded.
        QTest::newRow("login refused")
            << "password" << QStringList{uploadError + QStringLiteral(".*last reply from the server: 530 ")}
            << QStringList{} << 0;
        // Login succeeds, then the missing folder gets a 550 reply and nothing is sent.
        QTest::newRow("missing folder")
            << "folder" << QStringList{uploadError + QStringLiteral(".*last reply from the server: 550 ")}
            << QStringList{} << 1;
        // gone.jpg is first in the list and was never written. Its error is shown, yet b.jpg and
        // c.jpg are still sent on the one login.
        QTest::newRow("missing local picture")
            << "local" << QStringList{uploadError + QStringLiteral("Cannot read the local file '.*gone.jpg'")}
            << QStringList{"received b.jpg", "received c.jpg"} << 1;
        // TLS with no certificate file: the handshake fails before any login.
        QTest::newRow("untrusted certificate")
            << "certificate" << QStringList{uploadError + QStringLiteral(".*(certificate|SSL)")} << QStringList{}
            << 0;
        // The server cuts the connection on b.jpg, so only a.jpg arrives, and nothing is sent
        // after the drop.
        QTest::newRow("connection dropped")
            << "drop" << QStringList{uploadError + QStringLiteral(".*")} << QStringList{"received a.jpg"} << 1;
    }

    // Every failure is told once, the upload ends (buttons and pointer
    // back), and no success message follows.
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, received);
        QFETCH(int, logins);

        FtpServer::Options options;
        // TLS is switched on only for the certificate row.
        options.tls = kind == u"certificate";
        if (kind == u"drop")
            options.dropOn = QStringLiteral("b.jpg");
        FtpServer server(options);
        QVERIFY2(server.start(), qPrintable(server.errorString()));

        Pictures pictures;
        QList<UploadFile> files;
        // A path in the temporary folder under a name that add() is never called with, so the file
        // does not exist.
        if (kind == u"local")
            files.append({pictures.dir.filePath(QStringLiteral("gone.jpg")), QStringLiteral("gone.jpg"), QString()});
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
            // In the local row, gone.jpg takes a.jpg's place, giving gone.jpg, b.jpg, c.jpg.
            if (kind == u"local" && qstrcmp(name, "a.jpg") == 0)
                continue;
            files.append({pictures.add(QLatin1String(name), 200000), QLatin1String(name), QString()});
        }
        // The defaults are the login folder, no certificate file, and TLS only when the server
        // uses it. The rows below change one field each.
        UploadSettings settings{server.host(), QStringLiteral("seller"), QStringLiteral("s3cret"), QString(),
                                options.tls ? ImageHostSecurity::ExplicitTls : ImageHostSecurity::None, QString()};
        // The host field carries a port after a colon, here one that nothing listens on.
        if (kind == u"refused")
            settings.host = QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort());
        if (kind == u"malformed")
            settings.host = QStringLiteral("me@127.0.0.1");
        if (kind == u"password")
            settings.password = QStringLiteral("wrong");
        if (kind == u"folder")
            settings.directory = QStringLiteral("nowhere");

        ImageUpload upload(nullptr);
        UploadWatch watch(upload);
        runUpload(upload, settings, files);

        // The count is compared first, so the loop below never indexes past the shown list.
        const QStringList shown = m_platform->messageTexts();
        QCOMPARE(shown.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i)
            QVERIFY2(QRegularExpression(messages[i]).match(shown[i]).hasMatch(), qPrintable(shown[i]));
        // The "Check FTP Settings" title is checked only for upload errors. The connect and #380
        // messages are matched by text alone.
        if (shown.first().startsWith(u"Error uploading files: "))
            QCOMPARE(m_platform->messages.first().title, QStringLiteral("Check FTP Settings"));
        QCOMPARE(watch.running, (QList<bool>{true, false}));
        QVERIFY(!m_platform->busy);
        if (kind == u"drop") {
            // The line went dead: not made again, no further picture sent.
            QTRY_VERIFY(server.events().contains(QStringLiteral("dropped")));
        }
        QCOMPARE(eventsLike(server.events(), QStringLiteral("received ")), received);
        QCOMPARE(eventsLike(server.events(), QStringLiteral("login ")).size(), logins);
    }

    // A server slow to confirm each file and the log-out: libcurl waits for
    // those replies inside its own calls, which must never stop the window.
    void slowServerNeverStopsTheWindow()
    {
        FtpServer::Options options;
        // Every server reply is held back by 1500 ms, three times the stall allowed below.
        options.replyDelayMs = 1500;
        FtpServer server(options);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Pictures pictures;
        QList<UploadFile> files;
        for (const char *name : {"a.jpg", "b.jpg"})
            files.append({pictures.add(QLatin1String(name), 300000), QLatin1String(name), QString()});
        ImageUpload upload(nullptr);
        // It must be live before start() so the whole run is measured.
        test::StallWatch stalls;
        runUpload(upload,
                  {server.host(), QStringLiteral("seller"), QStringLiteral("s3cret"), QString(),
                   ImageHostSecurity::None, QString()},
                  files);
        // Any single stall of 500 ms or more fails the test. A 1500 ms reply waited for on the
        // event loop would exceed this.
        QVERIFY2(stalls.longestMs() < 500, qPrintable(QString::number(stalls.longestMs())));
        QCOMPARE(m_platform->messageTexts(), QStringList{AllSent});
        // value() returns an empty array for a missing key instead of inserting one.
        QCOMPARE(server.file(QStringLiteral("a.jpg")), pictures.bytes.value(QStringLiteral("a.jpg")));
        QCOMPARE(server.file(QStringLiteral("b.jpg")), pictures.bytes.value(QStringLiteral("b.jpg")));
    }

    // A server that stops answering is given up after the limit, with the
    // one message of a lost connection, and the upload ends.
    void stalledServerIsGivenUp()
    {
        FtpServer::Options options;
        // The server stops answering once b.jpg is sent, without closing the connection.
        options.stallOn = QStringLiteral("b.jpg");
        FtpServer server(options);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Pictures pictures;
        QList<UploadFile> files;
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            files.append({pictures.add(QLatin1String(name), 1000), QLatin1String(name), QString()});
        ImageUpload upload(nullptr);
        UploadWatch watch(upload);
        // Set before start() so they apply to this run: below 1 byte per second for 2 seconds, or
        // 3 seconds in total, ends the transfer.
        upload.client()->setLimits({.lowSpeedBytes = 1, .lowSpeedSeconds = 2, .totalSeconds = 3});
        QElapsedTimer clock;
        clock.start();
        upload.start({server.host(), QStringLiteral("seller"), QStringLiteral("s3cret"), QString(),
                      ImageHostSecurity::None, QString()},
                     files);
        // 15 s is only the outer bound. The next line requires the end to come well before it.
        QTRY_VERIFY_WITH_TIMEOUT(!upload.isRunning(), 15000);
        // Finishing in under 10 s shows that the limits ended the transfer, not the test's
        // timeout.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(server.events().contains(QStringLiteral("stalled")));
        const QStringList shown = m_platform->messageTexts();
        QCOMPARE(shown.size(), 1);
        // A stall is reported as a timeout, in one message.
        QVERIFY2(shown.first().contains(QStringLiteral("timed out")), qPrintable(shown.first()));
        // c.jpg is never tried: unlike a bad local file or remote name, a lost connection ends the
        // whole upload.
        QCOMPARE(eventsLike(server.events(), QStringLiteral("received ")), QStringList{"received a.jpg"});
        QCOMPARE(watch.running, (QList<bool>{true, false}));
        QVERIFY(!m_platform->busy);
    }

    // A remote name is one file in the upload folder: one that would climb
    // out of it or name a path is refused with a message naming it, and the
    // other pictures still go.
    void remoteNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        // Three levels of ".." from pics/deep would reach above the server's root.
        QTest::newRow("climbing with slashes") << QStringLiteral("../../../escape.txt");
        QTest::newRow("into a subfolder") << QStringLiteral("sub/escape.txt");
        QTest::newRow("absolute") << QStringLiteral("/escape.txt");
        // Backslashes count as separators as well as slashes.
        QTest::newRow("climbing with backslashes") << QStringLiteral("..\\..\\escape.txt");
        QTest::newRow("climbing behind a theme path") << QStringLiteral("\\theme\\..\\..\\escape.txt");
        QTest::newRow("a path with backslashes") << QStringLiteral("\\theme\\images\\top.gif");
        // A name of ".." or "." is rejected even without any separator.
        QTest::newRow("the parent itself") << QStringLiteral("..");
        QTest::newRow("the folder itself") << QStringLiteral(".");
        // The CR LF would end the store command, and what follows would be sent as a second
        // command. The file list checked below shows a.jpg is still there.
        QTest::newRow("line break with a command") << QStringLiteral("x.jpg\r\nDELE a.jpg");
        QTest::newRow("control character") << QStringLiteral("x\u0007.jpg");
        // An empty name is rejected like the others, with empty quotes in the message.
        QTest::newRow("empty") << QString();
    }

    void remoteNamesStayInTheFolder()
    {
        QFETCH(QString, name);
        FtpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // A nested folder, so climbing names have levels to climb through.
        server.makeFolder(QStringLiteral("pics/deep"));
        Pictures pictures;
        // Only the middle file has a bad name. The ones around it show that the run goes on past
        // it.
        const QList<UploadFile> files{
            {pictures.add(QStringLiteral("a.jpg"), 1000), QStringLiteral("a.jpg"), QString()},
            {pictures.add(QStringLiteral("escape.txt"), 1000), name, QString()},
            {pictures.add(QStringLiteral("c.jpg"), 1000), QStringLiteral("c.jpg"), QString()}};
        ImageUpload upload(nullptr);
        UploadWatch watch(upload);
        runUpload(upload,
                  {server.host(), QStringLiteral("seller"), QStringLiteral("s3cret"), QStringLiteral("pics/deep"),
                   ImageHostSecurity::None, QString()},
                  files);

        const QStringList shown = m_platform->messageTexts();
        QCOMPARE(shown.size(), 1);
        // The message quotes the rejected name exactly as given, control characters included.
        QVERIFY2(shown.first().startsWith(QStringLiteral("Error uploading files: The remote name '") + name + u'\''),
                 qPrintable(shown.first()));
        QCOMPARE(eventsLike(server.events(), QStringLiteral("received ")),
                 (QStringList{"received pics/deep/a.jpg", "received pics/deep/c.jpg"}));
        // The complete list of files on the server: nothing written anywhere else, and a.jpg not
        // deleted.
        QCOMPARE(server.files(), (QStringList{"pics/deep/a.jpg", "pics/deep/c.jpg"}));
        QCOMPARE(watch.running, (QList<bool>{true, false}));
    }

    // The selling view's "Upload Images": its early stops, and a whole run
    // with both pictures and a theme that has only a top picture.
    void viewSteps_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("received");

        // No theme name and no pictures: the view stops before any connection.
        QTest::newRow("no pictures and no theme")
            << "nothing" << QStringList{QStringLiteral("There are no images to upload.")} << QStringList{};
        // ImageHost stays unset, so the preferences window opens and no connection is made.
        QTest::newRow("no FTP host")
            << "no host"
            << QStringList{QStringLiteral("Must set FTP Host, FTP Username, and FTP Password in preferences first")}
            << QStringList{};
        // A theme with no pictures and no auction pictures still connects and logs in. It reports
        // success with no file sent.
        QTest::newRow("a theme without pictures alone")
            << "bare theme" << QStringList{AllSent} << QStringList{};
        // The auction's two pictures, then the theme's top picture under its last path component.
        QTest::newRow("both pictures and a top picture")
            << "full" << QStringList{AllSent}
            << QStringList{"received a.jpg", "received b.jpg", "received top.gif"};
    }

    void viewSteps()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, received);
        for (QString &r : received)
            r.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));

        FtpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        TestAppFolder folder;
        // Opens the database as the application's own, so the view reads the password and theme
        // from it.
        auto db = folder.openAsApplication();
        auto preferences = std::make_shared<UserPreferences>();
        // Only the no-host row leaves the host empty. The username is still set.
        if (setup != u"no host")
            preferences->ImageHost = Value(server.host());
        preferences->ImageHostUsername = QStringLiteral("seller");
        AppContext::instance().preferences = preferences;
        // The password lives in the database's userinfo table, not in the preferences object.
        db->execute(QStringLiteral("UPDATE userinfo SET ImageHostPassword = 's3cret'"));

        Theme theme;
        theme.Name = Value(setup == u"full" ? QStringLiteral("Lamps") : QStringLiteral("Bare"));
        if (setup == u"full") {
            // Stored with backslashes relative to the application folder. The file behind it is
            // written under that folder, and its bytes are compared at the end.
            theme.ImageTop = Value(QStringLiteral("\\theme\\images\\top.gif"));
            QVERIFY(writeFile(folder.file(QStringLiteral("theme/images/top.gif")), "GIF89a top"));
        }
        QVERIFY(insertTheme(theme));

        SellingView view;
        StudioTab *studio = view.studio();
        // The view looks the theme up by this hidden text. The nothing row leaves it empty.
        if (setup != u"nothing")
            studio->themeLBHidden->setText(theme.Name.displayText());
        Pictures pictures;
        if (setup == u"full") {
            studio->image1TB->setText(pictures.add(QStringLiteral("a.jpg"), 300000));
            studio->imageFileTitle1->setText(QStringLiteral("a.jpg"));
            studio->image2TB->setText(pictures.add(QStringLiteral("b.jpg"), 300000));
            studio->imageFileTitle2->setText(QStringLiteral("b.jpg"));
        }
        view.show();
        // Cleared after show(), so only messages from the click are compared.
        m_platform->clear();

        bool preferencesShown = false;
        if (setup == u"no host")
            test::onNextModal(QStringLiteral("frmPreferences"), [&](QWidget *window) {
                preferencesShown = true;
                window->close();
            });
        // While pictures go, both buttons are off and the view stays open.
        QList<bool> enabledWhileSending;
        bool closedWhileSending = false;
        // Runs only while a file's data is moving. It records both buttons' states, then tries to
        // close the view, which must stay open.
        connect(view.upload()->client(), &FtpClient::documentInput, &view, [&](int state) {
            if (state != FtpClient::DocumentData)
                return;
            enabledWhileSending << studio->cmdUploadImages->isEnabled()
                                << view.findChild<QAbstractButton *>(QStringLiteral("cmdClose"))->isEnabled();
            view.close();
            closedWhileSending = closedWhileSending || !view.isVisible();
        });

        // Both the early stops and the upload run from this one click.
        studio->cmdUploadImages->click();
        QTRY_VERIFY_WITH_TIMEOUT(!view.upload()->isRunning(), UploadTimeoutMs);

        QCOMPARE(m_platform->messageTexts(), messages);
        QCOMPARE(preferencesShown, setup == u"no host");
        // After the click the view holds the theme looked up by name. With no name it stays empty.
        QCOMPARE(studio->theTheme.Name.displayText(), setup == u"full"      ? QStringLiteral("Lamps")
                                                     : setup == u"nothing" ? QString()
                                                                           : QStringLiteral("Bare"));
        QVERIFY(studio->cmdUploadImages->isEnabled());
        QVERIFY(view.findChild<QAbstractButton *>(QStringLiteral("cmdClose"))->isEnabled());
        QVERIFY(!m_platform->busy);
        QVERIFY(!closedWhileSending);
        QVERIFY(!enabledWhileSending.contains(true));
        // The handler fires only while data moves, so it records something exactly in the rows
        // where files were received. The bare-theme row connects but sends nothing.
        QCOMPARE(enabledWhileSending.isEmpty(), received.isEmpty());
        // Only these rows get past the early stops and log in.
        const bool connected = setup == u"full" || setup == u"bare theme";
        if (connected)
            QTRY_VERIFY(server.events().contains(QStringLiteral("quit")));
        QCOMPARE(eventsLike(server.events(), QStringLiteral("login ")).size(), connected ? 1 : 0);
        QCOMPARE(eventsLike(server.events(), QStringLiteral("received ")), received);
        if (setup == u"full") {
            QCOMPARE(server.file(QStringLiteral("top.gif")), QByteArray("GIF89a top"));
            // The view's first status panel ends showing the disconnect, as in the direct upload
            // test.
            QCOMPARE(view.findChild<QLabel *>(QStringLiteral("Panel1"))->text(), QStringLiteral("Disconnected"));
        }
    }

    // The whole road of a listing's pictures: "Upload Images" sends the
    // auction's pictures and the theme's to the FTP server, a web server
    // serves that upload folder, and the remote page of the same auction,
    // opened from it in headless Chromium, shows every picture, each the
    // right one. Names with a blank, a '#' and letters beyond ASCII too.
    void remotePageShowsEveryUploadedPicture()
    {
        FtpServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.makeFolder(QStringLiteral("pics"));
        // Serves the FTP server's root, so every uploaded file is reachable over HTTP at the same
        // relative path.
        HttpServer web({.folder = server.root()});
        QVERIFY2(web.start(), qPrintable(web.errorString()));

        TestAppFolder folder;
        auto db = folder.openAsApplication();
        auto preferences = std::make_shared<UserPreferences>();
        preferences->ImageHost = Value(server.host());
        preferences->ImageHostUsername = QStringLiteral("seller");
        preferences->ImageHostDirectory = QStringLiteral("pics");
        // The listing page builds each picture's address from this URL plus the remote name.
        preferences->ImageHostURL = web.rootUrl() + QStringLiteral("/pics");
        AppContext::instance().preferences = preferences;
        db->execute(QStringLiteral("UPDATE userinfo SET ImageHostPassword = 's3cret'"));

        // Widths in the page's order: left, top, bottom, right, the auction's two.
        Theme theme;
        theme.Name = Value(QStringLiteral("Framed"));
        // Stores the backslash path in the theme field and writes a PNG of the given width under
        // the application folder.
        const auto themePicture = [&](Value &property, const QString &name, int width) {
            property = Value(QStringLiteral("\\theme\\images\\") + name);
            QVERIFY(writePicture(folder.file(QStringLiteral("theme/images/") + name), width));
        };
        // Widths 11 to 14 mark left, top, bottom and right, so each loaded picture shows which
        // file was served. The left name contains a blank.
        themePicture(theme.ImageLeft, QStringLiteral("left side.png"), 11);
        themePicture(theme.ImageTop, QStringLiteral("top.png"), 12);
        themePicture(theme.ImageBottom, QStringLiteral("bottom.png"), 13);
        themePicture(theme.ImageRight, QStringLiteral("right.png"), 14);
        QVERIFY(insertTheme(theme));
        // The editor sets only the top and bottom pictures; a theme from
        // elsewhere may have all four.
        db->execute(QStringLiteral("UPDATE themes SET ImageLeft = '%1', ImageRight = '%2' WHERE ThemeName = 'Framed'")
                        .arg(theme.ImageLeft.toText(), theme.ImageRight.toText()));

        SellingView view;
        StudioTab *studio = view.studio();
        studio->themeLBHidden->setText(QStringLiteral("Framed"));
        QTemporaryDir own;
        // In a URL, '#' starts a fragment and letters beyond ASCII need percent encoding, so both
        // names must be encoded in the page for the picture to load. Widths 15 and 16 mark them.
        const QString first = own.filePath(QStringLiteral("lamp #1.png"));
        const QString second = own.filePath(QStringLiteral("fotó ü.png"));
        QVERIFY(writePicture(first, 15));
        QVERIFY(writePicture(second, 16));
        studio->image1TB->setText(first);
        studio->imageFileTitle1->setText(QFileInfo(first).fileName());
        studio->image2TB->setText(second);
        studio->imageFileTitle2->setText(QFileInfo(second).fileName());
        view.show();
        m_platform->clear();

        studio->cmdUploadImages->click();
        QTRY_VERIFY_WITH_TIMEOUT(!view.upload()->isRunning(), UploadTimeoutMs);
        QCOMPARE(m_platform->messageTexts(), QStringList{AllSent});

        StepTrap steps;
        // Builds the remote page for this auction, collecting any step failures in the trap.
        const QString page = studio->listingPage(steps, true);
        steps.report();
        // Still one message, so building the page showed nothing new to the user.
        QCOMPARE(m_platform->messageTexts(), QStringList{AllSent});
        // The charset tag makes the browser read the non-ASCII names as UTF-8. The probe goes
        // after the page so it runs on load.
        QVERIFY(writeFile(server.root() + QStringLiteral("/pics/listing.htm"),
                          "<meta charset=utf-8>\n" + page.toUtf8() + PictureProbe));

        QTemporaryDir profile;
        // Opens the page in headless Chromium with a fresh profile and returns the JSON that the
        // probe wrote into the page.
        const QJsonObject seen = test::runChromiumAt(QUrl(web.rootUrl() + QStringLiteral("/pics/listing.htm")),
                                                     profile.path());
        // The helper fails the test itself when the browser or report goes wrong, so the rest is
        // skipped.
        if (QTest::currentTestFailed())
            return;
        QStringList shown;
        for (const QJsonValue &image : seen[QStringLiteral("images")].toArray())
            shown << QStringLiteral("%1 %2").arg(image[QStringLiteral("width")].toInt())
                         .arg(QUrl::fromPercentEncoding(image[QStringLiteral("src")].toString().toUtf8()));
        const QString at = web.rootUrl() + QStringLiteral("/pics/");
        // The page's order is left, top, bottom, right, then the auction's two. Each width must
        // match the name it was served under.
        QCOMPARE(shown, (QStringList{"11 " + at + "left side.png", "12 " + at + "top.png", "13 " + at + "bottom.png",
                                     "14 " + at + "right.png", "15 " + at + "lamp #1.png",
                                     "16 " + at + "fotó ü.png"}));
    }
};

// Creates the application object and runs every private slot in declaration order.
QTEST_MAIN(ImageUploadTest)
#include "tst_imageupload.moc"
