// frmAddTheme, the theme editor: its list and theme choice, the colour, font
// and picture pickers with their remembered dialogs, and Add, Update and
// Delete with the copies into the theme images folder.
//
// Each case opens the window on the delivered database of a fresh
// application folder. Dialogs and message boxes are scripted; pictures are
// picked from a folder outside the application folder.

#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "studio/ThemeStore.h"
#include "studio/ui/ColorButton.h"
#include "studio/ui/FontSample.h"
#include "studio/ui/ThemeEditor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::TestAppFolder;
using test::reportedError;

namespace {

const QString SunTop = QStringLiteral("\\theme\\images\\sun-top.gif");
const QString SunBottom = QStringLiteral("\\theme\\images\\sun-bottom.gif");

// A stored theme as the editor writes one, "Column=value" each.
QStringList sunsetColumns(const QString &name = QStringLiteral("Sunset"))
{
    return {QStringLiteral("ThemeName=") + name,
            QStringLiteral("ImageTop=") + SunTop,
            QStringLiteral("ImageBottom=") + SunBottom,
            QStringLiteral("BackgroundColor=65280"),
            QStringLiteral("DescriptionFont=Courier New"),
            QStringLiteral("TitleFont=Verdana"),
            QStringLiteral("DescriptionFontColor=255"),
            QStringLiteral("TitleFontColor=16711680"),
            QStringLiteral("DescriptionFontSize=8.25"),
            QStringLiteral("TitleFontSize=18")};
}

// Sunset's row as rows() shows it.
QString sunsetRow(const QString &name = QStringLiteral("Sunset"))
{
    return name + u'|' + SunTop + u'|' + SunBottom + QStringLiteral("|65280|Courier New|Verdana|255|16711680|8.25|18");
}

// What a new window stores when nothing is picked.
QString freshRow(const QString &name, const QString &top = QString(), const QString &bottom = QString())
{
    return name + u'|' + top + u'|' + bottom + QStringLiteral("|16777215|Arial|Arial|0|0|10|14");
}

// "Column=value" sets a column, a bare "Column" leaves it out (null).
QStringList withChanges(QStringList columns, const QStringList &changes)
{
    for (const QString &change : changes) {
        const QString column = change.section(u'=', 0, 0);
        const auto at = std::find_if(columns.begin(), columns.end(),
                                     [&](const QString &c) { return c.section(u'=', 0, 0) == column; });
        if (!change.contains(u'='))
            columns.erase(at, at == columns.end() ? at : at + 1);
        else if (at != columns.end())
            *at = change;
        else
            columns.append(change);
    }
    return columns;
}

QString fontText(const FontChoice &f)
{
    return f.family + (f.bold ? QStringLiteral("/bold/") : QStringLiteral("/regular/")) + QString::number(f.pointSize);
}

QString fontText(const FontSample *s)
{
    return fontText(FontChoice{s->face(), s->isBold(), s->pointSize()});
}

struct Fixture
{
    TestAppFolder folder;
    QTemporaryDir elsewhere;
    std::shared_ptr<Database> db;
    ScriptedPlatform *platform = nullptr;
    QPointer<ThemeEditor> editor;

    Fixture()
    {
        platform = ScriptedPlatform::install();
        db = folder.openAsApplication();
    }
    ~Fixture() { delete editor.data(); }

    // Columns not given are null.
    void storeTheme(const QStringList &columns)
    {
        Parameters row;
        for (const QString &c : columns)
            row.emplace_back(c.section(u'=', 0, 0), Value(c.section(u'=', 1)));
        test::insertRow(*db, QStringLiteral("themes"), row);
    }

    ThemeEditor *open()
    {
        editor = ThemeEditor::showModeless(nullptr);
        return editor;
    }

    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        T *found = test::child<T>(editor, name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QComboBox *themeCB() const { return control<QComboBox>(QStringLiteral("themeCB")); }
    QString above() const { return control<QLineEdit>(QStringLiteral("imageAboveTB"))->text(); }
    QString below() const { return control<QLineEdit>(QStringLiteral("imageBelowTB"))->text(); }
    ColorButton *cmdBGColor() const { return control<ColorButton>(QStringLiteral("cmdBGColor")); }
    FontSample *fontL() const { return control<FontSample>(QStringLiteral("fontL")); }
    FontSample *titleFontL() const { return control<FontSample>(QStringLiteral("titleFontL")); }
    QStatusBar *statusBar() const { return control<QStatusBar>(QStringLiteral("StatusBar1")); }
    QString status() const { return statusBar()->currentMessage(); }

    void click(const QString &button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    void typeName(const QString &name) { themeCB()->setEditText(name); }

    // Picks a list entry as the user does: from the open list.
    void choose(const QString &name)
    {
        QComboBox *list = themeCB();
        const int index = list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(index >= 0, qPrintable(name));
        list->showPopup();
        QAbstractItemView *view = list->view();
        // By the keyboard: the open list ignores a mouse release that comes
        // within a double-click interval of its opening, which a quick test
        // click may or may not do.
        view->setCurrentIndex(list->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!view->isVisible());
    }

    // The listed names, sorted: the list itself is in the order the store
    // gives (checked where it matters).
    QStringList listed() const
    {
        QStringList names = inList();
        names.sort();
        return names;
    }
    QStringList inList() const
    {
        QStringList names;
        for (int i = 0; i < themeCB()->count(); ++i)
            names.append(themeCB()->itemText(i));
        return names;
    }

    // The colours, pictures and fonts the window shows.
    QStringList shown() const
    {
        const auto sample = [](const FontSample *s) {
            return s->face() + u'/' + QString::number(s->pointSize()) + u'/' + QString::number(s->textColor());
        };
        return {QStringLiteral("bg=") + QString::number(cmdBGColor()->faceColor()), QStringLiteral("above=") + above(),
                QStringLiteral("below=") + below(), QStringLiteral("desc=") + sample(fontL()),
                QStringLiteral("title=") + sample(titleFontL())};
    }

    // A picture outside the application folder.
    QString picture(const QString &name, const QByteArray &content = "NEW")
    {
        return writeFile(QDir(elsewhere.path()).filePath(name), content);
    }
    // A picture already in the theme images folder.
    QString storedPicture(const QString &name, const QByteArray &content = "OLD")
    {
        QDir().mkpath(folder.file(QStringLiteral("theme/images")));
        return writeFile(folder.file(QStringLiteral("theme/images/") + name), content);
    }
    static QString writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The theme images folder, "name=content" per file.
    QStringList images() const
    {
        const QDir dir(folder.file(QStringLiteral("theme/images")));
        if (!dir.exists())
            return {QStringLiteral("<no folder>")};
        QStringList files;
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::ReadOnly);
            files.append(name + u'=' + QString::fromUtf8(file.readAll()));
        }
        return files;
    }

