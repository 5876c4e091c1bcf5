// The theme store on the themes table, and the engine's scoped transaction
// that makes replacing a theme all or nothing.
//
// Each case works on the delivered database of a fresh application folder;
// message boxes are recorded by the scripted platform.

#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"
#include "core/errors/RuntimeError.h"
#include "studio/ThemeStore.h"

#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::TestAppFolder;
using test::insertRow;
using test::reportedError;

namespace {

// A fresh folder whose database the application has open. `prepare` is run
// on another connection before that, for cases that need a changed schema.
struct Fixture
{
    TestAppFolder folder;
    std::shared_ptr<Database> db;
    ScriptedPlatform *platform = nullptr;

    explicit Fixture(const QString &prepare = QString())
    {
        platform = ScriptedPlatform::install();
        if (!prepare.isEmpty())
            folder.openSecondConnection()->executeScript(prepare);
        db = folder.openAsApplication();
    }

    void insertTheme(const Parameters &columns) { insertRow(*db, QStringLiteral("themes"), columns); }
};

// Makes every insert into themes fail, after any delete has gone through.
const char *const RefuseInserts =
    "CREATE TRIGGER refuse BEFORE INSERT ON themes BEGIN SELECT RAISE(ABORT, 'inserts refused'); END;";

QString describe(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Empty: return QStringLiteral("<empty>");
    case Value::Kind::Null: return QStringLiteral("<null>");
    case Value::Kind::Text: return v.toText();
    default: return QStringLiteral("<number>") + v.toText();
    }
}

