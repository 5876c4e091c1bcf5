/*
 * Drives the help viewer through a real application: help files open at their contents page, and
 * the viewer moves through its own history with buttons and keys. The tests follow internal, web,
 * mail and cross-file links, and check that a missing or unreadable file ends in a FileNotFound
 * RuntimeError. The helpers walk the QTextBrowser's document fragment by fragment to find anchors
 * and links and to click one as a reader would. initTestCase finds the shipped documents through
 * GAVELRY_SOURCE_DIR and sends http, https and mailto to openThroughDesktop. cleanup deletes every
 * HelpViewer, clears the recorded URLs and uninstalls the platform after each row, so no viewer
 * carries over.
 */
#include "core/errors/RuntimeError.h"
#include "core/platform/Platform.h"
#include "core/ui/HelpViewer.h"
#include "core/ui/QtPlatform.h"
#include "support/ScriptedPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

using namespace gavelry;

namespace {

// section(u'\n', 0, 0) gives the whole text when there is no line break, so a one-line page still
// yields its heading.
QString firstLine(const QTextBrowser *browser)
{
    return browser->toPlainText().section(u'\n', 0, 0).trimmed();
}

// Searches all descendants by object name and gives null when no button has that name, which the
// tests check before using it.
QPushButton *button(HelpViewer *viewer, const char *name)
{
    return viewer->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Calls `visit` for every text fragment of the page on screen.
template<typename F>
void forEachFragment(const QTextBrowser *browser, F visit)
{
    // A fragment is a run of text sharing one character format, so anchor names and hrefs are read
    // from each fragment's format in document order.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            visit(it.fragment());
}

// True when some fragment's format lists `name` among its anchor names, that is, an element with
// that id was rendered on the page now shown.
bool pageHasAnchor(const QTextBrowser *browser, const QString &name)
{
    bool found = false;
    forEachFragment(browser, [&](const QTextFragment &f) {
        // Once true it stays true; the walk still runs to the end of the document.
        found = found || f.charFormat().anchorNames().contains(name);
    });
    return found;
}

// Each distinct href on the current page; a link repeated on the page appears once.
QSet<QString> pageLinks(const QTextBrowser *browser)
{
    QSet<QString> links;
    forEachFragment(browser, [&](const QTextFragment &f) {
        // Fragments that carry only anchor names, from ids, have an empty href and are left out.
        if (f.charFormat().isAnchor() && !f.charFormat().anchorHref().isEmpty())
            links.insert(f.charFormat().anchorHref());
    });
    return links;
}

// Clicks the first link to `href` on the page with the mouse, as a reader
// would. False when the page has no such link.
bool clickLink(QTextBrowser *browser, const QString &href)
{
    // -1 means no link found yet; only the first fragment whose href matches sets it.
    int position = -1;
    forEachFragment(browser, [&](const QTextFragment &f) {
        // The middle of the link's text keeps the click off its edges. For a fragment at position
        // 10 with length 6 the cursor goes to 13.
        if (position < 0 && f.charFormat().anchorHref() == href)
            position = f.position() + f.length() / 2;
    });
    if (position < 0)
        return false;
    QTextCursor cursor(browser->document());
    cursor.setPosition(position);
    browser->setTextCursor(cursor);
    // Scrolling the character into view first makes cursorRect give coordinates inside the visible
    // viewport.
    browser->ensureCursorVisible();
    const QRect caret = browser->cursorRect(cursor);
    // The caret is a thin rectangle before the character; one pixel right of its centre lands on
    // the character itself, inside the link.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, caret.center() + QPoint(1, 0));
    return true;
}

// Only shown top-level viewers count; a hidden viewer that still exists is left out.
QList<HelpViewer *> visibleViewers()
{
    QList<HelpViewer *> viewers;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<HelpViewer *>(w); viewer && viewer->isVisible())
            viewers.append(viewer);
    return viewers;
}

// Replaces any earlier content with the text as UTF-8; a failed open reports the path.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text.toUtf8());
}

} // namespace

