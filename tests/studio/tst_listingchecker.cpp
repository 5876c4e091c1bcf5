// The listing checker: what auction sites refuse or browsers block,
// found in the page, the description and the picture files, and nothing
// else.

#include "studio/ListingChecker.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace gavelry;

class ListingCheckerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void warnings_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("expected");

        const QString clean = QStringLiteral("<html><body><img src=\"https://img.example.com/a.jpg\">"
                                             "<p>Fine lamp &amp; shade, 100% working.</p></body></html>");
        QTest::newRow("clean listing") << clean << QStringLiteral("<p>Fine lamp</p><b>bold</b>") << QStringList{};
        QTest::newRow("local preview paths are not addresses")
            << QStringLiteral("<img src=\"/home/ann/lamp.jpg\"><td background=\"C:\\theme\\top.gif\">")
            << QString() << QStringList{};
        QTest::newRow("plain http pictures, each once, any quoting")
            << QStringLiteral("<IMG SRC='http://img.example.com/a.jpg'><td background=http://img.example.com/t.gif>"
                              "<img src=\"http://img.example.com/a.jpg\"><a href=\"http://example.com\">site</a>")
            << QString()
            << QStringList{
                   "Picture address is not HTTPS (browsers block it on a secure page): http://img.example.com/a.jpg",
                   "Picture address is not HTTPS (browsers block it on a secure page): http://img.example.com/t.gif"};
        QTest::newRow("script in mixed case and an onerror attribute")
            << QString() << QStringLiteral("<ScRiPt>alert(1)</script><img src=x onerror=\"steal()\">")
            << QStringList{"The description contains <script>, which auction sites refuse.",
                           "The description contains the event handler onerror=, which auction sites refuse."};
        QTest::newRow("forms, frames, objects, embeds")
            << QString()
            << QStringLiteral("< form action=x></form><iframe src=y></iframe><object></object><EMBED src=z>")
            << QStringList{"The description contains <form>, which auction sites refuse.",
                           "The description contains <iframe>, which auction sites refuse.",
                           "The description contains <object>, which auction sites refuse.",
                           "The description contains <embed>, which auction sites refuse."};
        QTest::newRow("handlers sorted, each once; javascript: address")
            << QString()
            << QStringLiteral("<a href=\"JavaScript :go()\" onMouseOver='x' onclick=\"y\">a</a><b onclick=z>b</b>")
            << QStringList{"The description contains the event handler onclick=, which auction sites refuse.",
                           "The description contains the event handler onmouseover=, which auction sites refuse.",
                           "The description contains a javascript: address, which auction sites refuse."};
        QTest::newRow("words that only look alike")
            << QString()
            << QStringLiteral("<p>Scripted lettering, online=yes, a formal embedded object; javascript book</p>"
                              "<p>description: one=1</p>")
            << QStringList{};
        QTest::newRow("page over 500 KB")
            << QString(500 * 1024 + 1, u'x') << QString()
            << QStringList{"The page is 500 KB, more than the 500 KB auction sites accept."};
        QTest::newRow("page of exactly 500 KB") << QString(500 * 1024, u'x') << QString() << QStringList{};
        QTest::newRow("non-ASCII counted in bytes")
            << QString(200 * 1024, QChar(0x00E9)) + QString(200 * 1024, u'x') << QString()
            << QStringList{"The page is 600 KB, more than the 500 KB auction sites accept."};
    }

    void warnings()
    {
        QFETCH(QString, page);
        QFETCH(QString, description);
        QFETCH(QStringList, expected);
        QCOMPARE(checkListing({page, description, {}}), expected);
    }

    // Pictures are measured on disk: over 5 MB is refused, a missing file
    // or an empty box is no warning (the upload tells about those).
    void pictureSizes()
    {
        QTemporaryDir dir;
        const auto make = [&](const QString &name, qint64 size) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        };
        make(QStringLiteral("big.jpg"), 5 * 1024 * 1024 + 1);
        make(QStringLiteral("limit.jpg"), 5 * 1024 * 1024);
        const QStringList warnings = checkListing(
            {QString(), QString(),
             {dir.filePath(QStringLiteral("big.jpg")), dir.filePath(QStringLiteral("limit.jpg")),
              dir.filePath(QStringLiteral("missing.jpg")), QString()}});
        QCOMPARE(warnings,
                 QStringList{QStringLiteral("The picture big.jpg is 5120 KB, more than the 5 MB auction sites accept.")});
    }
};

QTEST_MAIN(ListingCheckerTest)
#include "tst_listingchecker.moc"
