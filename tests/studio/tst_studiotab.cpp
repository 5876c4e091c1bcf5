// The selling view's "Auction Studio" tab: the theme choice, the colour and
// picture dialogs, "Create New Theme" and Preview with the file it writes.
//
// The tab is driven inside the selling view on the delivered database of a
// fresh application folder; dialogs, message boxes and the shell are
// scripted and recorded.

#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "auctions/SellingView.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "core/values/Auction.h"
#include "studio/ListingPage.h"
#include "studio/ThemeStore.h"
#include "studio/ui/StudioTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::TestAppFolder;
using test::insertRow;
using test::reportedError;

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

struct Fixture
{
    TestAppFolder folder;
    std::shared_ptr<Database> db;
    ScriptedPlatform *platform = nullptr;

    explicit Fixture(const QString &imageHostUrl = QString())
    {
        platform = ScriptedPlatform::install();
        db = folder.openAsApplication();
        auto preferences = std::make_shared<UserPreferences>();
        preferences->ImageHostURL = imageHostUrl;
        AppContext::instance().preferences = preferences;
    }

    void insert(const QString &table, const Parameters &columns) { insertRow(*db, table, columns); }

    void addTheme(const QString &name, const Value &background, const Value &titleColor = Value("255"))
    {
        insert(QStringLiteral("themes"), {{QStringLiteral("ThemeName"), Value(name)},
                                          {QStringLiteral("BackgroundColor"), background},
                                          {QStringLiteral("TitleFontColor"), titleColor},
                                          {QStringLiteral("TitleFontSize"), Value("14")},
                                          {QStringLiteral("TitleFont"), Value("Arial")}});
    }

    // One selling auction, shown by a new view.
    std::unique_ptr<SellingView> openView(const Parameters &row = {{QStringLiteral("ID"), Value("S1")}})
    {
        insert(QStringLiteral("selling"), row);
        auto view = std::make_unique<SellingView>();
        view->datPrimaryRS()->setRecordset(
            db->openRecordSet(QStringLiteral("select * from selling ORDER BY [Close Date]")));
        return view;
    }

    QString sellingValue(const QString &column)
    {
        const auto rows = db->openRecordSet(QStringLiteral("SELECT [%1] FROM selling").arg(column),
                                            RecordSetType::Snapshot)
                              ->getRows();
        return rows.isEmpty() || rows[0][0].isNull() ? QStringLiteral("<null>") : rows[0][0].displayText();
    }

    QByteArray previewBytes() const
    {
        QFile file(folder.file(QStringLiteral("44321jjKD.htm")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
};

// Shows the view modally and runs `action` once it is up; what the action
// leaves open is closed without saving.
bool showModal(QDialog &dialog, const std::function<void()> &action)
{
    bool ran = false;
    QPointer<QDialog> guard(&dialog);
    test::onNextModal(dialog.objectName(), [&](QWidget *w) {
        ran = w == guard;
        action();
        if (guard && guard->isVisible())
            guard->done(QDialog::Rejected);
    });
    dialog.exec();
    return ran;
}

void click(QWidget *window, const QString &name)
{
    auto *button = window->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(QStringLiteral("no button ") + name));
    QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("disabled button ") + name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// A pick in the theme list, as the user makes it.
void pickTheme(StudioTab *tab, const QString &name)
{
    const int index = tab->themeCB->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    tab->themeCB->setCurrentIndex(index);
    Q_EMIT tab->themeCB->activated(index);
}

QStringList listed(const QComboBox *box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names.append(box->itemText(i));
    return names;
}

} // namespace

class StudioTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        test::closeAllModals();
        for (QTimer *timer : qApp->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            delete timer;
    }

    // ---- Theme choice ------------------------------------------------------

    // Choosing a theme gives the auction its name and its background colour
    // at once (the button is painted), and the row receives both on Update.
    // A colour that is null leaves the auction's own colour; one that is no
    // number is taken as text but paints nothing.
    void themeChoice_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("background"); // "<null>" for a null column
        QTest::addColumn<QString>("shownColor");
        QTest::addColumn<int>("face"); // -1: not painted
        QTest::newRow("colour") << QStringLiteral("Sunset") << QStringLiteral("255") << QStringLiteral("255") << 255;
        QTest::newRow("quotes in the name") << QStringLiteral("O'Hara \"blue\"") << QStringLiteral("16777215")
                                            << QStringLiteral("16777215") << 16777215;
        QTest::newRow("null colour") << QStringLiteral("Plain") << QStringLiteral("<null>") << QStringLiteral("65280")
                                     << -1;
        QTest::newRow("colour not a number") << QStringLiteral("Odd") << QStringLiteral("teal") << QStringLiteral("teal")
                                             << -1;
    }