// QtTest runs only private slots as tests, so openThroughDesktop sits among the public slots where
// QDesktopServices can still call it by name.
class HelpViewerTest : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // Stands in for the desktop's browser and mail program.
    void openThroughDesktop(const QUrl &url) { m_desktopUrls.append(url); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Runs after every data row of every test, not once per test function.
    void cleanup();

    void opensAtContentsAndKeepsHistory_data();
    void opensAtContentsAndKeepsHistory();
    void linksGoToTopicsOrLeaveTheViewer_data();
    void linksGoToTopicsOrLeaveTheViewer();
    void missingOrUnreadableFileIsError53_data();
    void missingOrUnreadableFileIsError53();
    void showingTheSameFileAgainReusesItsWindow();
    void everyInternalLinkResolves_data();
    void everyInternalLinkResolves();

private:
    // Only meaningful after initTestCase has set m_documents.
    QString document(const QString &name) const { return m_documents + u'/' + name; }

    QString m_documents;
    // URLs handed to the desktop, in the order they came.
    QList<QUrl> m_desktopUrls;
    // Holds the help files the tests write; it and its contents go away with the test object.
    QTemporaryDir m_temp;
};

void HelpViewerTest::initTestCase()
{
    const QString source = qEnvironmentVariable("GAVELRY_SOURCE_DIR");
    // Without the source folder the shipped documents cannot be found, so the whole run fails
    // instead of skipping.
    QVERIFY2(!source.isEmpty(), "GAVELRY_SOURCE_DIR is not set");
    m_documents = QDir(source).filePath(QStringLiteral("data/documents"));
    // Biddery.hlp being present proves the folder is the right one.
    QVERIFY2(QFile::exists(document(QStringLiteral("Biddery.hlp"))), qPrintable(m_documents));
    QVERIFY(m_temp.isValid());
    // With a handler set for a scheme, QDesktopServices::openUrl calls that slot with the URL
    // instead of starting a desktop program.
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openThroughDesktop");
}