    // The stored themes in table order: the ten columns the editor writes.
    QStringList rows() const
    {
        const auto rs = db->openRecordSet(
            QStringLiteral("SELECT ThemeName, ImageTop, ImageBottom, BackgroundColor, DescriptionFont, TitleFont, "
                           "DescriptionFontColor, TitleFontColor, DescriptionFontSize, TitleFontSize "
                           "FROM themes ORDER BY rowid"),
            RecordSetType::Snapshot);
        QStringList rows;
        for (const auto &row : rs->getRows()) {
            QStringList cells;
            for (const Value &v : row)
                cells.append(v.isNull() ? QStringLiteral("<null>") : v.toText());
            rows.append(cells.join(u'|'));
        }
        return rows;
    }
};

} // namespace

class ThemeEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { test::closeAllModals(); }

    void controlsCarryTheirTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        const auto row = [](const char *name, const char *text, const char *toolTip) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text) << QString::fromLatin1(toolTip);
        };
        row("Label1", "Theme Name", "");
        row("themeCB", "", "Add/Edit A Theme");
        row("Label2", "Background Color", "");
        row("cmdBGColor", "Set", "Background Color");
        row("Label3", "Image Above", "");
        row("imageAboveTB", "", "Image Above Auction");
        row("Command1", "Browse", "");
        row("label", "Image Below", "");
        row("imageBelowTB", "", "Image Below Auction");
        row("Command3", "Browse", "");
        row("label43", "Description Font", "");
        row("fontL", "SAMPLE DESCRIPTION FONT", "Font For Description");
        row("Command2", "Font", "");
        row("Command5", "Color", "");
        row("Label4", "Title Font", "");
        row("titleFontL", "SAMPLE TITLE FONT", "Font For Title");
        row("Command4", "Font", "");
        row("Command6", "Color", "");
        row("cmdAddTheme", "Add", "Add This Theme");
        row("cmdUpdate", "Update", "Update This Theme");
        row("cmdDelete", "Delete", "Delete This Theme");
        row("cmdCancel", "Done", "Leave Theme Editor");
    }

    void controlsCarryTheirTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        Fixture f;
        f.open();
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Themes"));
        QWidget *widget = f.control(name);
        if (!text.isEmpty())
            QCOMPARE(widget->property("text").toString(), text);
        QCOMPARE(widget->toolTip(), toolTip);
    }

    // Add with every value picked: the pictures are copied under their own
    // names into a theme images folder that did not exist yet, referred to
    // as "\theme\images\<name>", with the status panel telling of each copy;
    // then the picks are forgotten and the list stays as it was.
    void addStoresWhatWasPicked()
    {
        Fixture f;
        f.open();
        QSignalSpy panel(f.statusBar(), &QStatusBar::messageChanged);
        f.typeName(QStringLiteral("Sunset"));
        f.platform->setNextColor(65280);
        f.click(QStringLiteral("cmdBGColor"));
        f.platform->setNextFont(FontChoice{QStringLiteral("Courier New"), true, 8.25});
        f.click(QStringLiteral("Command2"));
        f.platform->setNextColor(255);
        f.click(QStringLiteral("Command5"));
        f.platform->setNextFont(FontChoice{QStringLiteral("Verdana"), false, 18});
        f.click(QStringLiteral("Command4"));
        f.platform->setNextColor(16711680);
        f.click(QStringLiteral("Command6"));
        f.platform->setNextFile(f.picture(QStringLiteral("sun-top.gif"), "TOP"));
        f.click(QStringLiteral("Command1"));
        f.platform->setNextFile(f.picture(QStringLiteral("sun-bottom.gif"), "BOTTOM"));
        f.click(QStringLiteral("Command3"));
        QCOMPARE(f.above(), QStringLiteral("sun-top.gif"));
        QCOMPARE(f.below(), QStringLiteral("sun-bottom.gif"));

        f.click(QStringLiteral("cmdAddTheme"));

        QCOMPARE(f.rows(), QStringList{sunsetRow()});
        QCOMPARE(f.images(), (QStringList{QStringLiteral("sun-bottom.gif=BOTTOM"), QStringLiteral("sun-top.gif=TOP")}));
        QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Theme Added.")});
        QCOMPARE(f.platform->messages[0].icon, MsgIcon::Information);
        QCOMPARE(f.platform->messages[0].title, QStringLiteral("Gavelry 2.1"));
        QStringList panelTexts;
        for (const QList<QVariant> &change : panel)
            panelTexts.append(change.at(0).toString());
        QCOMPARE(panelTexts, (QStringList{QStringLiteral("Copying sun-top.gif"), QString(),
                                          QStringLiteral("Copying sun-bottom.gif"), QString()}));
        QCOMPARE(f.status(), QString());
        QCOMPARE(f.above(), QString());
        QCOMPARE(f.below(), QString());
        QCOMPARE(f.listed(), QStringList());
        // Colours and fonts stay for the next theme.
        QCOMPARE(f.cmdBGColor()->faceColor(), 65280);
        QCOMPARE(fontText(f.fontL()), QStringLiteral("Courier New/bold/8.25"));
    }

    // A picked colour is stored as its 0x00BBGGRR number and shown as that
    // colour: red in the low byte.
    void colourRoundTrip_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("seen");
        QTest::addColumn<int>("column");
        QTest::newRow("background red") << QStringLiteral("cmdBGColor") << 255 << QColor(255, 0, 0) << 3;
        QTest::newRow("background blue") << QStringLiteral("cmdBGColor") << 0xFF0000 << QColor(0, 0, 255) << 3;
        QTest::newRow("background black") << QStringLiteral("cmdBGColor") << 0 << QColor(0, 0, 0) << 3;
        QTest::newRow("description green") << QStringLiteral("Command5") << 0x00FF00 << QColor(0, 255, 0) << 6;
        QTest::newRow("description mixed") << QStringLiteral("Command5") << 0x123456 << QColor(0x56, 0x34, 0x12) << 6;
        QTest::newRow("title white") << QStringLiteral("Command6") << 0xFFFFFF << QColor(255, 255, 255) << 7;
        QTest::newRow("title red") << QStringLiteral("Command6") << 255 << QColor(255, 0, 0) << 7;
    }

    void colourRoundTrip()
    {
        QFETCH(QString, button);
        QFETCH(int, value);
        QFETCH(QColor, seen);
        QFETCH(int, column);
        Fixture f;
        f.open();
        f.typeName(QStringLiteral("Colours"));
        f.platform->setNextColor(value);
        f.click(button);

        if (button == u"cmdBGColor") {
            ColorButton *face = f.cmdBGColor();
            QCOMPARE(face->grab().toImage().pixelColor(4, face->height() / 2), seen);
        } else {
            FontSample *sample = button == u"Command5" ? f.fontL() : f.titleFontL();
            QCOMPARE(sample->palette().color(sample->foregroundRole()), seen);
        }
        f.click(QStringLiteral("cmdAddTheme"));
        QCOMPARE(f.rows().value(0).split(u'|').value(column), QString::number(value));
    }

    // A family that Qt names with its foundry is kept by the name browsers
    // know, so the page shows the face the sample showed.
    void foundryLeftOutOfTheFace_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("kept");
        QTest::newRow("with a foundry") << "P052 [urw]" << "P052";
        QTest::newRow("blanks in the family") << "Nimbus Sans Narrow [URW]" << "Nimbus Sans Narrow";
        QTest::newRow("no foundry") << "DejaVu Serif" << "DejaVu Serif";
    }

    void foundryLeftOutOfTheFace()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, kept);
        Fixture f;
        f.open();
        f.platform->setNextFont(FontChoice{chosen, false, 12});
        f.click(QStringLiteral("Command4"));
        QCOMPARE(fontText(f.titleFontL()), kept + QStringLiteral("/regular/12"));
    }

    // Every dialog opens on what it last closed with, Cancel included, and
    // each keeps its own: a Cancel applies that value again. A file dialog
    // forgets its file when the form is cleared, and a Cancel with no file
    // leaves the picture box alone.
    void dialogsReopenOnTheirLastValue_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QString>("sibling");
        QTest::addColumn<QString>("siblingStart");
        const auto row = [](const char *tag, const char *button, const char *start, const char *chosen,
                            const char *shows, const char *sibling, const char *siblingStart) {
            // "<what> colour", "<what> font" or "picture <where>".
            const QString words = QString::fromLatin1(tag);
            const QString kind = words.startsWith(u"picture") ? QStringLiteral("picture") : words.section(u' ', 1);
            QTest::newRow(tag) << QString::fromLatin1(button) << kind << QString::fromLatin1(start)
                               << QString::fromLatin1(chosen) << QString::fromLatin1(shows)
                               << QString::fromLatin1(sibling) << QString::fromLatin1(siblingStart);
        };
        row("background colour", "cmdBGColor", "16777215", "255", "255", "Command5", "0");
        row("description colour", "Command5", "0", "65280", "65280", "Command6", "0");
        row("title colour", "Command6", "0", "16711680", "16711680", "cmdBGColor", "16777215");
        row("description font", "Command2", "Arial/regular/10", "Verdana/bold/12", "Verdana/bold/12", "Command4",
            "Arial/regular/14");
        row("title font", "Command4", "Arial/regular/14", "Verdana/bold/9.5", "Verdana/bold/9.5", "Command2",
            "Arial/regular/10");
        row("picture above", "Command1", "", "@top.gif", "top.gif", "Command3", "");
        row("picture below", "Command3", "", "@bottom.gif", "bottom.gif", "Command1", "");
    }

    void dialogsReopenOnTheirLastValue()
    {
        QFETCH(QString, button);
        QFETCH(QString, kind);
        QFETCH(QString, start);
        QFETCH(QString, chosen);
        QFETCH(QString, shows);
        QFETCH(QString, sibling);
        QFETCH(QString, siblingStart);
        Fixture f;
        f.open();
        if (chosen.startsWith(u'@'))
            chosen = f.picture(chosen.mid(1));
        const auto script = [&](const QString &value) {
            if (kind == u"colour")
                f.platform->setNextColor(value.toInt());
            else if (kind == u"font")
                f.platform->setNextFont(FontChoice{value.section(u'/', 0, 0), value.section(u'/', 1, 1) == u"bold",
                                                   value.section(u'/', 2).toDouble()});
            else
                f.platform->setNextFile(value);
        };
        const auto lastOpenedOn = [&] {
            if (kind == u"colour")
                return QString::number(f.platform->colorsOpenedOn.last());
            if (kind == u"font")
                return fontText(f.platform->fontsOpenedOn.last());
            return f.platform->filesOpenedOn.last();
        };
        const auto showing = [&](const QString &b) {
            if (b == u"cmdBGColor")
                return QString::number(f.cmdBGColor()->faceColor());
            if (b == u"Command5")
                return QString::number(f.fontL()->textColor());
            if (b == u"Command6")
                return QString::number(f.titleFontL()->textColor());
            if (b == u"Command2")
                return fontText(f.fontL());
            if (b == u"Command4")
                return fontText(f.titleFontL());
            return b == u"Command1" ? f.above() : f.below();
        };
        const QString before = showing(button);

        f.click(button); // cancelled
        QCOMPARE(lastOpenedOn(), start);
        QCOMPARE(showing(button), before);

        script(chosen);
        f.click(button);
        QCOMPARE(showing(button), shows);

        f.click(button); // cancelled
        QCOMPARE(f.platform->dialogs.size(), 3);
        QCOMPARE(lastOpenedOn(), chosen);
        QCOMPARE(showing(button), shows);

        f.click(sibling); // cancelled
        QCOMPARE(lastOpenedOn(), siblingStart);

        if (kind == u"picture") {
            f.typeName(QStringLiteral("Cleared"));
            f.click(QStringLiteral("cmdAddTheme"));
            f.click(button); // cancelled
            QCOMPARE(lastOpenedOn(), QString());
            QCOMPARE(showing(button), QString());
        }
    }

    // Add and Update stop at an empty name, and Add at a stored one:
    // nothing is stored or copied and the pick is kept.
    void refusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("Add, no name") << QStringLiteral("cmdAddTheme") << QString()
                                      << QStringLiteral("Enter a Theme Name First");
        QTest::newRow("Update, no name") << QStringLiteral("cmdUpdate") << QString()
                                         << QStringLiteral("Enter a Theme Name First");
        QTest::newRow("Add, stored name") << QStringLiteral("cmdAddTheme") << QStringLiteral("Sunset")
                                          << QStringLiteral("Theme already exists, use Update instead");
    }

    void refusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Fixture f;
        f.storeTheme(sunsetColumns());
        f.open();
        f.typeName(name);
        f.platform->setNextFile(f.picture(QStringLiteral("top.gif")));
        f.click(QStringLiteral("Command1"));

        f.click(button);

        QCOMPARE(f.platform->messageTexts(), QStringList{message});
        QCOMPARE(f.platform->messages[0].icon, MsgIcon::Information);
        QCOMPARE(f.rows(), QStringList{sunsetRow()});
        QCOMPARE(f.images(), QStringList{QStringLiteral("<no folder>")});
        QCOMPARE(f.above(), QStringLiteral("top.gif"));
        QCOMPARE(f.status(), QString());
    }

    // Update puts the new version in place of the stored one, at the end of
    // the table (or adds a name not stored), quietly: no message, the boxes and list as they
    // were. Pictures not browsed keep their references and are not copied.
    void updateReplacesTheStoredTheme_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("browseAbove");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QString>("aboveBox");
        const QString other = sunsetRow(QStringLiteral("Other"));
        const QString changed = QStringLiteral("|65280|Courier New|Verdana|0|16711680|8.25|18");
        QTest::newRow("chosen theme, no browsing")
            << QStringLiteral("Sunset") << false << QStringList{other, QStringLiteral("Sunset|") + SunTop + u'|' + SunBottom + changed}
            << QStringList{QStringLiteral("<no folder>")} << SunTop;
        QTest::newRow("chosen theme, new picture above")
            << QStringLiteral("Sunset") << true
            << QStringList{other, QStringLiteral("Sunset|\\theme\\images\\new-top.gif|") + SunBottom + changed}
            << QStringList{QStringLiteral("new-top.gif=NEW")} << QStringLiteral("new-top.gif");
        QTest::newRow("name not stored")
            << QStringLiteral("Dawn") << false
            << QStringList{sunsetRow(), other, freshRow(QStringLiteral("Dawn"))}
            << QStringList{QStringLiteral("<no folder>")} << QString();
    }

    void updateReplacesTheStoredTheme()
    {
        QFETCH(QString, name);
        QFETCH(bool, browseAbove);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, images);
        QFETCH(QString, aboveBox);
        Fixture f;
        f.storeTheme(sunsetColumns());
        f.storeTheme(sunsetColumns(QStringLiteral("Other")));
        f.open();
        if (name == u"Sunset") {
            f.choose(name);
            f.platform->setNextColor(0);
            f.click(QStringLiteral("Command5"));
        } else {
            f.typeName(name);
        }
        if (browseAbove) {
            f.platform->setNextFile(f.picture(QStringLiteral("new-top.gif")));
            f.click(QStringLiteral("Command1"));
        }

        f.click(QStringLiteral("cmdUpdate"));

        QCOMPARE(f.rows(), rows);
        QCOMPARE(f.images(), images);
        QCOMPARE(f.platform->messageTexts(), QStringList());
        QCOMPARE(f.above(), aboveBox);
        QCOMPARE(f.listed(), (QStringList{QStringLiteral("Other"), QStringLiteral("Sunset")}));
        QCOMPARE(f.status(), QString());
    }

    // Any failure while adding or updating (a picked picture gone before
    // the copy, a theme images folder that cannot be made, the store
    // refusing the row) stores nothing: the old theme is still there, the
    // panel says "Error!" and the failure is shown once. A failed copy
    // leaves the picture of that name in the folder whole.
    void faultsStoreNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("images");
        const QStringList old{QStringLiteral("sun-top.gif=OLD")};
        for (const char *button : {"cmdAddTheme", "cmdUpdate"}) {
            const QString b = QString::fromLatin1(button);
            QTest::addRow("%s, picture vanished", button) << b << QStringLiteral("vanished") << 53 << old;
            QTest::addRow("%s, folder cannot be made", button)
                << b << QStringLiteral("no folder") << 76 << QStringList{QStringLiteral("<no folder>")};
            // The copy is made before the row is refused.
            QTest::addRow("%s, row refused", button)
                << b << QStringLiteral("refused") << 3317 << QStringList{QStringLiteral("sun-top.gif=NEW")};
        }
    }

    void faultsStoreNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QStringList, images);
        Fixture f;
        f.storeTheme(sunsetColumns());
        if (fault == u"no folder")
            Fixture::writeFile(f.folder.file(QStringLiteral("theme")), "not a folder");
        else
            f.storedPicture(QStringLiteral("sun-top.gif"));
        if (fault == u"refused")
            f.db->executeScript(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON themes BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        f.open();
        const bool update = button == u"cmdUpdate";
        if (update)
            f.choose(QStringLiteral("Sunset"));
        else
            f.typeName(QStringLiteral("Dawn"));
        const QString picked = f.picture(QStringLiteral("sun-top.gif"));
        f.platform->setNextFile(picked);
        f.click(QStringLiteral("Command1"));
        if (fault == u"vanished")
            QVERIFY(QFile::remove(picked));

        f.click(button);

        QCOMPARE(f.rows(), QStringList{sunsetRow()});
        QCOMPARE(f.status(), QStringLiteral("Error!"));
        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.startsWith(reportedError(code)), qPrintable(f.platform->messages[0].text));
        // A file that is not there, or cannot be made, is named.
        if (fault == u"vanished")
            QVERIFY2(f.platform->messages[0].text.contains(QDir::toNativeSeparators(picked)),
                     qPrintable(f.platform->messages[0].text));
        if (fault == u"no folder")
            QVERIFY2(f.platform->messages[0].text.contains(f.folder.file(QStringLiteral("theme/images"))),
                     qPrintable(f.platform->messages[0].text));
        QCOMPARE(f.images(), images);
        // Add clears the form whatever happened; Update leaves it.
        QCOMPARE(f.above(), update ? QStringLiteral("sun-top.gif") : QString());
    }

    // Where the picked file lies: a picture from elsewhere is copied in
    // (replacing one of its name), the theme images folder's own picture is
    // left as it is however its path is written, and a path written with
    // backslashes is read with slashes.
    void pictureSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<QStringList>("images");
        const QStringList copied{QStringLiteral("top.gif=NEW")};
        const QStringList kept{QStringLiteral("top.gif=OLD")};
        QTest::newRow("from elsewhere, no folder yet") << QStringLiteral("elsewhere") << false << copied;
        QTest::newRow("from elsewhere, replacing") << QStringLiteral("elsewhere") << true << copied;
        QTest::newRow("written with backslashes") << QStringLiteral("backslashes") << false << copied;
        QTest::newRow("already in the folder") << QStringLiteral("folder") << true << kept;
        QTest::newRow("in the folder, by another path") << QStringLiteral("folder, other path") << true << kept;
    }

    void pictureSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, storedBefore);
        QFETCH(QStringList, images);
        Fixture f;
        if (storedBefore)
            f.storedPicture(QStringLiteral("top.gif"));
        QString path;
        if (source == u"elsewhere")
            path = f.picture(QStringLiteral("top.gif"));
        else if (source == u"backslashes")
            path = f.picture(QStringLiteral("top.gif")).replace(u'/', u'\\');
        else if (source == u"folder")
            path = f.folder.file(QStringLiteral("theme/images/top.gif"));
        else
            path = f.folder.file(QStringLiteral("theme/../theme/images/./top.gif"));
        f.open();
        f.typeName(QStringLiteral("Sunset"));
        f.platform->setNextFile(path);
        f.click(QStringLiteral("Command1"));
        QCOMPARE(f.above(), QStringLiteral("top.gif"));

        f.click(QStringLiteral("cmdAddTheme"));

        QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Theme Added.")});
        QCOMPARE(f.rows(), QStringList{freshRow(QStringLiteral("Sunset"), QStringLiteral("\\theme\\images\\top.gif"))});
        QCOMPARE(f.images(), images);
    }

    // A pick is forgotten when a stored theme is chosen: a new theme added
    // under a typed name gets the chosen theme's references, and nothing
    // is copied.
    void choosingForgetsThePick()
    {
        Fixture f;
        f.storeTheme(sunsetColumns());
        f.open();
        f.platform->setNextFile(f.picture(QStringLiteral("top.gif")));
        f.click(QStringLiteral("Command1"));
        f.choose(QStringLiteral("Sunset"));
        QCOMPARE(f.above(), SunTop);
        // Browse opens on no file now, and a Cancel keeps the reference.
        f.click(QStringLiteral("Command1"));
        QCOMPARE(f.platform->filesOpenedOn.last(), QString());
        QCOMPARE(f.above(), SunTop);
        f.typeName(QStringLiteral("Dawn"));

        f.click(QStringLiteral("cmdAddTheme"));

        QCOMPARE(f.rows(), (QStringList{sunsetRow(), sunsetRow(QStringLiteral("Dawn"))}));
        QCOMPARE(f.images(), QStringList{QStringLiteral("<no folder>")});
        QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Theme Added.")});
    }

    // What the window shows is what is stored: an empty picture box stores
    // no picture, whatever an earlier theme of this window had.
    void emptyBoxStoresNoPicture()
    {
        Fixture f;
        f.storeTheme(withChanges(sunsetColumns(QStringLiteral("Bare")), {QStringLiteral("ImageTop")}));
        f.open();
        f.typeName(QStringLiteral("Sunset"));
        f.platform->setNextFile(f.picture(QStringLiteral("top.gif")));
        f.click(QStringLiteral("Command1"));
        f.platform->setNextFile(f.picture(QStringLiteral("bottom.gif")));
        f.click(QStringLiteral("Command3"));
        f.click(QStringLiteral("cmdAddTheme"));
        f.typeName(QStringLiteral("Dawn"));
        f.click(QStringLiteral("cmdAddTheme"));
        // A chosen theme without a picture above keeps none on Update.
        f.choose(QStringLiteral("Bare"));
        QCOMPARE(f.above(), QString());
        f.click(QStringLiteral("cmdUpdate"));

        QCOMPARE(f.rows(), (QStringList{freshRow(QStringLiteral("Sunset"), QStringLiteral("\\theme\\images\\top.gif"),
                                                 QStringLiteral("\\theme\\images\\bottom.gif")),
                                        freshRow(QStringLiteral("Dawn")),
                                        QStringLiteral("Bare||") + SunBottom
                                            + QStringLiteral("|65280|Courier New|Verdana|255|16711680|8.25|18")}));
    }

    // Choosing a stored theme fills the controls from it; a value a control
    // cannot take is skipped (nulls and non-numbers silently), the rest is
    // still filled, and the last failure is reported.
    void choiceFillsTheControls_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("messages");
        const QStringList sunset{QStringLiteral("bg=65280"), QStringLiteral("above=") + SunTop,
                                 QStringLiteral("below=") + SunBottom, QStringLiteral("desc=Courier New/8.25/255"),
                                 QStringLiteral("title=Verdana/18/16711680")};
        QTest::newRow("every value") << sunsetColumns() << sunset << QStringList();
        QTest::newRow("nulls")
            << QStringList{QStringLiteral("ThemeName=Sunset"), QStringLiteral("TitleFont=Verdana")}
            << QStringList{QStringLiteral("bg=16777215"), QStringLiteral("above="), QStringLiteral("below="),
                           QStringLiteral("desc=Arial/10/0"), QStringLiteral("title=Verdana/14/0")}
            << QStringList();
        QTest::newRow("not numbers")
            << withChanges(sunsetColumns(), {QStringLiteral("BackgroundColor=blue"),
                                             QStringLiteral("DescriptionFontSize=big"), QStringLiteral("TitleFontColor=")})
            << QStringList{QStringLiteral("bg=16777215"), QStringLiteral("above=") + SunTop,
                           QStringLiteral("below=") + SunBottom, QStringLiteral("desc=Courier New/10/255"),
                           QStringLiteral("title=Verdana/18/0")}
            << QStringList();
        QTest::newRow("colour too large")
            << withChanges(sunsetColumns(), {QStringLiteral("BackgroundColor=99999999999")})
            << withChanges(sunset, {QStringLiteral("bg=16777215")}) << QStringList{reportedError(6, "Overflow")};
        QTest::newRow("two failures, the last reported")
            << withChanges(sunsetColumns(),
                           {QStringLiteral("BackgroundColor=99999999999"), QStringLiteral("TitleFontSize=0")})
            << withChanges(sunset, {QStringLiteral("bg=16777215"), QStringLiteral("title=Verdana/14/16711680")})
            << QStringList{reportedError(380, "Invalid property value")};
    }

    void choiceFillsTheControls()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, messages);
        Fixture f;
        f.storeTheme(columns);
        f.open();
        f.choose(QStringLiteral("Sunset"));
        QCOMPARE(f.shown(), shown);
        QCOMPARE(f.platform->messageTexts(), messages);
        QCOMPARE(f.themeCB()->currentText(), QStringLiteral("Sunset"));
    }

    // The font dialogs open on the chosen theme's face and size, with the
    // boldness they last had; the colour dialogs keep their own colour.
    void choiceSetsTheFontDialogs()
    {
        Fixture f;
        f.storeTheme(sunsetColumns());
        f.open();
        f.platform->setNextFont(FontChoice{QStringLiteral("Verdana"), true, 12});
        f.click(QStringLiteral("Command2"));
        f.choose(QStringLiteral("Sunset"));
        f.click(QStringLiteral("Command2"));
        f.click(QStringLiteral("Command4"));
        f.click(QStringLiteral("cmdBGColor"));
        QCOMPARE(fontText(f.platform->fontsOpenedOn[1]), QStringLiteral("Courier New/bold/8.25"));
        QCOMPARE(fontText(f.platform->fontsOpenedOn[2]), QStringLiteral("Verdana/regular/18"));
        QCOMPARE(f.platform->colorsOpenedOn, QList<qint32>{16777215});
        // The cancelled colour dialog's colour is applied.
        QCOMPARE(f.cmdBGColor()->faceColor(), 16777215);
    }

    // A face the system does not have keeps its name, from a stored theme
    // and from the font dialog alike.
    void missingFaceKeepsItsName()
    {
        const QString missing = QStringLiteral("Gavelry Nonexistent Face");
        QVERIFY(!QFontDatabase::families().contains(missing));
        Fixture f;
        f.storeTheme(withChanges(sunsetColumns(), {QStringLiteral("DescriptionFont=") + missing}));
        f.open();
        f.choose(QStringLiteral("Sunset"));
        f.platform->setNextFont(FontChoice{missing, false, 20});
        f.click(QStringLiteral("Command4"));
        f.click(QStringLiteral("cmdUpdate"));
        QCOMPARE(f.rows(), QStringList{QStringLiteral("Sunset|") + SunTop + u'|' + SunBottom + u'|' + QStringLiteral("65280|")
                                       + missing + u'|' + missing + QStringLiteral("|255|16711680|8.25|20")});
    }

    // The font dialog's values are applied one by one: a size the sample
    // refuses is skipped, the face and boldness still apply. The title
    // font reports the failure, the description font drops it.
    void fontPickerSkipsRefusedValues_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("description") << QStringLiteral("Command2") << QStringList();
        QTest::newRow("title") << QStringLiteral("Command4")
                               << QStringList{reportedError(380, "Invalid property value")};
    }

    void fontPickerSkipsRefusedValues()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, messages);
        Fixture f;
        f.open();
        FontSample *sample = button == u"Command2" ? f.fontL() : f.titleFontL();
        const double size = sample->pointSize();
        f.platform->setNextFont(FontChoice{QStringLiteral("Verdana"), true, 0});
        f.click(button);
        QCOMPARE(fontText(sample), QStringLiteral("Verdana/bold/") + QString::number(size));
        QCOMPARE(f.platform->messageTexts(), messages);
    }

    // Delete asks first; on Yes every row of the name goes, the list is
    // rebuilt from the store (with themes added meanwhile), and the name
    // and picture boxes are emptied. An empty name box asks about, and
    // deletes, the rows with an empty name.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("listed");
        const QString other = sunsetRow(QStringLiteral("Other"));
        const QString dawn = freshRow(QStringLiteral("Dawn"));
        QTest::newRow("No") << QStringLiteral("Sunset") << false
                            << QStringList{sunsetRow(), other, sunsetRow(QString()), dawn}
                            << QStringList{QStringLiteral("Sunset"), QStringLiteral("Other"), QString()};
        QTest::newRow("Yes") << QStringLiteral("Sunset") << true << QStringList{other, sunsetRow(QString()), dawn}
                             << QStringList{QStringLiteral("Other"), QString(), QStringLiteral("Dawn")};
        QTest::newRow("Yes, empty name") << QString() << true << QStringList{sunsetRow(), other, dawn}
                                         << QStringList{QStringLiteral("Sunset"), QStringLiteral("Other"),
                                                        QStringLiteral("Dawn")};
    }

    void deleteAsksFirst()
    {
        QFETCH(QString, name);
        QFETCH(bool, yes);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, listed);
        Fixture f;
        f.storeTheme(sunsetColumns());
        f.storeTheme(sunsetColumns(QStringLiteral("Other")));
        f.storeTheme(sunsetColumns(QString()));
        f.open();
        f.typeName(QStringLiteral("Dawn"));
        f.click(QStringLiteral("cmdAddTheme"));
        if (name.isEmpty())
            f.typeName(name);
        else
            f.choose(name);
        f.platform->clear();
        f.platform->setNextAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);

        f.click(QStringLiteral("cmdDelete"));

        QCOMPARE(f.platform->messages.size(), 1);
        QCOMPARE(f.platform->messages[0].text, QStringLiteral("Delete Theme ") + name + u'?');
        QCOMPARE(f.platform->messages[0].title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(f.platform->messages[0].icon, MsgIcon::None);
        QCOMPARE(f.platform->messages[0].buttons, MsgButtons::YesNo);
        QCOMPARE(f.rows(), rows);
        listed.sort();
        QCOMPARE(f.listed(), listed);
        if (yes)
            QCOMPARE(f.inList(), getThemeNames());
        QCOMPARE(f.themeCB()->currentText(), yes ? QString() : name);
        QCOMPARE(f.above(), yes ? QString() : SunTop);
        QCOMPARE(f.below(), yes ? QString() : SunBottom);
    }

    // Quotes in a name are just characters: added, updated and deleted.
    void namesWithQuotes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien's Antiques");
        QTest::newRow("double quote") << QStringLiteral("The \"Best\" Theme");
        QTest::newRow("statement") << QStringLiteral("x'; DELETE FROM themes; --");
    }

    void namesWithQuotes()
    {
        QFETCH(QString, name);
        Fixture f;
        f.storeTheme(sunsetColumns());
        f.open();
        f.typeName(name);
        f.click(QStringLiteral("cmdAddTheme"));
        QCOMPARE(f.rows(), (QStringList{sunsetRow(), freshRow(name)}));

        f.platform->setNextColor(255);
        f.click(QStringLiteral("cmdBGColor"));
        f.click(QStringLiteral("cmdUpdate"));
        QCOMPARE(f.rows(), (QStringList{sunsetRow(), name + QStringLiteral("|||255|Arial|Arial|0|0|10|14")}));

        f.click(QStringLiteral("cmdAddTheme"));
        f.platform->setNextAnswer(MsgAnswer::Yes);
        f.click(QStringLiteral("cmdDelete"));
        QCOMPARE(f.rows(), QStringList{sunsetRow()});
        QCOMPARE(f.platform->messageTexts(),
                 (QStringList{QStringLiteral("Theme Added."), QStringLiteral("Theme already exists, use Update instead"),
                              QStringLiteral("Delete Theme ") + name + u'?'}));
    }

    // Filling the list, when the window opens and after a Delete, chooses
    // no theme; typing a name and pressing Enter lists nothing, presses no
    // button and stores nothing.
    void fillingTheListChoosesNothing()
    {
        Fixture f;
        f.storeTheme(sunsetColumns());
        f.storeTheme(sunsetColumns(QStringLiteral("Other")));
        f.open();
        const QStringList fresh = f.shown();
        QCOMPARE(f.listed(), (QStringList{QStringLiteral("Other"), QStringLiteral("Sunset")}));
        QCOMPARE(f.themeCB()->currentText(), QString());
        QCOMPARE(fresh, (QStringList{QStringLiteral("bg=16777215"), QStringLiteral("above="), QStringLiteral("below="),
                                     QStringLiteral("desc=Arial/10/0"), QStringLiteral("title=Arial/14/0")}));

        f.platform->setNextAnswer(MsgAnswer::Yes);
        f.click(QStringLiteral("cmdDelete"));
        QCOMPARE(f.listed(), (QStringList{QStringLiteral("Other"), QStringLiteral("Sunset")}));
        QCOMPARE(f.shown(), fresh);

        QLineEdit *typing = f.themeCB()->lineEdit();
        typing->setFocus();
        QTest::keyClicks(typing, QStringLiteral("Brand New"));
        QTest::keyClick(typing, Qt::Key_Return);
        QTest::keyClick(typing, Qt::Key_Enter);
        QCOMPARE(f.listed(), (QStringList{QStringLiteral("Other"), QStringLiteral("Sunset")}));
        QCOMPARE(f.themeCB()->currentText(), QStringLiteral("Brand New"));
        QVERIFY(f.editor->isVisible());
        QCOMPARE(f.platform->dialogs, QStringList());
        QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Delete Theme ?")});
        QCOMPARE(f.rows().size(), 2);
        QCOMPARE(f.shown(), fresh);
    }

    // A thousand themes are listed in the order the store gives them, and
    // one far down the list can be chosen.
    void thousandThemes()
    {
        Fixture f;
        f.db->executeScript(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO themes (ThemeName, BackgroundColor) SELECT 'Theme ' || (1001 - i), i FROM n;"));
        f.open();
        QCOMPARE(f.themeCB()->count(), 1000);
        QCOMPARE(f.inList(), getThemeNames());
        f.choose(QStringLiteral("Theme 1"));
        QCOMPARE(f.cmdBGColor()->faceColor(), 1000);
    }

    // One window: opening it again brings the same one forward; opened
    // modally it holds its opener until Done, and closing discards it, so
    // the next opening starts afresh.
    void oneWindow()
    {
        Fixture f;
        f.storeTheme(sunsetColumns());
        ThemeEditor *first = f.open();
        QCOMPARE(ThemeEditor::showModeless(nullptr), first);
        ThemeEditor::showModal(nullptr); // already open: returns at once
        QCOMPARE(ThemeEditor::openInstance(), first);
        f.choose(QStringLiteral("Sunset"));
        first->close();
        QTRY_VERIFY(!ThemeEditor::openInstance());

        bool ranModal = false;
        QStringList shownInModal;
        test::onNextModal(QStringLiteral("frmAddTheme"), [&](QWidget *window) {
            ranModal = true;
            f.editor = qobject_cast<ThemeEditor *>(window);
            shownInModal = f.shown();
            f.click(QStringLiteral("cmdCancel"));
        });
        ThemeEditor::showModal(nullptr);
        QVERIFY(ranModal);
        QCOMPARE(shownInModal, (QStringList{QStringLiteral("bg=16777215"), QStringLiteral("above="),
                                            QStringLiteral("below="), QStringLiteral("desc=Arial/10/0"),
                                            QStringLiteral("title=Arial/14/0")}));
        QTRY_VERIFY(!ThemeEditor::openInstance());
    }
};

QTEST_MAIN(ThemeEditorTest)
#include "tst_themeeditor.moc"