// Every property of a theme, one "name=value" line each, in declared order.
QStringList describe(const Theme &t)
{
    return {
        QStringLiteral("TitleFontSize=") + describe(t.TitleFontSize),
        QStringLiteral("DescFontSize=") + describe(t.DescFontSize),
        QStringLiteral("TitleFontColor=") + describe(t.TitleFontColor),
        QStringLiteral("DescFontColor=") + describe(t.DescFontColor),
        QStringLiteral("HTMLBodyString=") + t.HTMLBodyString,
        QStringLiteral("UserImage2FileTitle=") + describe(t.UserImage2FileTitle),
        QStringLiteral("UserImage1FileTitle=") + describe(t.UserImage1FileTitle),
        QStringLiteral("UserImage2File=") + describe(t.UserImage2File),
        QStringLiteral("UserImage1File=") + describe(t.UserImage1File),
        QStringLiteral("IsValidTheme=") + (t.IsValidTheme ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("BackgroundImage=") + describe(t.BackgroundImage),
        QStringLiteral("BackgroundColor=") + describe(t.BackgroundColor),
        QStringLiteral("Name=") + describe(t.Name),
        QStringLiteral("TitleFont=") + describe(t.TitleFont),
        QStringLiteral("DescriptionFont=") + describe(t.DescriptionFont),
        QStringLiteral("ShippingFont=") + describe(t.ShippingFont),
        QStringLiteral("ImageDirectory=") + describe(t.ImageDirectory),
        QStringLiteral("MidiDirectory=") + describe(t.MidiDirectory),
        QStringLiteral("MidiFile=") + describe(t.MidiFile),
        QStringLiteral("ImageRight=") + describe(t.ImageRight),
        QStringLiteral("ImageLeft=") + describe(t.ImageLeft),
        QStringLiteral("ImageBottom=") + describe(t.ImageBottom),
        QStringLiteral("ImageTop=") + describe(t.ImageTop),
    };
}

QStringList replaced(QStringList lines, const QStringList &changes)
{
    for (const QString &change : changes) {
        const QString property = change.section(u'=', 0, 0);
        for (QString &line : lines) {
            if (line.section(u'=', 0, 0) == property)
                line = change;
        }
    }
    return lines;
}

// What loadTheme gives when nothing was found: the name and nothing else.
QStringList onlyNamed(const QString &name)
{
    return replaced(describe(Theme()), {QStringLiteral("Name=") + name});
}

// A theme as the editor fills it: numbers for colours and sizes.
Theme editedTheme(const QString &name)
{
    Theme t;
    t.Name = Value(name);
    t.ImageTop = Value("\\theme\\images\\top.gif");
    t.ImageBottom = Value("\\theme\\images\\bottom.gif");
    t.BackgroundColor = Value(16777215);
    t.DescriptionFont = Value("Times New Roman");
    t.TitleFont = Value("Arial");
    t.DescFontColor = Value(0);
    t.TitleFontColor = Value(255);
    t.DescFontSize = Value(8.25);
    t.TitleFontSize = Value(14);
    return t;
}

// The stored rows of themes in table order, every column, nulls marked.
QStringList storedRows(Database &db)
{
    const auto rs = db.openRecordSet(
        QStringLiteral("SELECT ThemeName, ImageTop, ImageBottom, ImageLeft, ImageRight, BackgroundImage, "
                       "BackgroundColor, TitleFontColor, DescriptionFontColor, TitleFont, DescriptionFont, "
                       "TitleFontSize, DescriptionFontSize FROM themes ORDER BY rowid"),
        RecordSetType::Snapshot);
    QStringList rows;
    for (const auto &row : rs->getRows()) {
        QStringList cells;
        for (const Value &v : row)
            cells.append(describe(v));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

int themeCount(Database &db)
{
    const auto rs = db.openRecordSet(QStringLiteral("SELECT count(*) AS n FROM themes"), RecordSetType::Snapshot);
    return int(rs->field(QStringLiteral("n")).toInt64());
}

// A row put in by other means, with the three columns the program never
// writes.
Parameters foreignRow(const QString &name)
{
    return {{QStringLiteral("ThemeName"), Value(name)},
            {QStringLiteral("ImageTop"), Value("\\theme\\images\\t.gif")},
            {QStringLiteral("ImageBottom"), Value("\\theme\\images\\b.gif")},
            {QStringLiteral("ImageLeft"), Value("\\theme\\images\\l.gif")},
            {QStringLiteral("ImageRight"), Value("\\theme\\images\\r.gif")},
            {QStringLiteral("BackgroundImage"), Value("\\theme\\images\\bg.gif")},
            {QStringLiteral("BackgroundColor"), Value("-2147483633")},
            {QStringLiteral("TitleFontColor"), Value("255")},
            {QStringLiteral("DescriptionFontColor"), Value("65280")},
            {QStringLiteral("TitleFont"), Value("Verdana")},
            {QStringLiteral("DescriptionFont"), Value("Courier New")},
            {QStringLiteral("TitleFontSize"), Value("12")},
            {QStringLiteral("DescriptionFontSize"), Value("8.25")}};
}

QStringList foreignRowTheme(const QString &name)
{
    return replaced(describe(Theme()),
                    {QStringLiteral("Name=") + name, QStringLiteral("IsValidTheme=true"),
                     QStringLiteral("ImageTop=\\theme\\images\\t.gif"), QStringLiteral("ImageBottom=\\theme\\images\\b.gif"),
                     QStringLiteral("ImageLeft=\\theme\\images\\l.gif"), QStringLiteral("ImageRight=\\theme\\images\\r.gif"),
                     QStringLiteral("BackgroundImage=\\theme\\images\\bg.gif"),
                     QStringLiteral("BackgroundColor=-2147483633"), QStringLiteral("TitleFontColor=255"),
                     QStringLiteral("DescFontColor=65280"), QStringLiteral("TitleFont=Verdana"),
                     QStringLiteral("DescriptionFont=Courier New"), QStringLiteral("TitleFontSize=12"),
                     QStringLiteral("DescFontSize=8.25")});
}

} // namespace

class ThemeStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A name is always a bound value: quotes and SQL-looking text are
    // stored, listed, loaded and deleted as they are, and a neighbour theme
    // is left alone.
    void awkwardNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien's Antiques");
        QTest::newRow("double quote") << QStringLiteral("The \"Best\" Theme");
        QTest::newRow("both quotes") << QStringLiteral("'\"mixed'\"");
        QTest::newRow("statement") << QStringLiteral("x'; DELETE FROM themes; --");
        QTest::newRow("blanks kept") << QStringLiteral("  Spaced  ");
        QTest::newRow("non-ASCII") << QStringLiteral("Café ü 漢");
    }

    void awkwardNamesRoundTrip()
    {
        QFETCH(QString, name);
        Fixture f;
        QVERIFY(insertTheme(editedTheme(QStringLiteral("Neighbour"))));
        QVERIFY(insertTheme(editedTheme(name)));

        QCOMPARE(getThemeNames().size(), 2);
        QVERIFY(getThemeNames().contains(name));
        const Theme loaded = loadTheme(name);
        QVERIFY(loaded.IsValidTheme);
        QCOMPARE(loaded.Name.toText(), name);
        QCOMPARE(loaded.TitleFont.toText(), QStringLiteral("Arial"));

        deleteTheme(name);
        QCOMPARE(getThemeNames(), QStringList{QStringLiteral("Neighbour")});
        QVERIFY(!loadTheme(name).IsValidTheme);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // insertTheme writes the ten mapped columns as text forms (a whole
    // double without ".0", negatives as signed decimal, null and empty as
    // empty text) and leaves the three load-only columns null.
    void insertWritesTextForms()
    {
        Fixture f;
        Theme t = editedTheme(QStringLiteral("Forms"));
        t.BackgroundColor = Value(-2147483633);
        t.TitleFontSize = Value(14.0);
        t.DescFontColor = Value::null();
        t.DescFontSize = Value();
        // Never written, whatever the theme holds.
        t.ImageLeft = Value("\\theme\\images\\l.gif");
        t.BackgroundImage = Value("\\theme\\images\\bg.gif");

        QVERIFY(insertTheme(t));
        QCOMPARE(storedRows(*f.db),
                 QStringList{QStringLiteral("Forms|\\theme\\images\\top.gif|\\theme\\images\\bottom.gif|<null>|<null>|"
                                            "<null>|-2147483633|255||Arial|Times New Roman|14|")});
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Loading copies every column as the row delivers it (text), null
    // columns as null; the properties no column feeds stay empty.
    void loadCopiesColumnsAsDelivered_data()
    {
        QTest::addColumn<bool>("nameOnly");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("row put in by other means") << false << foreignRowTheme(QStringLiteral("Full"));
        QTest::newRow("only a name: null columns")
            << true
            << replaced(describe(Theme()),
                        {QStringLiteral("Name=Full"), QStringLiteral("IsValidTheme=true"),
                         QStringLiteral("TitleFontSize=<null>"), QStringLiteral("DescFontSize=<null>"),
                         QStringLiteral("TitleFontColor=<null>"), QStringLiteral("DescFontColor=<null>"),
                         QStringLiteral("BackgroundImage=<null>"), QStringLiteral("BackgroundColor=<null>"),
                         QStringLiteral("TitleFont=<null>"), QStringLiteral("DescriptionFont=<null>"),
                         QStringLiteral("ImageRight=<null>"), QStringLiteral("ImageLeft=<null>"),
                         QStringLiteral("ImageBottom=<null>"), QStringLiteral("ImageTop=<null>")});
    }

    void loadCopiesColumnsAsDelivered()
    {
        QFETCH(bool, nameOnly);
        QFETCH(QStringList, expected);
        Fixture f;
        f.insertTheme(nameOnly ? Parameters{{QStringLiteral("ThemeName"), Value("Full")}}
                               : foreignRow(QStringLiteral("Full")));
        QCOMPARE(describe(loadTheme(QStringLiteral("Full"))), expected);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Matching is exact: case, blanks and near names do not load.
    void loadMissingNameGivesOnlyTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("other case") << QStringLiteral("full");
        QTest::newRow("trailing blank") << QStringLiteral("Full ");
        QTest::newRow("empty") << QString();
    }

    void loadMissingNameGivesOnlyTheName()
    {
        QFETCH(QString, name);
        Fixture f;
        f.insertTheme(foreignRow(QStringLiteral("Full")));
        QCOMPARE(describe(loadTheme(name)), onlyNamed(name));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Two rows of one name: the first is loaded, both are deleted.
    void duplicateNames()
    {
        Fixture f;
        f.insertTheme(foreignRow(QStringLiteral("Twin")));
        QVERIFY(insertTheme(editedTheme(QStringLiteral("Twin"))));
        QCOMPARE(describe(loadTheme(QStringLiteral("Twin"))), foreignRowTheme(QStringLiteral("Twin")));
        QCOMPARE(getThemeNames(), (QStringList{QStringLiteral("Twin"), QStringLiteral("Twin")}));
        deleteTheme(QStringLiteral("Twin"));
        QCOMPARE(themeCount(*f.db), 0);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // An empty table is a normal state; large tables are listed whole
    // (no 16-bit count).
    void listsEveryName_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("empty table") << 0;
        QTest::newRow("1,000 themes") << 1000;
        QTest::newRow("beyond a 16-bit count") << 32768;
    }

    void listsEveryName()
    {
        QFETCH(int, count);
        Fixture f;
        if (count > 0)
            f.db->executeScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                               "WHERE i < %1) INSERT INTO themes (ThemeName) SELECT 'Theme ' || i "
                                               "FROM n;")
                                    .arg(count));
        const QStringList names = getThemeNames();
        QCOMPARE(names.size(), count);
        if (count > 0) {
            QVERIFY(names.contains(QStringLiteral("Theme 1")));
            QVERIFY(names.contains(QStringLiteral("Theme %1").arg(count)));
        }
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // A database failure is shown once with the engine's number; every
    // operation returns normally, loadTheme with an invalid theme that
    // carries only the name (never a half-copied one).
    void failuresAreReportedOnce_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("code");
        const QString noTable = QStringLiteral("DROP TABLE themes;");
        // An older table without ImageLeft: the query runs, the copy fails.
        const QString noImageLeft = QStringLiteral(
            "DROP TABLE themes; CREATE TABLE themes (ThemeName TEXT, ImageTop TEXT, ImageBottom TEXT, "
            "ImageRight TEXT, BackgroundImage TEXT, BackgroundColor TEXT, TitleFontColor TEXT, "
            "DescriptionFontColor TEXT, TitleFont TEXT, DescriptionFont TEXT, TitleFontSize TEXT, "
            "DescriptionFontSize TEXT); INSERT INTO themes (ThemeName, TitleFont, BackgroundColor) "
            "VALUES ('Full', 'Arial', '255');");
        QTest::newRow("names, no table") << noTable << QStringLiteral("names") << 3078;
        QTest::newRow("load, no table") << noTable << QStringLiteral("load") << 3078;
        QTest::newRow("load, column missing") << noImageLeft << QStringLiteral("load") << 3265;
        QTest::newRow("insert, no table") << noTable << QStringLiteral("insert") << 3078;
        QTest::newRow("insert refused") << QString::fromLatin1(RefuseInserts) << QStringLiteral("insert") << 3317;
        QTest::newRow("delete, no table") << noTable << QStringLiteral("delete") << 3078;
        QTest::newRow("replace, no table") << noTable << QStringLiteral("replace") << 3078;
    }

    void failuresAreReportedOnce()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, operation);
        QFETCH(int, code);
        Fixture f(prepare);
        if (operation == u"names") {
            QCOMPARE(getThemeNames(), QStringList());
        } else if (operation == u"load") {
            QCOMPARE(describe(loadTheme(QStringLiteral("Full"))), onlyNamed(QStringLiteral("Full")));
        } else if (operation == u"insert") {
            QVERIFY(!insertTheme(editedTheme(QStringLiteral("Full"))));
        } else if (operation == u"delete") {
            deleteTheme(QStringLiteral("Full"));
        } else {
            QVERIFY(!replaceTheme(editedTheme(QStringLiteral("Full"))));
        }
        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.startsWith(reportedError(code)), qPrintable(f.platform->messages[0].text));
    }

    // Replacing removes every row of the name and stores the new version;
    // columns the program never writes go with the old row. A name not yet
    // stored is simply added. Other themes are untouched.
    void replaceStoresTheNewVersion_data()
    {
        QTest::addColumn<int>("oldRows");
        QTest::newRow("not stored yet") << 0;
        QTest::newRow("one old row") << 1;
        QTest::newRow("two old rows") << 2;
    }

    void replaceStoresTheNewVersion()
    {
        QFETCH(int, oldRows);
        Fixture f;
        f.insertTheme(foreignRow(QStringLiteral("Other")));
        for (int i = 0; i < oldRows; ++i)
            f.insertTheme(foreignRow(QStringLiteral("Sunset")));

        QVERIFY(replaceTheme(editedTheme(QStringLiteral("Sunset"))));
        const QStringList rows = storedRows(*f.db);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].startsWith(QStringLiteral("Other|")));
        QCOMPARE(rows[1], QStringLiteral("Sunset|\\theme\\images\\top.gif|\\theme\\images\\bottom.gif|<null>|<null>|"
                                         "<null>|16777215|255|0|Arial|Times New Roman|14|8.25"));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // When the new row cannot be stored, or the change cannot be committed
    // because another program is reading the file, the old rows survive
    // exactly and the failure is shown once.
    void failedReplaceKeepsTheOldRows_data()
    {
        QTest::addColumn<bool>("readerHoldsFile");
        QTest::addColumn<int>("code");
        QTest::newRow("insert refused") << false << 3317;
        QTest::newRow("commit blocked by a reader") << true << 3260;
    }

    void failedReplaceKeepsTheOldRows()
    {
        QFETCH(bool, readerHoldsFile);
        QFETCH(int, code);
        Fixture f;
        f.insertTheme(foreignRow(QStringLiteral("Sunset")));
        f.insertTheme(foreignRow(QStringLiteral("Sunset")));
        const QStringList before = storedRows(*f.db);

        std::shared_ptr<Database> reader;
        if (!readerHoldsFile) {
            f.db->executeScript(QString::fromLatin1(RefuseInserts));
        } else {
            f.db->setBusyTimeout(50);
            reader = f.folder.openSecondConnection();
            reader->execute(QStringLiteral("BEGIN"));
            reader->execute(QStringLiteral("SELECT count(*) FROM themes"));
        }
        QVERIFY(!replaceTheme(editedTheme(QStringLiteral("Sunset"))));
        if (reader)
            reader->execute(QStringLiteral("COMMIT"));

        QCOMPARE(storedRows(*f.db), before);
        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.startsWith(reportedError(code)), qPrintable(f.platform->messages[0].text));
        // The file is usable again: the next replace goes through.
        if (readerHoldsFile) {
            QVERIFY(replaceTheme(editedTheme(QStringLiteral("Sunset"))));
            QCOMPARE(themeCount(*f.db), 1);
        }
    }

    // The scoped transaction: committed changes stay; leaving the scope
    // without commit, by return or by a failure thrown between steps,
    // undoes every step.
    void transactionScope_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("committed") << QStringLiteral("commit") << 2;
        QTest::newRow("left without commit") << QStringLiteral("leave") << 0;
        QTest::newRow("failure between steps") << QStringLiteral("throw") << 0;
    }

    void transactionScope()
    {
        QFETCH(QString, ending);
        QFETCH(int, rowsAfter);
        Fixture f;
        try {
            Transaction transaction(f.db);
            f.insertTheme({{QStringLiteral("ThemeName"), Value("A")}});
            f.insertTheme({{QStringLiteral("ThemeName"), Value("B")}});
            if (ending == u"throw")
                raise(ErrorCode::Locked, QStringLiteral("between steps"));
            if (ending == u"commit")
                transaction.commit();
        } catch (const RuntimeError &e) {
            QCOMPARE(e.code, ErrorCode::Locked);
        }
        QCOMPARE(themeCount(*f.db), rowsAfter);
        // No transaction is left open: another connection can write.
        const auto other = f.folder.openSecondConnection();
        other->setBusyTimeout(50);
        other->execute(QStringLiteral("DELETE FROM themes"));
    }

    // Only one write transaction at a time: a second one on the same file
    // fails at its start, before it has changed anything.
    void transactionTakesTheWriteLockAtOnce()
    {
        Fixture f;
        Transaction first(f.db);
        const auto other = f.folder.openSecondConnection();
        other->setBusyTimeout(50);
        try {
            Transaction second(other);
            QFAIL("a second write transaction began");
        } catch (const RuntimeError &e) {
            QCOMPARE(e.code, ErrorCode::Locked);
        }
    }

    // A transaction the engine has already ended is not rolled back again:
    // leaving the scope neither throws nor undoes later work.
    void transactionEndedElsewhere()
    {
        Fixture f;
        {
            Transaction transaction(f.db);
            f.insertTheme({{QStringLiteral("ThemeName"), Value("A")}});
            f.db->execute(QStringLiteral("COMMIT"));
        }
        QCOMPARE(themeCount(*f.db), 1);
        Transaction next(f.db);
        next.commit();
    }
};

QTEST_MAIN(ThemeStoreTest)
#include "tst_themestore.moc"