void HelpViewerTest::cleanupTestCase()
{
    // Removed so QDesktopServices holds no handler on this object after the tests.
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void HelpViewerTest::cleanup()
{
    // Deleting, rather than closing, removes each viewer at once, before the next row starts.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpViewer *>(w))
            delete w;
    m_desktopUrls.clear();
    // Drops any scripted platform a row installed.
    Platform::install(nullptr);
}

// Opens at the contents page; a contents link shows that topic alone;
// Back, Forward, Contents and the browser's history keys move through the
// viewer's own history.
void HelpViewerTest::opensAtContentsAndKeepsHistory_data()
{
    // file is opened, title is the window title, link is clicked on the contents page, and topic
    // and heading are what it shows; otherTopic is reached later with showAnchor.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("otherTopic");
    QTest::newRow("beginners guide") << "Biddery.hlp" << "Beginners Guide: Buyer/Seller Tips"
                                     << "#buyer-sniping" << "buyer-sniping"
                                     << "Bidding in the last minutes (sniping)" << "buyer-pay";
    QTest::newRow("program help") << "Using.hlp" << "Gavelry Help" << "#alarms" << "alarms" << "Alarms"
                                  << "preferences";
}

void HelpViewerTest::opensAtContentsAndKeepsHistory()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, link);
    QFETCH(QString, topic);
    QFETCH(QString, heading);
    QFETCH(QString, otherTopic);

    // No owner window: the viewer stands on its own.
    HelpViewer::showContents(document(file), nullptr);
    HelpViewer *viewer = HelpViewer::viewerFor(document(file));
    QVERIFY(viewer);
    // The window must be exposed before mouse clicks reach it.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->objectName(), QStringLiteral("HelpViewer"));
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->windowTitle(), title);
    QTextBrowser *browser = viewer->browser();
    QCOMPARE(viewer->currentTopic(), QStringLiteral("contents"));
    QCOMPARE(firstLine(browser), QStringLiteral("Contents"));
    QPushButton *back = button(viewer, "backButton");
    QPushButton *forward = button(viewer, "forwardButton");
    QPushButton *contents = button(viewer, "contentsButton");
    QVERIFY(back && forward && contents);
    // A fresh viewer has only the contents page in its history, so neither direction is open.
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // A real mouse click goes through the browser's own link handling, not just the anchorClicked
    // signal.
    QVERIFY2(clickLink(browser, link), qPrintable(link));
    QCOMPARE(viewer->currentTopic(), topic);
    QCOMPARE(firstLine(browser), heading);
    // A "Contents" line on the topic page would mean more than the one topic is shown.
    QVERIFY2(!browser->toPlainText().contains(QStringLiteral("Contents\n")), "the topic page shows other topics");
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // Back returns to the first entry, so Back turns off and Forward turns on.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(viewer->currentTopic(), QStringLiteral("contents"));
    QCOMPARE(firstLine(browser), QStringLiteral("Contents"));
    QVERIFY(forward->isEnabled());
    QVERIFY(!back->isEnabled());

    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(viewer->currentTopic(), topic);
    QCOMPARE(firstLine(browser), heading);

    // Contents is a new step: it can be gone back from, and drops what lay
    // ahead.
    QTest::mouseClick(contents, Qt::LeftButton);
    QCOMPARE(viewer->currentTopic(), QStringLiteral("contents"));
    QCOMPARE(firstLine(browser), QStringLiteral("Contents"));
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // Alt+Left is QTextBrowser's backward key and Alt+Up its home key; both must go through the
    // viewer's history, reaching the topic and then contents.
    QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(viewer->currentTopic(), topic);
    QTest::keyClick(browser, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(viewer->currentTopic(), QStringLiteral("contents"));

    // Back to the very start, then somewhere new: the old way ahead is gone.
    QTest::mouseClick(back, Qt::LeftButton);
    QTest::mouseClick(back, Qt::LeftButton);
    QVERIFY(!back->isEnabled());
    // showAnchor is a new step from the first entry, so the topic that lay ahead is dropped.
    QVERIFY(viewer->showAnchor(otherTopic));
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(viewer->currentTopic(), QStringLiteral("contents"));
    QVERIFY(!back->isEnabled());
    // Alt+Right goes forward to the only entry left ahead, which is the last, so Forward turns
    // off.
    QTest::keyClick(browser, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(viewer->currentTopic(), otherTopic);
    QVERIFY(!forward->isEnabled());
}

// Internal links stay in the viewer; web and mail addresses go to the
// desktop; another help file opens in its own viewer; a broken one is
// reported.
void HelpViewerTest::linksGoToTopicsOrLeaveTheViewer_data()
{
    // topic is where the viewer stands after the click, desktopUrl the one URL the desktop gets,
    // otherViewerTopic the topic the Other.hlp viewer shows, and message the start of the first
    // reported message; an empty cell means none.
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("desktopUrl");
    QTest::addColumn<QString>("otherViewerTopic");
    QTest::addColumn<QString>("message");
    QTest::newRow("topic") << "#second" << "second" << "" << "" << "";
    // "detail" is a paragraph's id inside the second topic, so clicking it shows that whole topic.
    QTest::newRow("anchor inside a topic") << "#detail" << "second" << "" << "" << "";
    // A link to an id that exists nowhere leaves the viewer on contents and reports nothing.
    QTest::newRow("unknown anchor") << "#nowhere" << "contents" << "" << "" << "";
    QTest::newRow("https page") << "https://example.com/page?id=7" << "contents" << "https://example.com/page?id=7"
                                << "" << "";
    QTest::newRow("http page") << "http://example.org/" << "contents" << "http://example.org/" << "" << "";
    QTest::newRow("mail") << "mailto:someone@example.com" << "contents" << "mailto:someone@example.com" << ""
                          << "";
    // A file name is looked up beside the current file, and the part after '#' picks the topic in
    // its own viewer.
    QTest::newRow("other help file") << "Other.hlp#other-topic" << "contents" << "" << "other-topic" << "";
    // A missing help file is reported through the platform's message, not thrown.
    QTest::newRow("missing help file") << "Missing.hlp" << "contents" << "" << ""
                                       << "Gavelry 2.1 Error # 53:Cannot find the help file";
}

void HelpViewerTest::linksGoToTopicsOrLeaveTheViewer()
{
    QFETCH(QString, href);
    QFETCH(QString, topic);
    QFETCH(QString, desktopUrl);
    QFETCH(QString, otherViewerTopic);
    QFETCH(QString, message);

    // Both files sit in one folder so the Other.hlp link resolves beside Sample.hlp.
    const QString sample = m_temp.filePath(QStringLiteral("Sample.hlp"));
    const QString other = m_temp.filePath(QStringLiteral("Other.hlp"));
    // Text before the first h2 belongs to contents. The second heading has a class and a
    // single-quoted id, the title holds an entity, and "detail" is an id that is not a topic.
    writeFile(sample, QStringLiteral(
        "<html><head><title>Sample &amp; Test Help</title></head><body>\n"
        "<p>Read this first.</p>\n"
        "<h2 id=\"contents\">Contents</h2>\n"
        "<p><a href=\"#second\">Second</a> | <a href=\"#detail\">Detail</a> | <a href=\"#nowhere\">Nowhere</a></p>\n"
        "<p><a href=\"https://example.com/page?id=7\">Web page</a> | <a href=\"http://example.org/\">Plain web</a>"
        " | <a href=\"mailto:someone@example.com\">Mail</a></p>\n"
        "<p><a href=\"Other.hlp#other-topic\">Other help</a> | <a href=\"Missing.hlp\">Missing help</a></p>\n"
        "<h2 class=\"topic\" id='second'>Second topic</h2>\n<p>Some text.</p>\n<p id=\"detail\">Detail here.</p>\n"
        "<h2 id=\"third\">Third topic</h2>\n<p>More.</p>\n"
        "</body></html>\n"));
    writeFile(other, QStringLiteral("<html><head><title>Other Help</title></head><body>"
                                    "<h2 id=\"contents\">Contents</h2><p><a href=\"#other-topic\">Go</a></p>"
                                    "<h2 id=\"other-topic\">Other topic</h2><p>Text.</p></body></html>"));
    // The scripted platform collects the messages the viewer reports; cleanup uninstalls it.
    auto *platform = test::ScriptedPlatform::install();

    HelpViewer::showContents(sample, nullptr);
    HelpViewer *viewer = HelpViewer::viewerFor(sample);
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // The &amp; entity in the title comes out as a plain ampersand.
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Sample & Test Help"));
    // Topics are the h2 ids in document order; "detail" sits on a paragraph, so it is not one.
    QCOMPARE(viewer->topicNames(), (QStringList{"contents", "second", "third"}));
    QVERIFY2(viewer->browser()->toPlainText().startsWith(QStringLiteral("Read this first.")),
             "text before the first topic belongs to the contents page");

    QVERIFY(clickLink(viewer->browser(), href));
    QCOMPARE(viewer->currentTopic(), topic);
    // For rows landing on "second", the inner anchor must also be on the page shown.
    if (topic == u"second")
        QVERIFY(pageHasAnchor(viewer->browser(), QStringLiteral("detail")));
    // Web and mail rows send exactly one URL to the desktop; every other row sends none.
    QCOMPARE(m_desktopUrls, desktopUrl.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(desktopUrl)});

    // Only the cross-file row may open a viewer for Other.hlp.
    HelpViewer *otherViewer = HelpViewer::viewerFor(other);
    if (otherViewerTopic.isEmpty()) {
        QVERIFY(!otherViewer);
    } else {
        QVERIFY(otherViewer && otherViewer != viewer);
        QVERIFY(otherViewer->isVisible());
        QCOMPARE(otherViewer->currentTopic(), otherViewerTopic);
    }
    // On failure the messages are shown joined by '|'.
    if (message.isEmpty())
        QVERIFY2(platform->messages.isEmpty(), qPrintable(platform->messageTexts().join(u'|')));
    else
        QVERIFY2(platform->messageTexts().value(0).startsWith(message),
                 qPrintable(platform->messageTexts().join(u'|')));
}

