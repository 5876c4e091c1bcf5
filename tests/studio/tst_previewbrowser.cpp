// What a buyer sees of a previewed listing page in a real browser: headless
// Chromium opens the preview file of a themed listing with its top and
// bottom theme pictures and both item pictures, and a small script reports
// what it rendered. A browser that cannot be started fails the test.

#include "support/HeadlessBrowser.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "auctions/SellingView.h"
#include "core/db/Database.h"
#include "core/db/RecordSource.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "studio/ui/StudioTab.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace gavelry;
using test::codePoints;
using test::runChromium;
using test::ScriptedPlatform;
using test::TestAppFolder;

namespace {

// Run after the page has loaded; writes its findings, as JSON, into the
// page so that --dump-dom hands them back. Texts are given as code points
// so that no output encoding can blur them.
const char *const Probe = R"(
<script>
window.addEventListener('load', () => {
  const style = (e) => e ? getComputedStyle(e) : null;
  const fonts = document.querySelectorAll('font');
  const points = (t) => Array.from(t || '').map((c) => c.codePointAt(0));
  const report = {
    images: Array.from(document.images).map((i) => ({complete: i.complete, width: i.naturalWidth})),
    titleColor: style(fonts[0]).color,
    titleSize: style(fonts[0]).fontSize,
    titleText: points(fonts[0].textContent.trim()),
    descriptionColor: style(fonts[1]).color,
    tableBackground: style(document.querySelector('table')).backgroundColor,
    boldWeight: style(document.getElementById('bold'))?.fontWeight,
    listItems: document.querySelectorAll('#list li').length,
    international: points(document.getElementById('intl')?.textContent),
  };
  const out = document.createElement('pre');
  out.id = 'report';
  out.textContent = JSON.stringify(report);
  document.body.appendChild(out);
});
</script>
)";

void savePicture(const QString &path, int width)
{
    QImage image(width, 9, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY2(image.save(path, "PNG"), qPrintable(path));
}

} // namespace

class PreviewBrowserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void themedListingAsABuyerSeesIt()
    {
        TestAppFolder folder;
        ScriptedPlatform *platform = ScriptedPlatform::install();
        const auto db = folder.openAsApplication();
        AppContext::instance().preferences = std::make_shared<UserPreferences>();

        // Theme pictures where the editor puts them; the item's own pictures
        // in a folder of the user's, with a blank and an accent in the names.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("theme/images")));
        savePicture(folder.file(QStringLiteral("theme/images/top.png")), 31);
        savePicture(folder.file(QStringLiteral("theme/images/bottom.png")), 37);
        QTemporaryDir pictures;
        const QString item1 = pictures.filePath(QStringLiteral("my pictures/lamp.png"));
        const QString item2 = pictures.filePath(QStringLiteral("my pictures/lampe-été.png"));
        QVERIFY(QDir(pictures.path()).mkpath(QStringLiteral("my pictures")));
        savePicture(item1, 41);
        savePicture(item2, 43);

        test::insertRow(*db, QStringLiteral("themes"),
                        {{QStringLiteral("ThemeName"), Value("Showcase")},
                         {QStringLiteral("ImageTop"), Value("\\theme\\images\\top.png")},
                         {QStringLiteral("ImageBottom"), Value("\\theme\\images\\bottom.png")},
                         {QStringLiteral("BackgroundColor"), Value("16777215")},
                         {QStringLiteral("TitleFontColor"), Value("255")},
                         {QStringLiteral("TitleFontSize"), Value("14")},
                         {QStringLiteral("TitleFont"), Value("Arial")},
                         {QStringLiteral("DescriptionFontColor"), Value("16711680")},
                         {QStringLiteral("DescriptionFont"), Value("Arial")}});
        test::insertRow(*db, QStringLiteral("selling"),
                        {{QStringLiteral("ID"), Value("B1")}});

        const QString title = QStringLiteral("Café lamp");
        const QString international = QStringLiteral("é € ü 漢");
        SellingView view;
        view.datPrimaryRS()->setRecordset(db->openRecordSet(QStringLiteral("select * from selling")));
        // The theme chosen as the user chooses it: its colour becomes the auction's.
        QComboBox *themes = view.studio()->themeCB;
        themes->setCurrentIndex(themes->findText(QStringLiteral("Showcase")));
        Q_EMIT themes->activated(themes->currentIndex());
        view.titleTB->setText(title);
        view.studio()->descTB->setPlainText(QStringLiteral("<b id=\"bold\">Brass</b> lamp"
                                                           "<ul id=\"list\"><li>shade</li><li>wick</li></ul>"
                                                           "<span id=\"intl\">")
                                            + international + QStringLiteral("</span>"));
        platform->setNextFile(item1);
        view.findChild<QAbstractButton *>(QStringLiteral("Command9"))->click();
        platform->setNextFile(item2);
        view.findChild<QAbstractButton *>(QStringLiteral("Command8"))->click();
        view.findChild<QAbstractButton *>(QStringLiteral("Command11"))->click();
        QCOMPARE(platform->messageTexts(), QStringList());
        QCOMPARE(platform->opened.size(), 1);

        // The page exactly as written, with the probe behind it.
        QFile preview(platform->opened.first());
        QVERIFY(preview.open(QIODevice::ReadOnly));
        QFile probe(folder.file(QStringLiteral("probe.htm")));
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.write(preview.readAll() + Probe);
        probe.close();

        QTemporaryDir profile;
        const QJsonObject seen = runChromium(probe.fileName(), profile.path());
        if (QTest::currentTestFailed())
            return;

        QJsonArray widths;
        for (const QJsonValue &image : seen.value(QStringLiteral("images")).toArray()) {
            QVERIFY(image[QStringLiteral("complete")].toBool());
            widths.append(image[QStringLiteral("width")].toInt());
        }
        QCOMPARE(widths, (QJsonArray{31, 37, 41, 43}));
        QCOMPARE(seen[QStringLiteral("titleColor")].toString(), QStringLiteral("rgb(255, 0, 0)"));
        QCOMPARE(seen[QStringLiteral("titleSize")].toString(), QStringLiteral("32px")); // size=6, xx-large
        QCOMPARE(seen[QStringLiteral("titleText")].toArray(), codePoints(title));
        QCOMPARE(seen[QStringLiteral("descriptionColor")].toString(), QStringLiteral("rgb(0, 0, 255)"));
        QCOMPARE(seen[QStringLiteral("tableBackground")].toString(), QStringLiteral("rgb(255, 255, 255)"));
        QCOMPARE(seen[QStringLiteral("boldWeight")].toString(), QStringLiteral("700"));
        QCOMPARE(seen[QStringLiteral("listItems")].toInt(), 2);
        QCOMPARE(seen[QStringLiteral("international")].toArray(), codePoints(international));
    }
};

QTEST_MAIN(PreviewBrowserTest)
#include "tst_previewbrowser.moc"
