// The listing checker: what auction sites refuse or browsers block,
// found in the whole page (read as a browser reads it) and the picture
// files, and nothing else.

#include "studio/ListingChecker.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace gavelry;

// Each row of warnings_data gives a whole page and the warnings checkListing must return for it;
// pictureSizes covers picture files on disk instead.
class ListingCheckerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QCOMPARE on QStringList checks order and count, so each row fixes exactly which warnings
    // come, in which order, and that none are repeated; an empty list means the page must pass.
    void warnings_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("expected");

        // Builds the refusal sentence, so a row only names the thing refused.
        const auto refused = [](const char *what) {
            return QStringLiteral("The listing contains %1, which auction sites refuse.").arg(QLatin1String(what));
        };
        // The address is appended exactly as it stands in the page.
        const auto notHttps = [](const QString &url) {
            return QStringLiteral("Picture address is not HTTPS (browsers block it on a secure page): ") + url;
        };

        const QString clean = QStringLiteral("<html><body><img src=\"https://img.example.com/a.jpg\">"
                                             "<p>Fine lamp &amp; shade, 100% working.</p></body></html>");
        // The clean page carries an https picture, an escaped ampersand and a percent sign; the
        // appended paragraph and bold tag show that ordinary markup adds nothing.
        QTest::newRow("clean listing") << clean + QStringLiteral("<p>Fine lamp</p><b>bold</b>") << QStringList{};
        // Paths with no http: scheme, whether Unix or Windows style and whether in src or
        // background, give no HTTPS warning.
        QTest::newRow("local preview paths are not addresses")
            << QStringLiteral("<img src=\"/home/ann/lamp.jpg\"><td background=\"C:\\theme\\top.gif\">")
            << QStringList{};
        // Tag and attribute names match in any case, and values may be single-quoted,
        // double-quoted or bare; background counts as a picture, the repeated a.jpg warns once in
        // first-seen order, and the anchor's href is no picture.
        QTest::newRow("plain http pictures, each once, any quoting")
            << QStringLiteral("<IMG SRC='http://img.example.com/a.jpg'><td background=http://img.example.com/t.gif>"
                              "<img src=\"http://img.example.com/a.jpg\"><a href=\"http://example.com\">site</a>")
            << QStringList{notHttps("http://img.example.com/a.jpg"), notHttps("http://img.example.com/t.gif")};
        // A quoted value runs to its closing quote, so blanks and non-ASCII letters stay in the
        // reported address.
        QTest::newRow("picture address with blanks, whole")
            << QStringLiteral("<img align=middle src=\"http://h.example/pics/fotó ü.png\">")
            << QStringList{notHttps(QStringLiteral("http://h.example/pics/fotó ü.png"))};
        // The iframe's http source gives no picture warning; the tag itself is refused.
        QTest::newRow("an iframe's address is no picture")
            << QStringLiteral("<iframe src=\"http://h.example/frame.htm\"></iframe>")
            << QStringList{refused("<iframe>")};
        QTest::newRow("script in mixed case and an onerror attribute")
            << QStringLiteral("<ScRiPt>alert(1)</script><img src=x onerror=\"steal()\">")
            << QStringList{refused("<script>"), refused("the event handler onerror=")};
        // A blank after '<' still counts as the form tag; the warnings follow the order of the
        // tags in the page.
        QTest::newRow("forms, frames, objects, embeds")
            << QStringLiteral("< form action=x></form><iframe src=y></iframe><object></object><EMBED src=z>")
            << QStringList{refused("<form>"), refused("<iframe>"), refused("<object>"), refused("<embed>")};
        // Handler names are lower-cased and sorted, so onclick comes before onMouseOver although
        // it appears later, and it is reported once despite two uses; a blank before ':' still
        // makes a javascript: address, listed after the handlers.
        QTest::newRow("handlers sorted, each once; javascript: address")
            << QStringLiteral("<a href=\"JavaScript :go()\" onMouseOver='x' onclick=\"y\">a</a><b onclick=z>b</b>")
            << QStringList{refused("the event handler onclick="), refused("the event handler onmouseover="),
                           refused("a javascript: address")};
        // Look-alike words in text, escaped tags and attribute values such as alt="framed" give
        // nothing, because only real tags and attribute names count.
        QTest::newRow("words that only look alike")
            << QStringLiteral("<p>Scripted lettering, online=yes, a formal embedded object; javascript book</p>"
                              "<p>description: one=1, onclick= is a word here, JavaScript: The Good Parts</p>"
                              "<p>&lt;script&gt; shown as text</p><img alt=\"framed\" src=\"https://x/a.jpg\">")
            << QStringList{};
        // The title is in the page, not only the description.
        QTest::newRow("script in the title's paragraph")
            << QStringLiteral("<p><font  face=\"Arial\"> <script>alert(1)</script></font></p>")
            << QStringList{refused("<script>")};
        // A name that closes the quote makes an attribute of its own; one
        // inserted escaped stays the address it is.
        QTest::newRow("picture name breaking out of its attribute")
            << QStringLiteral("<img align=middle src=\"https://pics.example/a\" onerror=\"alert(2)\" x=\".jpg\">")
            << QStringList{refused("the event handler onerror=")};
        // Escaped quotes keep everything inside src, and the single-quoted value hides its
        // onclick=; both addresses are https, so there is no warning at all.
        QTest::newRow("picture name escaped in its attribute")
            << QStringLiteral("<img align=middle src=\"https://pics.example/a&quot; onerror=&quot;alert(2)&quot; "
                              "x=&quot;.jpg\"><img src='https://p.example/b onclick=1.jpg'>")
            << QStringList{};
        // An attribute starts straight after a closing quote, or after a slash that follows the
        // tag name.
        QTest::newRow("handler behind a quote or a slash")
            << QStringLiteral("<img src=\"x\"onerror=a><svg/onload=b>")
            << QStringList{refused("the event handler onerror="), refused("the event handler onload=")};
        // Character references are decoded before matching.
        QTest::newRow("javascript: spelt with references")
            << QStringLiteral("<a href=\"&#106;avascript:go()\">a</a>")
            << QStringList{refused("a javascript: address")};
        // Hexadecimal references decode even without their closing semicolons.
        QTest::newRow("javascript: in hexadecimal references without semicolons")
            << QStringLiteral("<a href=&#x6A&#x61vascript&#x3A;go()>a</a>")
            << QStringList{refused("a javascript: address")};
        // A tab inside the scheme is dropped before matching.
        QTest::newRow("javascript: with a tab inside")
            << QStringLiteral("<a href=\"java\tscript:go()\">a</a>") << QStringList{refused("a javascript: address")};
        // Named references decode too, and the raw line break is dropped as the tab is.
        QTest::newRow("javascript: with named references and a line break")
            << QStringLiteral("<a href=\"java&Tab;scr\nipt&colon;go()\">a</a>")
            << QStringList{refused("a javascript: address")};
        // Control characters and blanks before the scheme are skipped.
        QTest::newRow("javascript: behind control characters")
            << QStringLiteral("<a href=\"\x01\x02 javascript:go()\">a</a>")
            << QStringList{refused("a javascript: address")};
        // The refresh is refused whatever its target, with http-equiv matched in any case.
        QTest::newRow("meta refresh")
            << QStringLiteral("<META HTTP-EQUIV=\"Refresh\" content=\"0;url=https://elsewhere.example/\">")
            << QStringList{refused("<meta http-equiv=refresh>")};
        // The javascript: target inside content gives its own warning after the refresh one.
        QTest::newRow("meta refresh to javascript:")
            << QStringLiteral("<meta http-equiv=refresh content=\"0;url=javascript:go()\">")
            << QStringList{refused("<meta http-equiv=refresh>"), refused("a javascript: address")};
        // Only http-equiv=refresh counts; the word refresh as a content value does not.
        QTest::newRow("other meta tags")
            << QStringLiteral("<meta charset=utf-8><meta name=description content=\"refresh\">") << QStringList{};
        QTest::newRow("frames, base and link")
            << QStringLiteral("<frameset><frame src=a.htm></frameset><base href=\"https://x.example/\">"
                              "<link rel=stylesheet href=s.css>")
            << QStringList{refused("<frame>"), refused("<base>"), refused("<link>")};
        // expression( matches in any case and with a blank before the parenthesis; url( matches
        // with blanks and a tab inside javascript:, in a style element as in a style attribute.
        QTest::newRow("styles with expression( and url(javascript:")
            << QStringLiteral("<div style=\"width: EXPRESSION (alert(1))\">a</div>"
                              "<style>p { background: url( java\tscript:go() ) }</style>")
            << QStringList{refused("a style with expression("), refused("a style with url(javascript:")};
        QTest::newRow("expression( spelt with a reference")
            << QStringLiteral("<p style=\"x: exp&#114;ession(1)\">a</p>")
            << QStringList{refused("a style with expression(")};
        // An https url( and "expression (" in plain text, not in a style, both pass.
        QTest::newRow("harmless styles")
            << QStringLiteral("<style>p { color: red; background: url(https://x.example/a.png) }</style>"
                              "<p style=\"font-style: italic\">expression (of joy)</p>")
            << QStringList{};
        // The limit is 500 × 1024 = 512000 bytes; 512001 bytes is over it yet is reported as 500
        // whole KB.
        QTest::newRow("page over 500 KB")
            << QString(500 * 1024 + 1, u'x')
            << QStringList{"The page is 500 KB, more than the 500 KB auction sites accept."};
        // The limit is inclusive, so 512000 bytes passes.
        QTest::newRow("page of exactly 500 KB") << QString(500 * 1024, u'x') << QStringList{};
        // Size is counted in UTF-8 bytes: 204800 é at two bytes each plus 204800 x make 614400
        // bytes, or 600 KB, though there are only 409600 characters.
        QTest::newRow("non-ASCII counted in bytes")
            << QString(200 * 1024, QChar(0x00E9)) + QString(200 * 1024, u'x')
            << QStringList{"The page is 600 KB, more than the 500 KB auction sites accept."};
    }

    void warnings()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, expected);
        // With an empty picture list, only page warnings can appear.
        QCOMPARE(checkListing({page, {}}), expected);
    }

    // Pictures are measured on disk: over 5 MB is refused, a missing file
    // or an empty box is no warning (the upload tells about those).
    void pictureSizes()
    {
        QTemporaryDir dir;
        // QVERIFY inside the lambda returns from the lambda only, so a failed file creation is
        // recorded but the test goes on.
        const auto make = [&](const QString &name, qint64 size) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        };
        // 5 × 1024 × 1024 + 1 = 5242881 bytes, reported as 5120 KB.
        make(QStringLiteral("big.jpg"), 5 * 1024 * 1024 + 1);
        // Exactly 5 MB is inclusive and passes.
        make(QStringLiteral("limit.jpg"), 5 * 1024 * 1024);
        // An empty page with four pictures: over the limit, at it, missing, and an empty path;
        // only big.jpg warns, named by its file name, not its full path.
        const QStringList warnings = checkListing(
            {QString(),
             {dir.filePath(QStringLiteral("big.jpg")), dir.filePath(QStringLiteral("limit.jpg")),
              dir.filePath(QStringLiteral("missing.jpg")), QString()}});
        QCOMPARE(warnings,
                 QStringList{QStringLiteral("The picture big.jpg is 5120 KB, more than the 5 MB auction sites accept.")});
    }
};

// The .moc include after it is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ListingCheckerTest)
#include "tst_listingchecker.moc"