void HelpViewerTest::missingOrUnreadableFileIsError53_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("unreadable");
    // Rows: a file that does not exist, an empty path, a folder, and a file without read
    // permission.
    QTest::newRow("missing file") << m_temp.filePath(QStringLiteral("NoSuch.hlp")) << false;
    QTest::newRow("no name") << QString() << false;
    QTest::newRow("folder") << m_temp.path() << false;
    QTest::newRow("unreadable file") << m_temp.filePath(QStringLiteral("Locked.hlp")) << true;
}

void HelpViewerTest::missingOrUnreadableFileIsError53()
{
    QFETCH(QString, path);
    QFETCH(bool, unreadable);
    if (unreadable) {
        writeFile(path, QStringLiteral("<html><body><h2 id=\"contents\">Contents</h2></body></html>"));
        // Clearing every permission is the way the unreadable file is made.
        QFile::setPermissions(path, QFileDevice::Permissions());
        QFile probe(path);
        // Some users can open the file anyway, the superuser for one, so the row is skipped then.
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("This user can read any file; an unreadable file cannot be made.");
    }

    // Runs show and gives back the RuntimeError it threw, or nullopt when it threw none; other
    // exceptions pass through.
    const auto errorOf = [](auto &&show) -> std::optional<RuntimeError> {
        try {
            show();
        } catch (const RuntimeError &e) {
            return e;
        }
        return std::nullopt;
    };
    const auto direct = errorOf([&] { HelpViewer::showContents(path, nullptr); });
    QVERIFY2(direct, "no error");
    QCOMPARE(direct->code, ErrorCode::FileNotFound);
    // The message must name the path as the platform writes it, with native separators.
    QVERIFY2(direct->description.contains(QDir::toNativeSeparators(path)), qPrintable(direct->description));

    QWidget owner;
    QtPlatform platform;
    // The same failure through QtPlatform with an owner window gives the same code.
    const auto throughPlatform = errorOf([&] { platform.showHelpContents(path, &owner); });
    QVERIFY2(throughPlatform, "no error through the platform");
    QCOMPARE(throughPlatform->code, ErrorCode::FileNotFound);

    // A refused file leaves no viewer shown and none registered for its path.
    QVERIFY(visibleViewers().isEmpty());
    QVERIFY(!HelpViewer::viewerFor(path));
}