    void themeChoice()
    {
        QFETCH(QString, theme);
        QFETCH(QString, background);
        QFETCH(QString, shownColor);
        QFETCH(int, face);
        Fixture f;
        f.addTheme(QStringLiteral("Another"), Value("1"));
        f.addTheme(theme, background == u"<null>" ? Value::null() : Value(background));
        auto view = f.openView({{QStringLiteral("ID"), Value("S1")}, {QStringLiteral("Ad BGColor"), Value("65280")}});
        StudioTab *tab = view->studio();

        QVERIFY(showModal(*view, [&] {
            pickTheme(tab, theme);
            QCOMPARE(tab->themeLBHidden->text(), theme);
            QCOMPARE(tab->bgcolorL->text(), shownColor);
            QCOMPARE(tab->faceColor(), face < 0 ? std::nullopt : std::optional<qint32>(face));
            QVERIFY(tab->theTheme.IsValidTheme);
            click(view.get(), QStringLiteral("cmdUpdate"));
            QVERIFY(!view->isVisible());
        }));
        QCOMPARE(f.sellingValue(QStringLiteral("Theme")), theme);
        QCOMPARE(f.sellingValue(QStringLiteral("Ad BGColor")), shownColor);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // "Create New Theme" opens the editor modally; once it closes the list
    // holds the themes stored meanwhile, in alphabetical order, none chosen.
    void createNewThemeRefreshesTheList()
    {
        Fixture f;
        f.addTheme(QStringLiteral("Zulu"), Value("0"));
        f.addTheme(QStringLiteral("alpha"), Value("0"));
        auto view = f.openView();
        StudioTab *tab = view->studio();

        QVERIFY(showModal(*view, [&] {
            bool ran = false;
            test::onNextModal(QStringLiteral("frmAddTheme"), [&](QWidget *editor) {
                ran = true;
                f.addTheme(QStringLiteral("Middle"), Value("0"));
                editor->close();
            });
            click(view.get(), QStringLiteral("Command12"));
            QVERIFY(ran);
            QCOMPARE(listed(tab->themeCB),
                     (QStringList{QStringLiteral("alpha"), QStringLiteral("Middle"), QStringLiteral("Zulu")}));
            QCOMPARE(tab->themeCB->currentIndex(), -1);
            QCOMPARE(tab->themeLBHidden->text(), QString());
        }));
    }

    // ---- Colour and picture dialogs ----------------------------------------

    // The colour dialog opens on the colour last chosen in this view (black
    // at first), and whatever it closes with, Cancel included, becomes the
    // auction's colour.
    void backgroundColour_data()
    {
        QTest::addColumn<QStringList>("answers"); // colour values, or "cancel"
        QTest::addColumn<QStringList>("shown");   // bgcolorL after each
        QTest::addColumn<QList<qint32>>("openedOn");
        QTest::newRow("white, then cancel") << QStringList{QStringLiteral("16777215"), QStringLiteral("cancel")}
                                            << QStringList{QStringLiteral("16777215"), QStringLiteral("16777215")}
                                            << QList<qint32>{0, 16777215};
        QTest::newRow("cancel at first") << QStringList{QStringLiteral("cancel")} << QStringList{QStringLiteral("0")}
                                         << QList<qint32>{0};
        QTest::newRow("red, then blue") << QStringList{QStringLiteral("255"), QStringLiteral("16711680")}
                                        << QStringList{QStringLiteral("255"), QStringLiteral("16711680")}
                                        << QList<qint32>{0, 255};
    }

    void backgroundColour()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, shown);
        QFETCH(QList<qint32>, openedOn);
        Fixture f;
        auto view = f.openView({{QStringLiteral("ID"), Value("S1")}, {QStringLiteral("Ad BGColor"), Value("65280")}});
        StudioTab *tab = view->studio();

