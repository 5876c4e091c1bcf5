// frmLinks: the two editable link lists opened from the main window, what
// their edits store, and the double-click that opens a link.
//
// Windows are driven by objectName on the delivered database of a fresh
// application folder, with recorded message boxes and shell calls.

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/EditableRecordSetModel.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/settings/AppContext.h"
#include "core/ui/grid/EditableDataGrid.h"
#include "core/ui/Twips.h"
#include "links/LinksWindow.h"
#include "main/Commands.h"
#include "main/MainWindow.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;

namespace {

// The exact warning text expected for a row that has no usable URL.
const QString NoUrl = QStringLiteral("This link has no URL to open.");

// Both link tables are emptied and filled with two known rows each, so every case starts from
// Auction House, Gavel Mart, Post and Freight in that order. Each case loads the main window
// itself, after any setup of its own.
struct Fixture : test::MainWindowFixture
{
    Fixture()
    {
        db->execute(QStringLiteral("DELETE FROM auctionLinks"));
        db->execute(QStringLiteral("DELETE FROM shippingLinks"));
        // Each Description is the site plus " desk". The expected rows in editsStored rely on
        // this.
        addLink(QStringLiteral("auctionLinks"), QStringLiteral("Auction House"), Value("http://auction.example/"));
        addLink(QStringLiteral("auctionLinks"), QStringLiteral("Gavel Mart"), Value("http://gavel.example/"));
        addLink(QStringLiteral("shippingLinks"), QStringLiteral("Post"), Value("http://post.example/"));
        addLink(QStringLiteral("shippingLinks"), QStringLiteral("Freight"), Value("http://freight.example/track"));
    }

    void addLink(const QString &table, const QString &site, const Value &url)
    {
        test::insertRow(*db, table,
                        {{QStringLiteral("Site"), Value(site)},
                         {QStringLiteral("URL"), url},
                         {QStringLiteral("Description"), Value(site + QStringLiteral(" desk"))}});
    }

    // Each row as "Site|URL|Description", in the order stored.
    QStringList rows(const QString &table) const
    {
        QStringList result;
        // ORDER BY rowid gives the order of insertion, so a newly added row comes last.
        const auto rs = db->openRecordSet(QStringLiteral("SELECT [Site],[URL],[Description] FROM %1 ORDER BY rowid")
                                              .arg(table),
                                          RecordSetType::Snapshot);
        for (const auto &row : rs->getRows())
            result << row[0].displayText() + u'|' + row[1].displayText() + u'|' + row[2].displayText();
        return result;
    }