// One viewer per help file, however the file is named and whoever asks;
// showing it again turns it back to the contents page. The viewer is not
// owned by the window that asked for it.
void HelpViewerTest::showingTheSameFileAgainReusesItsWindow()
{
    // A shown owner window that is destroyed partway through the test.
    auto owner = std::make_unique<QWidget>();
    owner->resize(400, 300);
    owner->show();
    const QString guide = document(QStringLiteral("Biddery.hlp"));

    HelpViewer::showContents(guide, owner.get());
    // QPointer turns null when the viewer is destroyed; it proves the viewer outlives the owner
    // and goes on close.
    QPointer<HelpViewer> first = HelpViewer::viewerFor(guide);
    QVERIFY(first);
    QVERIFY(first->showAnchor(QStringLiteral("buyer-pay")));
    QCOMPARE(first->currentTopic(), QStringLiteral("buyer-pay"));
    // An unknown topic gives false and leaves the current topic unchanged.
    QVERIFY(!first->showAnchor(QStringLiteral("no-such-topic")));
    QCOMPARE(first->currentTopic(), QStringLiteral("buyer-pay"));

    QtPlatform platform;
    // "/./" names the same file another way; it must reach the same viewer and turn it back to
    // contents.
    platform.showHelpContents(m_documents + QStringLiteral("/./Biddery.hlp"), owner.get());
    QCOMPARE(HelpViewer::viewerFor(guide), first.data());
    QVERIFY(first->isVisible());
    QCOMPARE(first->currentTopic(), QStringLiteral("contents"));

    const QString help = document(QStringLiteral("Using.hlp"));
    platform.showHelpContents(help, owner.get());
    HelpViewer *second = HelpViewer::viewerFor(help);
    QVERIFY(second && second != first);
    const QList<HelpViewer *> shown = visibleViewers();
    // Compared as sets because the order of top-level widgets is not fixed.
    QCOMPARE(QSet<HelpViewer *>(shown.cbegin(), shown.cend()), (QSet<HelpViewer *>{first.data(), second}));

    // Destroying the owner would delete a child window; the viewer survives, so it was not made
    // the owner's child.
    owner.reset();
    QVERIFY2(first, "the viewer went with the window that asked for it");

    // A closed viewer is gone; asking again opens a fresh one.
    first->close();
    // QTRY_VERIFY keeps processing events until the pointer clears, so the viewer may be destroyed
    // after close returns.
    QTRY_VERIFY(first.isNull());
    QVERIFY(!HelpViewer::viewerFor(guide));
    HelpViewer::showContents(guide, nullptr);
    HelpViewer *reopened = HelpViewer::viewerFor(guide);
    QVERIFY(reopened && reopened->isVisible());
    QCOMPARE(reopened->currentTopic(), QStringLiteral("contents"));
}