        QVERIFY(showModal(*view, [&] {
            for (int i = 0; i < answers.size(); ++i) {
                f.platform->setNextColor(answers[i] == u"cancel" ? std::nullopt
                                                                   : std::optional<qint32>(answers[i].toInt()));
                click(view.get(), QStringLiteral("Command7"));
                QCOMPARE(tab->bgcolorL->text(), shown[i]);
                QCOMPARE(tab->faceColor(), std::optional<qint32>(shown[i].toInt()));
            }
            click(view.get(), QStringLiteral("cmdUpdate"));
        }));
        QCOMPARE(f.platform->colorsOpenedOn, openedOn);
        QCOMPARE(f.sellingValue(QStringLiteral("Ad BGColor")), shown.last());
    }

    // Both "Browse" buttons share one file dialog: it opens on the file last
    // chosen for either picture, and Cancel applies that file; before any
    // choice Cancel empties the picture.
    void picturesShareOneDialog()
    {
        Fixture f;
        auto view = f.openView({{QStringLiteral("ID"), Value("S1")},
                                {QStringLiteral("AdImage1FileName"), Value("/old/first.jpg")},
                                {QStringLiteral("AdImage1FileTitle"), Value("first.jpg")}});
        StudioTab *tab = view->studio();
        const QString chosen = QStringLiteral("/pics/red car.jpg");

        QVERIFY(showModal(*view, [&] {
            f.platform->setNextFile(std::nullopt);
            click(view.get(), QStringLiteral("Command9"));
            QCOMPARE(tab->image1TB->text(), QString());
            QCOMPARE(tab->imageFileTitle1->text(), QString());

            f.platform->setNextFile(chosen);
            click(view.get(), QStringLiteral("Command9"));
            QCOMPARE(tab->image1TB->text(), chosen);
            QCOMPARE(tab->imageFileTitle1->text(), QStringLiteral("red car.jpg"));

            f.platform->setNextFile(std::nullopt);
            click(view.get(), QStringLiteral("Command8"));
            QCOMPARE(tab->image2TB->text(), chosen);
            QCOMPARE(tab->imageFileTitle2->text(), QStringLiteral("red car.jpg"));
            click(view.get(), QStringLiteral("cmdUpdate"));
        }));
        QCOMPARE(f.platform->filesOpenedOn, (QStringList{QString(), QString(), chosen}));
        QCOMPARE(f.sellingValue(QStringLiteral("AdImage2FileName")), chosen);
        QCOMPARE(f.sellingValue(QStringLiteral("AdImage1FileTitle")), QStringLiteral("red car.jpg"));
    }

    // ---- Preview -----------------------------------------------------------

    // Preview builds the page from what the boxes show, saved or not, and
    // the auction's theme read again from the store by name; it writes the
    // page and a CR LF behind a UTF-8 byte-order mark, opens the file with
    // the shell and saves nothing. A second Preview replaces the file.
    void previewWritesThePageAndOpensIt_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("pictureAddress");
        QTest::newRow("local") << false << QStringLiteral("src=\"file:////pics/red car.jpg\"");
        QTest::newRow("remote") << true << QStringLiteral("src=\"https://img.example/u/red car.jpg\"");
    }

    void previewWritesThePageAndOpensIt()
    {
        QFETCH(bool, remote);
        QFETCH(QString, pictureAddress);
        Fixture f(QStringLiteral("https://img.example/u"));
        f.addTheme(QStringLiteral("Sunset"), Value("255"));
        auto view = f.openView({{QStringLiteral("ID"), Value("S1")},
                                {QStringLiteral("Item"), Value("Saved title")},
                                {QStringLiteral("Theme"), Value("Sunset")},
                                {QStringLiteral("Ad BGColor"), Value("255")}});
        StudioTab *tab = view->studio();
        const QString title = QStringLiteral("Café lamp");
        const QString description = QStringLiteral("<b>Brass</b>, €20, Grüße, 漢字");

        QVERIFY(showModal(*view, [&] {
            view->titleTB->setText(title);
            tab->descTB->setPlainText(description);
            f.platform->setNextFile(QStringLiteral("/pics/red car.jpg"));
            click(view.get(), QStringLiteral("Command9"));
            f.platform->setNextColor(16777215);
            click(view.get(), QStringLiteral("Command7"));
            tab->previewRemoteCB->setChecked(remote);
            // Changed in the store after the view read it: Preview reads it again.
            f.db->execute(QStringLiteral("UPDATE themes SET TitleFontColor = '65280'"));
            click(view.get(), QStringLiteral("Command11"));

            Theme theme = loadTheme(QStringLiteral("Sunset"));
            theme.UserImage1File = Value(QStringLiteral("/pics/red car.jpg"));
            theme.UserImage1FileTitle = Value(QStringLiteral("red car.jpg"));
            theme.UserImage2File = Value(QString());
            theme.UserImage2FileTitle = Value(QString());
            theme.BackgroundColor = Value(QStringLiteral("16777215"));
            Auction auction;
            auction.Title = Value(title);
            auction.AdDescription = description;
            const QString page = *buildListingPage(theme, auction, remote);
            const QByteArray bytes = f.previewBytes();
            QCOMPARE(bytes, Bom + page.toUtf8() + "\r\n");
            const QString text = QString::fromUtf8(bytes);
            for (const QString &part : {title, description, QStringLiteral("bgcolor=#FFFFFF"),
                                        QStringLiteral("color=#00FF00"), pictureAddress})
                QVERIFY2(text.contains(part), qPrintable(part));

            tab->descTB->setPlainText(QStringLiteral("Second"));
            click(view.get(), QStringLiteral("Command11"));
            QVERIFY(QString::fromUtf8(f.previewBytes()).contains(QStringLiteral("> Second</font>")));
            QVERIFY(!QString::fromUtf8(f.previewBytes()).contains(description));
            QCOMPARE(f.sellingValue(QStringLiteral("Item")), QStringLiteral("Saved title"));
            QCOMPARE(f.sellingValue(QStringLiteral("Ad BGColor")), QStringLiteral("255"));
        }));
        const QString file = f.folder.file(QStringLiteral("44321jjKD.htm"));
        QCOMPARE(f.platform->opened, (QStringList{file, file}));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // What auction sites refuse is shown before the preview opens; going
    // back opens nothing, showing anyway opens the page unchanged. A preview
    // publishes nothing, so the dialog offers no "Publish anyway".
    void previewWarnsFirst_data()
    {
        QTest::addColumn<bool>("show");
        QTest::newRow("go back") << false;
        QTest::newRow("show anyway") << true;
    }

    void previewWarnsFirst()
    {
        QFETCH(bool, show);
        Fixture f(QStringLiteral("http://img.example/u"));
        auto view = f.openView();
        StudioTab *tab = view->studio();
        QStringList shown;
        QStringList buttons;
        QVERIFY(showModal(*view, [&] {
            tab->descTB->setPlainText(QStringLiteral("<b>Lamp</b><ScRiPt>x()</script>"));
            test::onNextModal(QStringLiteral("frmListingWarnings"), [&](QWidget *window) {
                auto *list = window->findChild<QListWidget *>(QStringLiteral("lstWarnings"));
                for (int i = 0; i < list->count(); ++i)
                    shown << list->item(i)->text();
                for (auto *button : window->findChildren<QAbstractButton *>())
                    buttons << button->objectName() + u'=' + button->text();
                click(window, show ? QStringLiteral("cmdShowAnyway") : QStringLiteral("cmdGoBack"));
            });
            click(view.get(), QStringLiteral("Command11"));
        }));
        QCOMPARE(shown, QStringList{QStringLiteral("The listing contains <script>, which auction sites refuse.")});
        buttons.sort();
        QCOMPARE(buttons,
                 (QStringList{QStringLiteral("cmdGoBack=Go back"), QStringLiteral("cmdShowAnyway=Show anyway")}));
        const QString file = f.folder.file(QStringLiteral("44321jjKD.htm"));
        QCOMPARE(f.platform->opened, show ? QStringList{file} : QStringList{});
        QCOMPARE(QFile::exists(file), show);
        if (show)
            QVERIFY(QString::fromUtf8(f.previewBytes()).contains(QStringLiteral("<ScRiPt>x()</script>")));
    }

    // The checker reads the page that is built, not only the description:
    // a script in the title is found. A picture name that would end its src
    // attribute goes in escaped, so it stays a name; the title stays as the
    // seller typed it.
    void previewChecksTheWholePage_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("pictureAddress");
        QTest::newRow("local") << false
                               << QStringLiteral("src=\"file:////pics/a&quot; onerror=&quot;alert(2)&quot; "
                                                 "x=&quot;.jpg\"");
        QTest::newRow("remote") << true
                                << QStringLiteral("src=\"https://pics.example/a&quot; onerror=&quot;alert(2)&quot; "
                                                  "x=&quot;.jpg\"");
    }

    void previewChecksTheWholePage()
    {
        QFETCH(bool, remote);
        QFETCH(QString, pictureAddress);
        Fixture f(QStringLiteral("https://pics.example"));
        auto view = f.openView();
        StudioTab *tab = view->studio();
        const QString title = QStringLiteral("<script>alert(1)</script>");
        QStringList shown;
        QVERIFY(showModal(*view, [&] {
            view->titleTB->setText(title);
            tab->descTB->setPlainText(QStringLiteral("<b>Lamp</b>"));
            f.platform->setNextFile(QStringLiteral("/pics/a\" onerror=\"alert(2)\" x=\".jpg"));
            click(view.get(), QStringLiteral("Command9"));
            tab->previewRemoteCB->setChecked(remote);
            test::onNextModal(QStringLiteral("frmListingWarnings"), [&](QWidget *window) {
                auto *list = window->findChild<QListWidget *>(QStringLiteral("lstWarnings"));
                for (int i = 0; i < list->count(); ++i)
                    shown << list->item(i)->text();
                click(window, QStringLiteral("cmdShowAnyway"));
            });
            click(view.get(), QStringLiteral("Command11"));
        }));
        QCOMPARE(shown, QStringList{QStringLiteral("The listing contains <script>, which auction sites refuse.")});
        const QString page = QString::fromUtf8(f.previewBytes());
        QVERIFY2(page.contains(pictureAddress), qPrintable(page));
        QVERIFY(!page.contains(QStringLiteral("\" onerror=")));
        QVERIFY(page.contains(QStringLiteral("> ") + title + QStringLiteral("</font>")));
    }

    // The remote form without an image host address: the message, the
    // preferences window modal above the view, then a file of only a line end
    // (behind the mark), opened all the same.
    void remotePreviewWithoutImageHost()
    {
        Fixture f;
        auto view = f.openView();
        QVERIFY(showModal(*view, [&] {
            view->studio()->previewRemoteCB->setChecked(true);
            bool preferencesShown = false;
            test::onNextModal(QStringLiteral("frmPreferences"), [&](QWidget *preferences) {
                preferencesShown = true;
                preferences->close();
            });
            click(view.get(), QStringLiteral("Command11"));
            QVERIFY(preferencesShown);
        }));
        QCOMPARE(f.platform->messageTexts(),
                 QStringList{QStringLiteral("You need to set Image Host URL in preferences first.")});
        QCOMPARE(f.previewBytes(), Bom + "\r\n");
        QCOMPARE(f.platform->opened, QStringList{f.folder.file(QStringLiteral("44321jjKD.htm"))});
    }

    // A preview file that cannot be written: the shell is still asked to
    // open it, and the failure is reported afterwards, once.
    void previewFileThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        // /sys refuses new files even to root, who may write anywhere else.
        QTest::newRow("read-only folder") << true;
        QTest::newRow("folder in the file's place") << false;
    }

    void previewFileThatCannotBeWritten()
    {
        QFETCH(bool, readOnlyFolder);
        Fixture f;
        auto view = f.openView();
        QString file = f.folder.file(QStringLiteral("44321jjKD.htm"));
        if (readOnlyFolder) {
            AppContext::setAppFolder(QStringLiteral("/sys"));
            file = AppContext::appFile(QStringLiteral("44321jjKD.htm"));
        } else {
            QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("44321jjKD.htm")));
        }
        QStringList openedWhenReported;
        f.platform->onMessage = [&](const ScriptedPlatform::Message &) { openedWhenReported = f.platform->opened; };

        QVERIFY(showModal(*view, [&] { click(view.get(), QStringLiteral("Command11")); }));
        AppContext::setAppFolder(f.folder.path());
        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.startsWith(reportedError(75)), qPrintable(f.platform->messages[0].text));
        QCOMPARE(openedWhenReported, QStringList{file});
        QCOMPARE(f.platform->opened, QStringList{file});
    }
};

QTEST_MAIN(StudioTabTest)
#include "tst_studiotab.moc"