    // Opens the window from the menu and runs `action` on it; whatever the
    // action leaves open is closed. False when the window never came.
    bool withLinks(const std::function<void(LinksWindow *)> &action)
    {
        // ran tells the caller whether the driver was reached at all.
        bool ran = false;
        // The driver is registered before the menu is triggered, since the window is modal.
        test::onNextModal(QStringLiteral("frmLinks"), [&](QWidget *w) {
            ran = true;
            // The QPointer turns null if the window is deleted while the action runs.
            QPointer<LinksWindow> links = qobject_cast<LinksWindow *>(w);
            if (links)
                action(links);
            // A window that the action left visible is rejected, so the modal run ends.
            if (links && links->isVisible())
                links->done(QDialog::Rejected);
        });
        window->findChild<QAction *>(QStringLiteral("mnuLinks"))->trigger();
        return ran;
    }
};

// The QTableView of the EditableDataGrid with this objectName, or null when no such grid exists.
QTableView *viewOf(LinksWindow *links, const QString &grid)
{
    auto *g = links->findChild<EditableDataGrid *>(grid);
    return g ? g->view() : nullptr;
}

// Every model row, including the empty new line at the end. That line is why the lists below end
// with "".
QStringList columnOf(QTableView *view, int column)
{
    QStringList values;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        values << view->model()->index(r, column).data().toString();
    return values;
}

// Opens the cell's editor and replaces its text; returns the editor.
QLineEdit *retype(QTableView *view, int row, int column, const QString &text)
{
    const QModelIndex index = view->model()->index(row, column);
    // The index is made current first, so the editor opens on this cell.
    view->setCurrentIndex(index);
    view->edit(index);
    // The open editor is the cell's index widget. Anything other than a QLineEdit gives null,
    // which the callers check.
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    if (editor)
        editor->setText(text);
    return editor;
}

// Keys go where a user's typing goes: into the cell editor when one is
// open, else to the grid (whose first key opens one).
void typeKey(QTableView *view, int key, QChar text = {})
{
    QWidget *editor = view->indexWidget(view->currentIndex());
    QWidget *target = editor ? editor : view;
    // A null text sends the key code. Otherwise the character itself is sent as Latin-1, with key
    // unused.
    if (text.isNull())
        QTest::keyClick(target, Qt::Key(key));
    else
        QTest::keyClick(target, text.toLatin1());
}

void typeText(QTableView *view, const QString &text)
{
    // Typed one character at a time through typeKey, so the first key reaches the grid and opens
    // the editor, and the rest go into that editor.
    for (QChar c : text)
        typeKey(view, 0, c);
}

void doubleClickCell(QTableView *view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    // A single click makes the cell current before the double-click on the same point.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class LinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every case.
    void cleanup()
    {
        test::closeAllModals();
        // A driver whose window never came must not act in the next case.
        qDeleteAll(qApp->findChildren<QTimer *>(Qt::FindDirectChildrenOnly));
    }

    // Modal, with its two headed grids on the main window's link lists, the
    // empty line for a new row, the layout rule and "&Exit".
    void layoutAndExit()
    {
        Fixture f;
        f.loadMainWindow();
        bool modal = false, exited = false;
        QString title, caption1, caption2, exitText;
        QStringList headings, sites, shipping;
        bool sameSets = false;
        QRect grid1, grid2;
        int area1Width = 0, areaHeight = 0;
        // Everything is read inside the driver while the modal window is open, and checked only
        // after it has closed.
        QVERIFY(f.withLinks([&](LinksWindow *w) {
            modal = w->isModal();
            title = w->windowTitle();
            caption1 = w->DBGrid1->caption();
            caption2 = w->DBGrid2->caption();
            // Data1 and Data2 must use the same recordsets as the main window's data sources 8 and
            // 9, so the window edits the main window's lists and not copies.
            sameSets = w->Data1->recordset() == f.window->dataSource(8)->recordset()
                       && w->Data2->recordset() == f.window->dataSource(9)->recordset();
            // Checks the grid model's consistency while the window is open and reports through
            // QtTest.
            QAbstractItemModelTester tester(w->DBGrid1->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            QTableView *view = viewOf(w, QStringLiteral("DBGrid1"));
            for (int c = 0; c < view->model()->columnCount(); ++c)
                headings << view->model()->headerData(c, Qt::Horizontal).toString();
            sites = columnOf(view, 0);
            shipping = columnOf(viewOf(w, QStringLiteral("DBGrid2")), 0);
            QVERIFY(view->horizontalHeader()->isVisible());
            // Column 1, the URL of the first row, must be editable.
            QVERIFY(view->model()->flags(view->model()->index(0, 1)) & Qt::ItemIsEditable);

            // A known size, so the layout rule can be checked in twips.
            w->resize(800, 600);
            QApplication::processEvents();
            QWidget *area = w->DBGrid1->parentWidget();
            area1Width = pixelsToTwips(area->width(), w);
            areaHeight = pixelsToTwips(area->height(), w);
            grid1 = w->DBGrid1->geometry();
            grid2 = w->DBGrid2->geometry();

            QAction *exit = w->findChild<QAction *>(QStringLiteral("mnuExit"));
            QVERIFY(exit && w->findChild<QMenuBar *>()->actions().contains(exit));
            exitText = exit->text();
            exit->trigger();
            exited = !w->isVisible();
        }));
        QVERIFY(modal);
        QCOMPARE(title, QStringLiteral("Useful Links"));
        QCOMPARE(caption1, QStringLiteral("Online Auction Sites (Double Click to Go!)"));
        QCOMPARE(caption2, QStringLiteral("Shipping Links (Double Click to Go!)"));
        QVERIFY(sameSets);
        QCOMPARE(headings, QStringList({"Site", "URL", "Description"}));
        QCOMPARE(sites, QStringList({"Auction House", "Gavel Mart", ""}));
        QCOMPARE(shipping, QStringList({"Post", "Freight", ""}));
        QCOMPARE(exitText, QStringLiteral("&Exit"));
        QVERIFY(exited);

        const auto px = [&](int twips) { return twipsToPixels(twips, f.window.get()); };
        // For example, with an area of 12000 by 6000 twips, grid 1 sits 100 twips in, at the top,
        // 11700 wide and 3000 high. Grid 2 starts at 3100 and is 2900 high.
        QCOMPARE(grid1, QRect(px(100), 0, px(area1Width - 300), px(areaHeight / 2)));
        QCOMPARE(grid2, QRect(px(100), px(areaHeight / 2 + 100), px(area1Width - 300), px(areaHeight / 2 - 100)));
        // No message box came up during any of this.
        QVERIFY(f.platform->messages.isEmpty());
    }

    // A changed cell and a row typed into the empty last line are stored,
    // whether the edit ends with Enter or is still open when the window is
    // left by "&Exit" or its close box; the next opening lists them.
    void editsStored_data()
    {
        // Columns: the grid, the cell, the text typed, how the edit ends, the table, and the
        // stored rows expected.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cell, Enter")
            << "DBGrid1" << 0 << 1 << "http://changed.example/" << "enter" << "auctionLinks"
            << QStringList{"Auction House|http://changed.example/|Auction House desk", "Gavel Mart|http://gavel.example/|Gavel Mart desk"};
        // Row 2 is the empty new line, and only Site is typed into it. The text carries ' and " so
        // that quoting reaches the database unharmed.
        QTest::newRow("new line, Enter")
            << "DBGrid1" << 2 << 0 << "Bid O'Rama \"new\"" << "enter" << "auctionLinks"
            << QStringList{"Auction House|http://auction.example/|Auction House desk", "Gavel Mart|http://gavel.example/|Gavel Mart desk",
                           "Bid O'Rama \"new\"||"};
        // "&Exit" is triggered while the editor on Freight's Description is still open.
        QTest::newRow("cell open, Exit")
            << "DBGrid2" << 1 << 2 << "Pallets" << "exit" << "shippingLinks"
            << QStringList{"Post|http://post.example/|Post desk", "Freight|http://freight.example/track|Pallets"};
        // The new line's URL is still being edited when the window is closed by its close box.
        QTest::newRow("new line open, close box")
            << "DBGrid2" << 2 << 1 << "http://ship.example/" << "close" << "shippingLinks"
            << QStringList{"Post|http://post.example/|Post desk", "Freight|http://freight.example/track|Freight desk",
                           "|http://ship.example/|"};
    }

    void editsStored()
    {
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, finish);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        Fixture f;
        f.loadMainWindow();
        bool closed = false;
        QVERIFY(f.withLinks([&](LinksWindow *w) {
            QAbstractItemModelTester tester(viewOf(w, grid)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Opens the editor and replaces its text without committing it.
            QLineEdit *editor = retype(viewOf(w, grid), row, column, text);
            QVERIFY(editor);
            // With "enter" the edit is committed first, and then the window is left by "&Exit".
            if (finish == u"enter") {
                QTest::keyClick(editor, Qt::Key_Return);
                w->findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
            } else if (finish == u"exit") {
                w->findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
            } else {
                w->close();
            }
            closed = !w->isVisible();
        }));
        QVERIFY(closed);
        QCOMPARE(f.rows(table), expected);
        QVERIFY(f.platform->messages.isEmpty());

        QStringList listed;
        QVERIFY(f.withLinks([&](LinksWindow *w) { listed = columnOf(viewOf(w, grid), column); }));
        // One row more than stored, for the new line, and the row edited lists the typed text.
        QCOMPARE(listed.size(), expected.size() + 1);
        QCOMPARE(listed.value(row), text);
    }

    // A row typed from the keyboard into the empty last line, cell by cell
    // with Tab and ended with Enter, is one row, as typed with the mouse.
    void keyboardNewRow_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("table");
        QTest::newRow("auction sites") << "DBGrid1" << "auctionLinks";
        QTest::newRow("shipping links") << "DBGrid2" << "shippingLinks";
    }

    void keyboardNewRow()
    {
        QFETCH(QString, grid);
        QFETCH(QString, table);
        Fixture f;
        // The stored rows are read before the window is loaded, as the baseline for the one added.
        const QStringList before = f.rows(table);
        f.loadMainWindow();
        QStringList sites;
        int current = -1;
        QVERIFY(f.withLinks([&](LinksWindow *w) {
            QTableView *view = viewOf(w, grid);
            QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            // The last model row is the empty new line.
            const int newLine = view->model()->rowCount() - 1;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(newLine, 0)).center());
            // The first character opens the editor. Tab moves to the next column of the same row.
            typeText(view, QStringLiteral("Bid Barn"));
            typeKey(view, Qt::Key_Tab);
            typeText(view, QStringLiteral("http://barn.example/"));
            typeKey(view, Qt::Key_Tab);
            typeText(view, QStringLiteral("Barns"));
            typeKey(view, Qt::Key_Return);
            // Waits until Enter has closed the editor before reading the grid.
            QTRY_VERIFY(!view->indexWidget(view->currentIndex()));
            sites = columnOf(view, 0);
            current = view->currentIndex().row();
        }));
        QCOMPARE(f.rows(table), before + QStringList{QStringLiteral("Bid Barn|http://barn.example/|Barns")});
        // Two stored rows, plus the new one and a fresh empty line, make four.
        QCOMPARE(sites.size(), before.size() + 2);
        QCOMPARE(sites.value(before.size()), QStringLiteral("Bid Barn"));
        QCOMPARE(sites.last(), QString());
        // The current row stays on the new row, index 2.
        QCOMPARE(current, before.size());
        QVERIFY(f.platform->messages.isEmpty());
    }

    // A refused save is reported, changes nothing and leaves the window
    // open; the open edit that "&Exit" could not save stays in its editor.
    void refusedSave_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("open edit, Exit") << "exit";
    }

    void refusedSave()
    {
        QFETCH(QString, finish);
        Fixture f;
        // The trigger aborts every UPDATE of auctionLinks. The error that is reported must carry
        // its message.
        f.db->executeScript(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON auctionLinks "
                                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));
        const QStringList before = f.rows(QStringLiteral("auctionLinks"));
        f.loadMainWindow();
        bool open = false;
        QString kept;
        QVERIFY(f.withLinks([&](LinksWindow *w) {
            // The QPointer turns null if the editor is deleted once the edit ends.
            QPointer<QLineEdit> editor =
                retype(viewOf(w, QStringLiteral("DBGrid1")), 0, 1, QStringLiteral("http://x.example/"));
            QVERIFY(editor);
            if (finish == u"enter")
                QTest::keyClick(editor, Qt::Key_Return);
            else
                w->findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
            // Waits for the one error message before looking at the window.
            QTRY_COMPARE(f.platform->messages.size(), 1);
            open = w->isVisible();
            // After "&Exit", the editor still holds the typed text.
            if (finish == u"exit" && editor)
                kept = editor->text();
        }));
        QVERIFY(open);
        if (finish == u"exit")
            QCOMPARE(kept, QStringLiteral("http://x.example/"));
        QVERIFY2(f.platform->messages[0].text.startsWith(QStringLiteral("Gavelry 2.1 Error # ")),
                 qPrintable(f.platform->messages[0].text));
        QVERIFY(f.platform->messages[0].text.contains(u"refused by the test"));
        // The table is just as it was before the edit.
        QCOMPARE(f.rows(QStringLiteral("auctionLinks")), before);
    }

    // The row selected by its record selector goes with the Delete key; a
    // cell that is merely current does not take its row with it.
    void deleteSelectedRow()
    {
        Fixture f;
        f.loadMainWindow();
        QStringList listed, afterCellDelete;
        QVERIFY(f.withLinks([&](LinksWindow *w) {
            QTableView *view = viewOf(w, QStringLiteral("DBGrid2"));
            QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            // A cell of the Freight row is made current. Delete here removes nothing, as
            // afterCellDelete shows.
            view->setCurrentIndex(view->model()->index(1, 1));
            QTest::keyClick(view, Qt::Key_Delete);
            afterCellDelete = columnOf(view, 0);
            // A click in the vertical header, 3 pixels below the top of row 0, selects the whole
            // Post row, and Delete then removes it.
            QTest::mouseClick(view->verticalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(view->verticalHeader()->width() / 2, view->rowViewportPosition(0) + 3));
            QTest::keyClick(view, Qt::Key_Delete);
            listed = columnOf(view, 0);
        }));
        QCOMPARE(afterCellDelete, QStringList({"Post", "Freight", ""}));
        QCOMPARE(listed, QStringList({"Freight", ""}));
        // Only Freight stays stored, and the auction links are untouched.
        QCOMPARE(f.rows(QStringLiteral("shippingLinks")), QStringList{"Freight|http://freight.example/track|Freight desk"});
        QCOMPARE(f.rows(QStringLiteral("auctionLinks")).size(), 2);
    }

    // A double-click opens the URL of the row clicked, in the grid clicked,
    // and starts no cell editor.
    void doubleClickOpensUrl_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("url");
        QTest::newRow("auction site") << "DBGrid1" << 1 << "http://gavel.example/";
        QTest::newRow("shipping link") << "DBGrid2" << 1 << "http://freight.example/track";
    }

    void doubleClickOpensUrl()
    {
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(QString, url);
        Fixture f;
        f.loadMainWindow();
        bool editing = true;
        QVERIFY(f.withLinks([&](LinksWindow *w) {
            // DBGrid1 is put on row 0 first. In the shipping case this shows that the URL comes
            // from the clicked grid and row, not from the other grid's current row.
            viewOf(w, QStringLiteral("DBGrid1"))->setCurrentIndex(viewOf(w, QStringLiteral("DBGrid1"))->model()->index(0, 0));
            QTableView *view = viewOf(w, grid);
            // Column 2 is the Description, so the URL is taken from the row and not from the
            // clicked cell.
            doubleClickCell(view, row, 2);
            // Two double-clicks, so the same URL is opened twice.
            doubleClickCell(view, row, 2);
            // Waits past the double-click interval, so an editor started late would be found.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            editing = !view->viewport()->findChildren<QLineEdit *>().isEmpty();
        }));
        QVERIFY(!editing);
        QCOMPARE(f.platform->opened, QStringList({url, url}));
        QVERIFY(f.platform->messages.isEmpty());
        // The clicks add no row to the shipping links.
        QCOMPARE(f.rows(QStringLiteral("shippingLinks")).size(), 2);
    }

    // A row without an address (and the empty new line) says so plainly
    // and opens nothing; the window stays open.
    void linkWithoutUrl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("null URL") << "null";
        QTest::newRow("empty URL") << "empty";
        QTest::newRow("blank URL") << "blank";
        QTest::newRow("new line") << "new line";
    }

    void linkWithoutUrl()
    {
        QFETCH(QString, kind);
        Fixture f;
        // A null, "" or "   " URL makes row 2 of the auction list. For "new line" nothing is
        // added, and row 2 is the empty new line.
        if (kind == u"null")
            f.addLink(QStringLiteral("auctionLinks"), QStringLiteral("No address"), Value::null());
        else if (kind == u"empty")
            f.addLink(QStringLiteral("auctionLinks"), QStringLiteral("No address"), Value(QStringLiteral("")));
        else if (kind == u"blank")
            f.addLink(QStringLiteral("auctionLinks"), QStringLiteral("No address"), Value(QStringLiteral("   ")));
        f.loadMainWindow();
        bool open = false;
        QVERIFY(f.withLinks([&](LinksWindow *w) {
            // A double-click on row 2's Site brings the warning instead of opening anything.
            doubleClickCell(viewOf(w, QStringLiteral("DBGrid1")), 2, 0);
            open = w->isVisible();
        }));
        QVERIFY(open);
        QCOMPARE(f.platform->messageTexts(), QStringList{NoUrl});
        // The warning uses the exclamation icon.
        QCOMPARE(f.platform->messages[0].icon, MsgIcon::Exclamation);
        QVERIFY(f.platform->opened.isEmpty());
    }

    // The toolbar's "Links" opens the same window as the menu.
    void toolbarOpensLinks()
    {
        Fixture f;
        f.loadMainWindow();
        bool shown = false;
        // The driver is registered before the toolbar click, in the same way as withLinks does for
        // the menu.
        test::onNextModal(QStringLiteral("frmLinks"), [&](QWidget *w) {
            shown = qobject_cast<LinksWindow *>(w) != nullptr;
            w->close();
        });
        // The toolbar is driven by its button name, "Links".
        f.window->commands()->toolbarButtonClicked(QStringLiteral("Links"));
        QVERIFY(shown);
    }
};

QTEST_MAIN(LinksTest)
#include "tst_links.moc"