// Every "#name" link in the documents leads to an element with that id, and
// the documents load nothing from outside. In the help files, the viewer
// follows each link to a page holding the anchor, and the contents page
// lists every topic.
void HelpViewerTest::everyInternalLinkResolves_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("helpFile");
    // The manual is checked for ids, links and outside loads only; it is not opened in a viewer.
    QTest::newRow("usersmanual.htm") << "usersmanual.htm" << false;
    QTest::newRow("Biddery.hlp") << "Biddery.hlp" << true;
    QTest::newRow("Using.hlp") << "Using.hlp" << true;
}

void HelpViewerTest::everyInternalLinkResolves()
{
    QFETCH(QString, file);
    QFETCH(bool, helpFile);
    QFile f(document(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());

    // Captures the value of any tag's id attribute, single- or double-quoted. The required
    // whitespace before "id" keeps names such as data-id out; <p class="x" id='detail'> gives
    // detail.
    static const QRegularExpression idRe(QStringLiteral("<[a-z][a-z0-9]*\\b[^>]*\\sid\\s*=\\s*[\"']([^\"']+)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    QSet<QString> ids;
    for (auto it = idRe.globalMatch(text); it.hasNext();) {
        const QString id = it.next().captured(1);
        // Two elements with one id would make a link ambiguous.
        QVERIFY2(!ids.contains(id), qPrintable(QStringLiteral("duplicate id \"%1\"").arg(id)));
        ids.insert(id);
    }

    // Only hrefs starting with '#'; a bare "#" captures an empty name, which no id matches.
    static const QRegularExpression linkRe(QStringLiteral("href\\s*=\\s*[\"']#([^\"']*)[\"']"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    for (auto it = linkRe.globalMatch(text); it.hasNext();)
        links.append(it.next().captured(1));
    // A document without a single internal link fails.
    QVERIFY(!links.isEmpty());
    for (const QString &link : std::as_const(links))
        QVERIFY2(ids.contains(link), qPrintable(QStringLiteral("#%1 leads nowhere").arg(link)));

    // Any script, link, img or iframe tag, src attribute or CSS url( counts as loading from
    // outside; the first one found is reported.
    static const QRegularExpression outside(QStringLiteral("<script|<link\\b|<img\\b|<iframe|\\ssrc\\s*=|url\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto load = outside.match(text);
    QVERIFY2(!load.hasMatch(), qPrintable(QStringLiteral("loads from outside: %1").arg(load.captured())));

    if (!helpFile)
        return;
    HelpViewer::showContents(document(file), nullptr);
    HelpViewer *viewer = HelpViewer::viewerFor(document(file));
    QVERIFY(viewer);
    const QSet<QString> contentsLinks = pageLinks(viewer->browser());
    // mid(1) skips the first topic, the contents page itself.
    for (const QString &topic : viewer->topicNames().mid(1))
        QVERIFY2(contentsLinks.contains(u'#' + topic),
                 qPrintable(QStringLiteral("%1 is not on the contents page").arg(topic)));
    for (const QString &link : std::as_const(links)) {
        // Each link is followed from the contents page.
        viewer->contents();
        // Emitting anchorClicked directly also reaches links that appear only on topic pages,
        // where no click is possible from contents.
        Q_EMIT viewer->browser()->anchorClicked(QUrl(u'#' + link));
        // The viewer must land on the topic that holds the anchor, as topicOf names it.
        QCOMPARE(viewer->currentTopic(), viewer->topicOf(link));
        QVERIFY2(pageHasAnchor(viewer->browser(), link),
                 qPrintable(QStringLiteral("#%1 not on the page shown").arg(link)));
    }
}

// QTEST_MAIN makes the QApplication the viewer's widgets need.
QTEST_MAIN(HelpViewerTest)
#include "tst_helpviewer.moc"
