// The listing page generator. Pages are compared with expected files, one
// folder per case under listingpage/: input.txt names the theme's values,
// the auction's title and description, the form, the application folder and
// the image host address (plus an expected message, if any); expected.htm is
// the page byte for byte.

#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/errors/RuntimeError.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"
#include "core/values/Auction.h"
#include "studio/ColorValue.h"
#include "studio/ListingPage.h"
#include "studio/ThemeStore.h"

#include <QtTest>

Q_DECLARE_METATYPE(gavelry::Value)

using namespace gavelry;
using test::ScriptedPlatform;
using test::TestAppFolder;

namespace {

QString casesFolder()
{
    return qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/tests/studio/listingpage");
}

QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The application folder and preferences a page is built with; undone on
// leaving so that cases do not see each other's settings.
struct PageSettings
{
    PageSettings(const QString &appFolder, const QString &imageHostUrl)
    {
        AppContext::setAppFolder(appFolder);
        auto preferences = std::make_shared<UserPreferences>();
        preferences->ImageHostURL = imageHostUrl;
        AppContext::instance().preferences = preferences;
    }
    ~PageSettings()
    {
        AppContext::instance().reset();
        AppContext::setAppFolder(QString());
    }
};

// One case's inputs, read from its input.txt ("key=value" lines, '#'
// comments, "<null>" for a null value; keys not given stay empty).
struct PageCase
{
    Theme theme;
    Auction auction;
    bool remote = false;
    QString appFolder;
    QString imageHostUrl;
    QStringList messages;
    QString error;
};

Value Theme::*themeProperty(const QString &name)
{
    static const QHash<QString, Value Theme::*> properties = {
        {QStringLiteral("TitleFontSize"), &Theme::TitleFontSize},
        {QStringLiteral("DescFontSize"), &Theme::DescFontSize},
        {QStringLiteral("TitleFontColor"), &Theme::TitleFontColor},
        {QStringLiteral("DescFontColor"), &Theme::DescFontColor},
        {QStringLiteral("UserImage2FileTitle"), &Theme::UserImage2FileTitle},
        {QStringLiteral("UserImage1FileTitle"), &Theme::UserImage1FileTitle},
        {QStringLiteral("UserImage2File"), &Theme::UserImage2File},
        {QStringLiteral("UserImage1File"), &Theme::UserImage1File},
        {QStringLiteral("BackgroundColor"), &Theme::BackgroundColor},
        {QStringLiteral("TitleFont"), &Theme::TitleFont},
        {QStringLiteral("DescriptionFont"), &Theme::DescriptionFont},
        {QStringLiteral("ImageRight"), &Theme::ImageRight},
        {QStringLiteral("ImageLeft"), &Theme::ImageLeft},
        {QStringLiteral("ImageBottom"), &Theme::ImageBottom},
        {QStringLiteral("ImageTop"), &Theme::ImageTop},
    };
    return properties.value(name, nullptr);
}

PageCase readCase(const QString &folder)
{
    PageCase c;
    const QString text = readUtf8(folder + QStringLiteral("/input.txt"));
    if (text.isEmpty())
        c.error = QStringLiteral("no input.txt in ") + folder;
    for (const QString &line : text.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString key = line.section(u'=', 0, 0);
        const QString raw = line.section(u'=', 1);
        const Value value = raw == u"<null>" ? Value::null() : Value(raw);
        if (key == u"remote")
            c.remote = raw == u"yes";
        else if (key == u"AppFolder")
            c.appFolder = raw;
        else if (key == u"ImageHostURL")
            c.imageHostUrl = raw;
        else if (key == u"message")
            c.messages.append(raw);
        else if (key == u"Title")
            c.auction.Title = value;
        else if (key == u"AdDescription")
            c.auction.AdDescription = raw;
        else if (const auto property = themeProperty(key))
            c.theme.*property = value;
        else
            c.error = QStringLiteral("unknown key in input.txt: ") + key;
    }
    return c;
}

} // namespace

class ListingPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every case folder: the page byte for byte, the messages shown, and the
    // preferences never opened (an image host address is given, or the
    // form is local and needs none).
    void pageMatchesExpectedFile_data()
    {
        test::addCaseFolderRows(casesFolder());
    }

    void pageMatchesExpectedFile()
    {
        QFETCH(QString, folder);
        PageCase c = readCase(folder);
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
        const QString expected = readUtf8(folder + QStringLiteral("/expected.htm"));
        QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("no expected.htm in ") + folder));

        ScriptedPlatform *platform = ScriptedPlatform::install();
        PageSettings settings(c.appFolder, c.imageHostUrl);
        int preferencesShown = 0;
        const auto page = buildListingPage(c.theme, c.auction, c.remote, [&] { ++preferencesShown; });

        QVERIFY(page);
        // Line by line first, so that a difference names its line.
        QCOMPARE(page->split(u'\n'), expected.split(u'\n'));
        QCOMPARE(*page, expected);
        QCOMPARE(platform->messageTexts(), c.messages);
        QCOMPARE(preferencesShown, 0);
    }

    // A colour picked in a dialog is stored as its 0x00BBGGRR number, comes
    // back from the store as that text and shows on the page as #RRGGBB.
    void pickedColourRoundTrip_data()
    {
        QTest::addColumn<QColor>("picked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("html");
        QTest::newRow("red") << QColor(255, 0, 0) << QStringLiteral("255") << QStringLiteral("#FF0000");
        QTest::newRow("green") << QColor(0, 255, 0) << QStringLiteral("65280") << QStringLiteral("#00FF00");
        QTest::newRow("blue") << QColor(0, 0, 255) << QStringLiteral("16711680") << QStringLiteral("#0000FF");
        QTest::newRow("orange") << QColor(255, 128, 0) << QStringLiteral("33023") << QStringLiteral("#FF8000");
        QTest::newRow("mixed") << QColor(0x12, 0x34, 0x56) << QStringLiteral("5649426") << QStringLiteral("#123456");
        QTest::newRow("black") << QColor(0, 0, 0) << QStringLiteral("0") << QStringLiteral("#000000");
        QTest::newRow("white") << QColor(255, 255, 255) << QStringLiteral("16777215") << QStringLiteral("#FFFFFF");
        QTest::newRow("picked as HSV") << QColor::fromHsv(0, 255, 255) << QStringLiteral("255")
                                       << QStringLiteral("#FF0000");
    }

    void pickedColourRoundTrip()
    {
        QFETCH(QColor, picked);
        QFETCH(QString, stored);
        QFETCH(QString, html);
        TestAppFolder folder;
        ScriptedPlatform *platform = ScriptedPlatform::install();
        folder.openAsApplication();

        Theme edited;
        edited.Name = Value("Picked");
        edited.TitleFontColor = Value(colorValue(picked));
        edited.BackgroundColor = Value(colorValue(picked));
        QVERIFY(insertTheme(edited));

        Theme loaded = loadTheme(QStringLiteral("Picked"));
        QCOMPARE(loaded.TitleFontColor.toText(), stored);
        QCOMPARE(colorFromValue(loaded.TitleFontColor.toInt32()), picked.toRgb());
        Auction auction;
        auction.Title = Value("Lamp");
        const auto page = buildListingPage(loaded, auction, false);
        QVERIFY(page);
        const QStringList lines = page->split(u'\n');
        QCOMPARE(lines.value(1), QStringLiteral("<table border=8 cellspacing=0 cellpadding=8 bgcolor=%1 width=100%>")
                                     .arg(html));
        QCOMPARE(lines.value(3), QStringLiteral("<p><font  color=%1 face=\"\"> Lamp</font></p>").arg(html));
        QCOMPARE(platform->messageTexts(), QStringList());
    }

    // The HTML size is the point size rounded half to even, minus 8;
    // numbers as the editor sets them and text as the store gives them.
    void fontSizes_data()
    {
        QTest::addColumn<Value>("size");
        QTest::addColumn<int>("html");
        QTest::addColumn<int>("failure");
        QTest::newRow("8") << Value("8") << 0 << 0;
        QTest::newRow("8.5") << Value("8.5") << 0 << 0;
        QTest::newRow("9.5") << Value("9.5") << 2 << 0;
        QTest::newRow("10.5") << Value("10.5") << 2 << 0;
        QTest::newRow("6") << Value("6") << -2 << 0;
        QTest::newRow("8.25 as a number") << Value(8.25) << 0 << 0;
        QTest::newRow("12 as a number") << Value(12) << 4 << 0;
        QTest::newRow("no number") << Value("large") << 0 << int(ErrorCode::TypeMismatch);
        QTest::newRow("beyond 16 bits") << Value("32768") << 0 << int(ErrorCode::Overflow);
        QTest::newRow("16-bit minimum") << Value("-32768") << 0 << int(ErrorCode::Overflow);
    }

    void fontSizes()
    {
        QFETCH(Value, size);
        QFETCH(int, html);
        QFETCH(int, failure);
        try {
            const int result = gavelry::fontSizeToHtml(size);
            QCOMPARE(failure, 0);
            QCOMPARE(result, html);
        } catch (const RuntimeError &e) {
            QCOMPARE(e.code, failure);
        }
    }

    // The remote form without an image host address: the message, then the
    // preferences window (never the other way round), and no page. What
    // failed on the way is not shown, as no page was built.
    void remoteWithoutImageHost()
    {
        ScriptedPlatform *platform = ScriptedPlatform::install();
        PageSettings settings(QStringLiteral("C:\\App"), QString());
        Theme theme;
        theme.BackgroundColor = Value("white");
        Auction auction;
        auction.Title = Value("Lamp");
        QStringList events;
        platform->onMessage = [&](const ScriptedPlatform::Message &) { events.append(QStringLiteral("message")); };

        const auto page = buildListingPage(theme, auction, true, [&] { events.append(QStringLiteral("preferences")); });

        QVERIFY(!page.has_value());
        QCOMPARE(events, (QStringList{QStringLiteral("message"), QStringLiteral("preferences")}));
        QCOMPARE(platform->messages.size(), 1);
        QCOMPARE(platform->messages[0].text, QStringLiteral("You need to set Image Host URL in preferences first."));
        QCOMPARE(platform->messages[0].title, QStringLiteral("Gavelry 2.1"));
        QCOMPARE(platform->messages[0].icon, MsgIcon::Information);
        QCOMPARE(platform->messages[0].buttons, MsgButtons::Ok);
    }

    // The footer links to the address in Gavelry.ini, kept as written (';'
    // and ',' included); without the key, the built-in address. The
    // delivered template names the built-in address under the key read.
    void footerLinksToProductPage_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("address");
        const QString database = QStringLiteral("[Database]\nPassword=Tst123\n");
        QTest::newRow("key given") << database + QStringLiteral("[Listing]\nProductPage=https://shop.example/p?a=1;b=2,c\n")
                                   << QStringLiteral("https://shop.example/p?a=1;b=2,c");
        QTest::newRow("other section") << database + QStringLiteral("[Other]\nProductPage=https://wrong.example/\n")
                                       << DeploymentSettings::defaultProductPageUrl();
        QTest::newRow("key missing") << database << DeploymentSettings::defaultProductPageUrl();
        QTest::newRow("delivered template")
            << readUtf8(qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/data/Gavelry.ini"))
            << DeploymentSettings::defaultProductPageUrl();
    }

    void footerLinksToProductPage()
    {
        QFETCH(QString, ini);
        QFETCH(QString, address);
        QVERIFY(!ini.isEmpty());
        QTemporaryDir appFolder;
        QFile file(QDir(appFolder.path()).filePath(QStringLiteral("Gavelry.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
        file.close();
        ScriptedPlatform::install();
        PageSettings settings(appFolder.path(), QString());
        Theme theme;
        const auto page = buildListingPage(theme, Auction(), false);
        QVERIFY(page);
        QCOMPARE(page->split(u'\n').value(9), QStringLiteral("<font size=-3>Generated auto-magically with <a href=")
                                                   + address + QStringLiteral(">Gavelry Auction Studio </a></font>"));
    }
};

QTEST_MAIN(ListingPageTest)
#include "tst_listingpage.moc"
