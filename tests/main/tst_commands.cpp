// The main window's menu bar and toolbar, the new-auction chooser
// frmNewAuctionOption and the preferences dialog frmPreferences, driven on
// the running program: items and buttons found by objectName, modal windows
// answered by the modal driver, message boxes, the shell and the help
// viewer recorded by the scripted platform.

#include "support/CommandsFixture.h"
#include "support/TestData.h"

#include "auctions/BuyingView.h"
#include "auctions/NewAuctionOption.h"
#include "core/settings/UserPreferences.h"
#include "core/ui/PreferencesDialog.h"
#include "main/Commands.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace gavelry;
using test::RunningApp;
using test::closeIn;
using test::ScriptedPlatform;

namespace {

// "caption [objectName] flags" per item, "-" for a separator, a submenu as
// "caption > (items)".
QStringList describe(const QMenu *menu)
{
    // Recurses into submenus; flags are appended after the caption or the bracketed name: "
    // disabled" when the action is disabled, then " checked" or " unchecked" only for checkable
    // actions, for example "&Copy [mnuEditCopy] disabled".
    QStringList items;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            items.append(QStringLiteral("-"));
            continue;
        }
        QString d = a->text();
        // A submenu entry shows its children rather than its own objectName, for example "&New >
        // (&Seller [mnuNewSeller], &Buyer [mnuNewBuyer])".
        if (QMenu *sub = a->menu())
            d += QStringLiteral(" > (") + describe(sub).join(QStringLiteral(", ")) + u')';
        else
            d += QStringLiteral(" [") + a->objectName() + u']';
        if (!a->isEnabled())
            d += QStringLiteral(" disabled");
        if (a->isCheckable())
            d += a->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
        items.append(d);
    }
    return items;
}

// Names are sorted so that a before/after comparison does not depend on the order the windows were
// created in; a window without an objectName adds an empty string.
QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            names.append(w->objectName());
    }
    names.sort();
    return names;
}

void click(QWidget *window, const char *button)
{
    // A failed QVERIFY2 here returns from this helper only; the calling test keeps running, but it
    // is already marked failed.
    auto *b = test::child<QPushButton>(window, QString::fromLatin1(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The sixteen boxes and their userinfo columns.
const QList<QPair<QString, QString>> &preferenceBoxes()
{
    // Built once and shared by all the preference tests; each pair gives the box's objectName and
    // its userinfo column, with txtFields(0) to txtFields(7) in index order.
    static const QList<QPair<QString, QString>> boxes = {
        {QStringLiteral("txtFields(0)"), QStringLiteral("First Name")},
        {QStringLiteral("txtFields(1)"), QStringLiteral("Last Name")},
        {QStringLiteral("txtFields(2)"), QStringLiteral("Email")},
        {QStringLiteral("txtFields(3)"), QStringLiteral("Address")},
        {QStringLiteral("txtFields(4)"), QStringLiteral("Address2")},
        {QStringLiteral("txtFields(5)"), QStringLiteral("City")},
        {QStringLiteral("txtFields(6)"), QStringLiteral("State")},
        {QStringLiteral("txtFields(7)"), QStringLiteral("Zip")},
        {QStringLiteral("smtpTB"), QStringLiteral("SMTPHost")},
        {QStringLiteral("ebayIDTB"), QStringLiteral("EbayID")},
        {QStringLiteral("ebayPasswordTB"), QStringLiteral("EbayPassword")},
        {QStringLiteral("imageHostTB"), QStringLiteral("ImageHost")},
        {QStringLiteral("imageHostUsernameTB"), QStringLiteral("ImageHostUsername")},
        {QStringLiteral("imageHostPasswordTB"), QStringLiteral("ImageHostPassword")},
        {QStringLiteral("imageHostDirTB"), QStringLiteral("ImageHostDirectory")},
        {QStringLiteral("imageHostURLTB"), QStringLiteral("ImageHostURL")},
    };
    return boxes;
}

QLineEdit *prefBox(const QString &name)
{
    // Looks only in the preferences window currently open; null when none is open or when no box
    // has that name.
    PreferencesDialog *dialog = PreferencesDialog::openInstance();
    return dialog ? dialog->findChild<QLineEdit *>(name) : nullptr;
}

// The userinfo column as stored, with its SQLite storage class.
struct Stored
{
    // The SQLite typeof() result, such as "text" or "null", which tells an empty text apart from a
    // null.
    QString type;
    Value value;
};

Stored stored(const RunningApp &app, const QString &column)
{
    // The column name is placed inside brackets, so names with blanks such as "First Name" work;
    // the field is read from the first row of the snapshot.
    const auto rs = app.db->openRecordSet(
        QStringLiteral("SELECT typeof([%1]) AS t, [%1] AS v FROM userinfo").arg(column), RecordSetType::Snapshot);
    return {rs->field(QStringLiteral("t")).toText(), rs->field(QStringLiteral("v"))};
}

void setUserinfo(const RunningApp &app, const QString &column, const Value &value)
{
    // The value is bound as a parameter and every row of userinfo is updated; the callers work
    // with its single row.
    app.db->execute(QStringLiteral("UPDATE userinfo SET [%1] = :v").arg(column), {{QStringLiteral("v"), value}});
}

PreferencesDialog *openPreferencesFromMenu(const RunningApp &app)
{
    // Returns whatever instance is open after the trigger, so callers can test for null when the
    // menu opened nothing.
    app.action(QStringLiteral("mnuEditPref"))->trigger();
    return PreferencesDialog::openInstance();
}

// Done, and the window is really gone (a modeless one deletes itself).
void closePreferences()
{
    // Command3 is the window's Done button; when nothing is open, the helper only waits.
    if (PreferencesDialog *dialog = PreferencesDialog::openInstance())
        click(dialog, "Command3");
    // Polls while processing events, because the window's removal may take event-loop turns after
    // the click.
    QTRY_VERIFY(!PreferencesDialog::openInstance());
}

// What the buying view showed when a command opened it.
struct BuyingSeen
{
    bool shown = false;
    // True only when the view's recordset is the very object behind the main window's data source
    // 2, not an equal copy.
    bool sharesData2 = false;
    EditMode mode = EditMode::None;
    QString id;
    // Whether the chooser window was still visible while the buying view was up.
    bool chooserBehind = false;
};

void queueBuyingView(RunningApp &app, BuyingSeen &seen)
{
    // seen and app are captured by reference, so both must outlive the trigger that opens the
    // view.
    test::onNextModal(QStringLiteral("frmbuying"), [&app, &seen](QWidget *w) {
        auto *view = qobject_cast<BuyingView *>(w);
        seen.shown = view != nullptr;
        if (!view)
            return;
        const auto rs = view->datPrimaryRS()->recordset();
        // A null recordset counts as not shared and leaves mode at None.
        seen.sharesData2 = rs && rs == app.window->dataSource(2)->recordset();
        seen.mode = rs ? rs->editMode() : EditMode::None;
        seen.id = view->idTB->text();
        // Scans every top-level window, because the chooser is not a child of the buying view.
        for (QWidget *top : QApplication::topLevelWidgets())
            seen.chooserBehind |= top->objectName() == u"frmNewAuctionOption" && top->isVisible();
        // Closing the view ends its modal loop and lets the triggering command return.
        w->close();
    });
}

struct ChooserSeen
{
    bool shown = false;
    bool modal = false;
    QString title;
    bool buyerChecked = false;
    // Starts true, so a chooser that never showed up fails the checks that expect the seller
    // option to be unchecked.
    bool sellerChecked = true;
    QString buyerText, sellerText, goText, cancelText;
};

void queueChooser(ChooserSeen &seen, const char *button)
{
    // button is captured by value as a pointer, so it must be a string literal that outlives the
    // callback.
    test::onNextModal(QStringLiteral("frmNewAuctionOption"), [&seen, button](QWidget *w) {
        seen.shown = true;
        // Requires the window both to be flagged modal and to be the application's active modal
        // widget.
        seen.modal = w->isModal() && QApplication::activeModalWidget() == w;
        seen.title = w->windowTitle();
        auto *buyer = test::child<QRadioButton>(w, QStringLiteral("optBuyerAuction"));
        auto *seller = test::child<QRadioButton>(w, QStringLiteral("optSellerAuction"));
        seen.buyerChecked = buyer && buyer->isChecked();
        // A missing seller option counts as checked, for the same reason as the field's default.
        seen.sellerChecked = !seller || seller->isChecked();
        seen.buyerText = buyer ? buyer->text() : QString();
        seen.sellerText = seller ? seller->text() : QString();
        auto *go = test::child<QPushButton>(w, QStringLiteral("Command1"));
        auto *cancel = test::child<QPushButton>(w, QStringLiteral("Command2"));
        seen.goText = go ? go->text() : QString();
        seen.cancelText = cancel ? cancel->text() : QString();
        // Command1 is Go and Command2 is Cancel, as the texts checked in
        // chooserCancelStartsNothing show; either click ends the chooser's modal loop.
        click(w, button);
    });
}

} // namespace

class CommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Menu bar and toolbar.
    void menuItems_data();
    void menuItems();
    void editItemsDoNothing();
    void statusBarToggle_data();
    void statusBarToggle();
    void toolbarButtons();
    void unknownToolbarKeyDoesNothing_data();
    void unknownToolbarKeyDoesNothing();

    // New auctions and the detail form.
    void newBuyerAuction_data();
    void newBuyerAuction();
    void chooserCancelStartsNothing();
    void detailFormBuyingOpensCurrentRow();
    void refreshRequeriesLists();
    void exitClosesMainWindow();

    // Help menu.
    void documentsOpenThroughShell_data();
    void documentsOpenThroughShell();
    void beginnersGuide_data();
    void beginnersGuide();

    // Preferences.
    void preferencesLoadFillsBoxes();
    void preferencesWithoutRowReportsOnce();
    void preferencesTextStoredExactly_data();
    void preferencesTextStoredExactly();
    void preferencesUpdateWithEmptyBoxes();
    void preferencesUpdate_data();
    void preferencesUpdate();
    void preferencesDoneDropsEdits();
    void preferencesPasswordsMasked();
    void preferencesMenuModelessToolbarReusesIt();
    void preferencesToolbarModal();
    void exportWritesTheChosenTables_data();
    void exportWritesTheChosenTables();
    void exportCancelledLeavesNoFile();
    void exportAsksBeforeReplacing_data();
    void exportAsksBeforeReplacing();
    void exportWindowHeldWhileWriting_data();
    void exportWindowHeldWhileWriting();
};

// --- Menu bar and toolbar -----------------------------------------------

void CommandsTest::menuItems_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("items");

    // The New submenu is described inline, with its two items in parentheses.
    QTest::newRow("File") << 0 << "&File"
                          << QStringList{"&New > (&Seller [mnuNewSeller], &Buyer [mnuNewBuyer])",
                                         "&Export... [mnuFileExport]", "&Import... [mnuFileImport]",
                                         "Export &Calendar... [mnuFileExportCalendar]",
                                         "&Restore Backup... [mnuFileRestore]", "-",
                                         "E&xit [mnuFileExit]"};
    QTest::newRow("Edit") << 1 << "&Edit"
                          << QStringList{"&Copy [mnuEditCopy] disabled", "C&ut [mnuEditCut] disabled",
                                         "&Paste [mnuCopyPast] disabled", "-", "P&references [mnuEditPref]"};
    QTest::newRow("View") << 2 << "&View"
                          << QStringList{"&Useful Links Page [mnuLinks]",
                                         "&Detail Form > (&Buying [mnuBuyingForm], &Selling [mnuViewDataselling])",
                                         "&Alarm Health [mnuViewAlarmHealth]", "-", "&Refresh [mnuViewRefresh]",
                                         "Status &Bar [mnuViewStatusBar] checked"};
    QTest::newRow("Tools") << 3 << "&Tools"
                           << QStringList{"&Calculator [mnuViewCalculator]", "C&ontacts [mnuViewContacts]",
                                          "&Theme Editor [mnuThemeEditor]", "&Fee Rules... [mnuToolsFeeRules]",
                                          "C&arriers... [mnuToolsCarriers]"};
    QTest::newRow("Reports") << 4 << "&Reports"
                             << QStringList{"Items &Bought [mnuReportItemsBought]",
                                            "Items &Sold [mnuReportItemsSold]", "Contacts List [mnuReportsBuyers]",
                                            "Profit and &Loss... [mnuReportsProfitLoss]",
                                            "&Tax Export... [mnuReportsTaxExport]",
                                            "&Invoices... [mnuReportsInvoices]"};
    QTest::newRow("Help") << 5 << "&Help"
                          << QStringList{"&Users Guide [mnuHelpContents]",
                                         "&Beginners Guide: Buyer/Seller Tips [mnuBeginnersGuide]", "-",
                                         "View Release Notes [mnuViewRelease]", "View &Readme File [mnuViewReadme]",
                                         "-", "&About Gavelry... [mnuHelpAbout]"};
}

// Every menu in its place, every item with its caption, access key, control
// name and state, in order.
void CommandsTest::menuItems()
{
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QStringList, items);

    RunningApp app;
    QVERIFY(app.window);
    const QList<QAction *> menus = app.window->menuBar()->actions();
    // The menu bar must hold exactly the six menus of the data rows, whichever row runs.
    QCOMPARE(menus.size(), 6);
    QCOMPARE(menus.at(position)->text(), caption);
    QVERIFY(menus.at(position)->menu());
    QCOMPARE(describe(menus.at(position)->menu()), items);
}

// The three Edit items are disabled and, even when forced on, do nothing.
void CommandsTest::editItemsDoNothing()
{
    RunningApp app;
    QVERIFY(app.window);
    // Snapshot of the visible windows, taken so the end of the test can prove that nothing opened
    // or closed.
    const QStringList before = visibleWindows();
    for (const char *name : {"mnuEditCopy", "mnuEditCut", "mnuCopyPast"}) {
        QAction *item = app.action(QString::fromLatin1(name));
        QVERIFY2(item, name);
        QVERIFY2(!item->isEnabled(), name);
        // Forced on so that trigger() really reaches the item's handler; a disabled action would
        // not run it.
        item->setEnabled(true);
        item->trigger();
        // Lets any queued work from the trigger run before checking that nothing happened.
        QCoreApplication::processEvents();
        QCOMPARE(app.unexpected.seen, QStringList());
    }
    QCOMPARE(visibleWindows(), before);
    QCOMPARE(app.platform->messageTexts(), QStringList());
    QCOMPARE(app.platform->opened, QStringList());
    QCOMPARE(app.platform->helpShown, QStringList());
}

void CommandsTest::statusBarToggle_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("shown");
    // Each trigger flips the state starting from shown, so an odd count leaves the bar hidden and
    // an even count shows it again.
    QTest::newRow("once") << 1 << false;
    QTest::newRow("twice") << 2 << true;
    QTest::newRow("three times") << 3 << false;
}

// The status bar and the item's check mark always change together.
void CommandsTest::statusBarToggle()
{
    QFETCH(int, times);
    QFETCH(bool, shown);

    RunningApp app;
    QVERIFY(app.window);
    auto *bar = app.window->findChild<QStatusBar *>(QStringLiteral("sbStatusBar"));
    QVERIFY(bar);
    // The bar is visible before any trigger, which is what the parity in the data rows relies on.
    QVERIFY(bar->isVisible());
    QAction *item = app.action(QStringLiteral("mnuViewStatusBar"));
    for (int i = 0; i < times; ++i)
        item->trigger();
    QCOMPARE(bar->isVisible(), shown);
    QCOMPARE(item->isChecked(), shown);
}

void CommandsTest::toolbarButtons()
{
    RunningApp app;
    QVERIFY(app.window);
    auto *toolbar = app.window->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    QVERIFY(toolbar);
    QCOMPARE(app.window->toolBarArea(toolbar), Qt::TopToolBarArea);

    // Expected objectName and tooltip of each toolbar action, in the order the toolbar holds them.
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("New"), QStringLiteral("New Auction Entry")},
        {QStringLiteral("Reports"), QStringLiteral("Create Reports")},
        {QStringLiteral("Properties"), QStringLiteral("Set User Properties")},
        {QStringLiteral("Links"), QStringLiteral("Go to Useful Links")},
        {QStringLiteral("Contacts"), QStringLiteral("Go To Contacts")},
    };
    const QList<QAction *> buttons = toolbar->actions();
    QCOMPARE(buttons.size(), expected.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->objectName(), expected[i].first);
        QCOMPARE(buttons[i]->toolTip(), expected[i].second);
        // The action's widget must be a tool button that shows only its icon, and that icon must
        // not be null.
        auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(buttons[i]));
        QVERIFY(button);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!button->icon().isNull());
    }
}

void CommandsTest::unknownToolbarKeyDoesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << QString();
    // Keys are matched exactly: a different case or a trailing blank is not a known button.
    QTest::newRow("other case") << QStringLiteral("new");
    QTest::newRow("trailing blank") << QStringLiteral("Properties ");
    QTest::newRow("no such button") << QStringLiteral("Snipe");
}

void CommandsTest::unknownToolbarKeyDoesNothing()
{
    QFETCH(QString, key);
    RunningApp app;
    QVERIFY(app.window);
    const QStringList before = visibleWindows();
    // Calls the handler directly with the raw key, which no real toolbar button can send.
    app.window->commands()->toolbarButtonClicked(key);
    QCoreApplication::processEvents();
    QCOMPARE(app.unexpected.seen, QStringList());
    QCOMPARE(visibleWindows(), before);
    QVERIFY(!PreferencesDialog::openInstance());
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

// --- New auctions and the detail form -------------------------------------

void CommandsTest::newBuyerAuction_data()
{
    QTest::addColumn<bool>("throughChooser");
    QTest::newRow("File > New > Buyer") << false;
    QTest::newRow("toolbar New, Go untouched") << true;
}

// A new buyer auction: the buying view on a new row of Data2's own set; from
// the chooser, "Buyer Auction Entry" is preselected and the chooser waits
// behind the view until it closes.
void CommandsTest::newBuyerAuction()
{
    QFETCH(bool, throughChooser);

    RunningApp app;
    QVERIFY(app.window);
    // An existing row, so a new auction can be told apart from the current one; the requery makes
    // data source 2 see it.
    app.addBuying(QStringLiteral("existing"), closeIn(600), 15, false);
    app.window->dataSource(2)->requery();

    ChooserSeen chooser;
    BuyingSeen view;
    // Registered before the trigger, chooser first, since the chooser opens before the buying
    // view.
    if (throughChooser)
        queueChooser(chooser, "Command1");
    queueBuyingView(app, view);
    if (throughChooser)
        app.clickToolbar(QStringLiteral("New"));
    else
        app.action(QStringLiteral("mnuNewBuyer"))->trigger();

    QVERIFY(view.shown);
    QVERIFY(view.sharesData2);
    // A new row is being added, and its ID box starts empty.
    QCOMPARE(view.mode, EditMode::Adding);
    QCOMPARE(view.id, QString());
    if (throughChooser) {
        QVERIFY(chooser.shown);
        QVERIFY(chooser.buyerChecked);
        QVERIFY(!chooser.sellerChecked);
        // The chooser stays visible behind the view until the view closes; afterwards no
        // NewAuctionOption is left under the main window.
        QVERIFY(view.chooserBehind);
        QVERIFY(app.window->findChildren<NewAuctionOption *>().isEmpty());
    }
    // Nothing modal remains once both windows have closed.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

// The toolbar's New shows the chooser modally; Cancel starts nothing.
void CommandsTest::chooserCancelStartsNothing()
{
    RunningApp app;
    QVERIFY(app.window);
    app.addBuying(QStringLiteral("existing"), closeIn(600), 15, false);
    app.window->dataSource(2)->requery();

    ChooserSeen chooser;
    // Command2 is Cancel.
    queueChooser(chooser, "Command2");
    app.clickToolbar(QStringLiteral("New"));

    QVERIFY(chooser.shown);
    QVERIFY(chooser.modal);
    QCOMPARE(chooser.title, QStringLiteral("Question"));
    QCOMPARE(chooser.buyerText, QStringLiteral("Buyer Auction Entry"));
    QCOMPARE(chooser.sellerText, QStringLiteral("Seller Auction Entry"));
    // Buyer is preselected when the chooser opens, before any click.
    QVERIFY(chooser.buyerChecked);
    QVERIFY(!chooser.sellerChecked);
    QCOMPARE(chooser.goText, QStringLiteral("Go"));
    QCOMPARE(chooser.cancelText, QStringLiteral("Cancel"));

    QCOMPARE(app.unexpected.seen, QStringList());
    // Cancel starts no new row: data source 2 is not adding, and the buying table still has only
    // the one existing row.
    QCOMPARE(app.window->dataSource(2)->recordset()->editMode(), EditMode::None);
    QCOMPARE(app.count(QStringLiteral("buying")), 1);
    QVERIFY(app.window->findChildren<NewAuctionOption *>().isEmpty());
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

// Detail Form > Buying: the buying view on Data2's current row, not a new one.
void CommandsTest::detailFormBuyingOpensCurrentRow()
{
    RunningApp app;
    QVERIFY(app.window);
    app.addBuying(QStringLiteral("closes-first"), closeIn(600), 15, false);
    app.addBuying(QStringLiteral("closes-second"), closeIn(1200), 15, false);
    app.window->dataSource(2)->requery();
    // moveLast makes the row that closes later current, as the expected ID below shows.
    app.window->dataSource(2)->recordset()->moveLast();

    BuyingSeen view;
    queueBuyingView(app, view);
    app.action(QStringLiteral("mnuBuyingForm"))->trigger();

    QVERIFY(view.shown);
    QVERIFY(view.sharesData2);
    // Mode None means the view shows the existing row rather than starting a new one, which the
    // unchanged count of two rows confirms.
    QCOMPARE(view.mode, EditMode::None);
    QCOMPARE(view.id, QStringLiteral("closes-second"));
    QCOMPARE(app.count(QStringLiteral("buying")), 2);
}

// Refresh re-runs the four auction lists: rows added behind their back show.
void CommandsTest::refreshRequeriesLists()
{
    RunningApp app;
    QVERIFY(app.window);
    // Noon today for both rows, so each row falls within the lists once they are refreshed.
    const QDateTime noonToday(QDate::currentDate(), QTime(12, 0));
    app.addBuying(QStringLiteral("B-1"), noonToday, 15, false);
    // Inserted straight into the database after the window has loaded, so no list sees the row
    // until it is requeried.
    app.db->execute(QStringLiteral("INSERT INTO selling ([ID],[Close Date]) VALUES (:id,:close)"),
                    {{QStringLiteral("id"), Value(QStringLiteral("S-1"))},
                     {QStringLiteral("close"), Value(noonToday)}});
    for (int n : {1, 2, 3, 4})
        QCOMPARE(app.window->dataSource(n)->recordset()->recordCount(), 0);

    app.action(QStringLiteral("mnuViewRefresh"))->trigger();

    for (int n : {1, 2, 3, 4})
        QCOMPARE(app.window->dataSource(n)->recordset()->recordCount(), 1);
    // List 2 is the one that shows buying rows.
    QCOMPARE(app.window->dataSource(2)->recordset()->field(QStringLiteral("ID")).toText(), QStringLiteral("B-1"));
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

// Exit closes the main window, and the windows open beside it.
void CommandsTest::exitClosesMainWindow()
{
    RunningApp app;
    QVERIFY(app.window);
    // A modeless preferences window is opened first, to check that Exit closes it as well.
    QVERIFY(openPreferencesFromMenu(app));

    app.action(QStringLiteral("mnuFileExit"))->trigger();

    // The window closes through the event loop; the guarded pointer becomes null only once it is
    // deleted.
    QTRY_VERIFY(app.window.isNull());
    QVERIFY(!PreferencesDialog::openInstance());
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

// --- Help menu -------------------------------------------------------------

void CommandsTest::documentsOpenThroughShell_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("file");
    QTest::newRow("Users Guide") << "mnuHelpContents" << "usersmanual.htm";
    QTest::newRow("Release Notes") << "mnuViewRelease" << "release.txt";
    QTest::newRow("Readme") << "mnuViewReadme" << "readme.txt";
}

// The shell gets the document's full path in the application folder; that
// the file is missing there is not the program's business.
void CommandsTest::documentsOpenThroughShell()
{
    QFETCH(QString, item);
    QFETCH(QString, file);

    RunningApp app;
    QVERIFY(app.window);
    app.action(item)->trigger();
    // The shell receives the file's path inside the application folder; no document is expected to
    // exist there.
    QCOMPARE(app.platform->opened, QStringList{app.folder.file(file)});
    QVERIFY(QFileInfo(app.platform->opened.first()).isAbsolute());
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

void CommandsTest::beginnersGuide_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("shown") << QString();
    // With helpFailure set, the scripted viewer fails with this text, which the program must pass
    // on unchanged in an OK-only message.
    QTest::newRow("viewer fails") << QStringLiteral("The help file Biddery.hlp cannot be opened.");
}

void CommandsTest::beginnersGuide()
{
    QFETCH(QString, failure);

    RunningApp app;
    QVERIFY(app.window);
    app.platform->helpFailure = failure;
    app.action(QStringLiteral("mnuBeginnersGuide"))->trigger();

    if (failure.isEmpty()) {
        QCOMPARE(app.platform->helpShown, QStringList{app.folder.file(QStringLiteral("Biddery.hlp"))});
        QCOMPARE(app.platform->messageTexts(), QStringList());
    } else {
        QCOMPARE(app.platform->helpShown, QStringList());
        QCOMPARE(app.platform->messageTexts(), QStringList{failure});
        QCOMPARE(app.platform->messages.first().buttons, MsgButtons::Ok);
    }
    // The Beginners Guide goes through the help viewer and never through the shell.
    QCOMPARE(app.platform->opened, QStringList());
}

// --- Preferences -------------------------------------------------------------

// Every box from its own column; a null Zip leaves only that box empty.
void CommandsTest::preferencesLoadFillsBoxes()
{
    RunningApp app;
    QVERIFY(app.window);
    for (const auto &[box, column] : preferenceBoxes())
        setUserinfo(app, column, column == u"Zip" ? Value::null() : Value(QStringLiteral("v:") + column));

    PreferencesDialog *dialog = openPreferencesFromMenu(app);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Preferences"));
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    QVERIFY(tabs);
    // The program adds the alarms', the money and the invoices page after
    // the window's own.
    QCOMPARE(tabs->count(), 6);
    // The captions are compared with their trailing blanks exactly as set.
    QCOMPARE(tabs->tabText(0), QStringLiteral("User      "));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Host "));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Backups"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Alarms"));
    QCOMPARE(tabs->tabText(4), QStringLiteral("Money"));
    QCOMPARE(tabs->tabText(5), QStringLiteral("Invoices"));
    QCOMPARE(tabs->currentIndex(), 0);

    for (const auto &[box, column] : preferenceBoxes()) {
        QLineEdit *edit = prefBox(box);
        QVERIFY2(edit, qPrintable(box));
        const QString expected = column == u"Zip" ? QString() : QStringLiteral("v:") + column;
        QCOMPARE(edit->text(), expected);
        // Only the eight txtFields boxes are limited to 50 characters.
        if (box.startsWith(u"txtFields"))
            QCOMPARE(edit->maxLength(), 50);
    }
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

// Without the row the failure is reported once and the window still opens,
// every box empty.
void CommandsTest::preferencesWithoutRowReportsOnce()
{
    RunningApp app;
    QVERIFY(app.window);
    // With its only row deleted, the load has nothing to read.
    app.db->execute(QStringLiteral("DELETE FROM userinfo"));

    PreferencesDialog *dialog = openPreferencesFromMenu(app);
    QVERIFY(dialog && dialog->isVisible());
    // One message in all, not one per box.
    QCOMPARE(app.platform->messages.size(), 1);
    QVERIFY2(app.platform->messages.first().text.startsWith(u"Gavelry 2.1 Error # "),
             qPrintable(app.platform->messages.first().text));
    for (const auto &[box, column] : preferenceBoxes())
        QCOMPARE(prefBox(box)->text(), QString());
}

void CommandsTest::preferencesTextStoredExactly_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    // Quotes and statement-like text check that the value is stored literally, not joined into the
    // SQL.
    QTest::newRow("apostrophe") << "txtFields(1)" << "Last Name" << "O'Brien";
    QTest::newRow("double quotes") << "txtFields(3)" << "Address" << "12 \"Old\" Mill Rd";
    QTest::newRow("statement text") << "smtpTB" << "SMTPHost" << "x'); DELETE FROM userinfo; --";
}

// Typed, updated, stored and shown again exactly as typed.
void CommandsTest::preferencesTextStoredExactly()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, text);

    RunningApp app;
    QVERIFY(app.window);
    QVERIFY(openPreferencesFromMenu(app));
    QLineEdit *edit = prefBox(box);
    QVERIFY(edit);
    // Cleared first, since typing appends to whatever the box was loaded with.
    edit->clear();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
    // Command1 is Update.
    click(PreferencesDialog::openInstance(), "Command1");
    QCOMPARE(app.platform->messageTexts(), QStringList());

    // Update must rewrite the single row, not add another.
    QCOMPARE(app.count(QStringLiteral("userinfo")), 1);
    QCOMPARE(stored(app, column).value.toText(), text);
    // Closing and reopening proves the box is refilled from storage, not kept in memory.
    closePreferences();

    QVERIFY(openPreferencesFromMenu(app));
    QCOMPARE(prefBox(box)->text(), text);
}

// Empty boxes are stored as empty text, never null, and load back silently.
void CommandsTest::preferencesUpdateWithEmptyBoxes()
{
    RunningApp app;
    QVERIFY(app.window);
    // Every column is first set to "x", so clearing the boxes really changes each one.
    for (const auto &[box, column] : preferenceBoxes())
        setUserinfo(app, column, Value(QStringLiteral("x")));

    QVERIFY(openPreferencesFromMenu(app));
    for (const auto &[box, column] : preferenceBoxes())
        prefBox(box)->clear();
    click(PreferencesDialog::openInstance(), "Command1");
    QCOMPARE(app.platform->messageTexts(), QStringList());

    for (const auto &[box, column] : preferenceBoxes()) {
        const Stored s = stored(app, column);
        // typeof() must report text: an empty box is stored as empty text, never as null.
        QVERIFY2(s.type == u"text", qPrintable(column + QStringLiteral(" is ") + s.type));
        QCOMPARE(s.value.toText(), QString());
    }

    // The recorded messages are cleared so the reload below is checked on its own.
    app.platform->clear();
    loadPreferences();
    QCOMPARE(app.platform->messageTexts(), QStringList());
    const auto prefs = AppContext::instance().preferences;
    // City keeps a typed value whose kind must be Text even when it is empty; ImageHostURL is
    // compared as a plain string.
    QCOMPARE(prefs->City.kind(), Value::Kind::Text);
    QCOMPARE(prefs->City.toText(), QString());
    QCOMPARE(prefs->ImageHostURL, QString());
}

void CommandsTest::preferencesUpdate_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("fits");
    QTest::newRow("ordinary") << QStringLiteral("Springfield") << true;
    // 50 characters is the most the City column takes; 51 is refused by the column.
    QTest::newRow("50 characters") << QString(50, u'c') << true;
    QTest::newRow("51 characters") << QString(51, u'c') << false;
}

// Update writes the row and replaces the application's preferences at once,
// with no message and the window left open. A text the column refuses is
// reported; the preferences are then not reloaded and the input stays.
void CommandsTest::preferencesUpdate()
{
    QFETCH(QString, city);
    QFETCH(bool, fits);

    RunningApp app;
    QVERIFY(app.window);
    setUserinfo(app, QStringLiteral("City"), Value(QStringLiteral("Shelbyville")));
    loadPreferences();
    QVERIFY(openPreferencesFromMenu(app));
    QLineEdit *box = prefBox(QStringLiteral("txtFields(5)"));
    box->setMaxLength(32767); // past the box's own limit, to reach the column's
    box->clear();
    QTest::keyClicks(box, city);
    QCOMPARE(box->text(), city);
    // Keeps the current preferences object; a different pointer after Update proves they were
    // replaced, and the same one proves they were not reloaded.
    const auto before = AppContext::instance().preferences;

    click(PreferencesDialog::openInstance(), "Command1");

    PreferencesDialog *dialog = PreferencesDialog::openInstance();
    QVERIFY(dialog && dialog->isVisible());
    // The typed text stays in the box whether the update succeeded or failed.
    QCOMPARE(box->text(), city);
    if (fits) {
        QCOMPARE(app.platform->messageTexts(), QStringList());
        QCOMPARE(stored(app, QStringLiteral("City")).value.toText(), city);
        QVERIFY(AppContext::instance().preferences != before);
        QCOMPARE(AppContext::instance().preferences->City.toText(), city);
    } else {
        QCOMPARE(app.platform->messages.size(), 1);
        // The column's refusal is reported in the program's error form, and the stored value stays
        // as it was.
        QVERIFY2(app.platform->messages.first().text.startsWith(u"Gavelry 2.1 Error # "),
                 qPrintable(app.platform->messages.first().text));
        QCOMPARE(stored(app, QStringLiteral("City")).value.toText(), QStringLiteral("Shelbyville"));
        QVERIFY(AppContext::instance().preferences == before);
    }
}

// Done closes without saving; the next opening shows what is stored.
void CommandsTest::preferencesDoneDropsEdits()
{
    RunningApp app;
    QVERIFY(app.window);
    setUserinfo(app, QStringLiteral("City"), Value(QStringLiteral("Springfield")));
    setUserinfo(app, QStringLiteral("EbayID"), Value(QStringLiteral("trader42")));
    loadPreferences();
    const auto before = AppContext::instance().preferences;

    QVERIFY(openPreferencesFromMenu(app));
    // Typing appends to the loaded text, giving "Springfieldville" and "trader42_new", neither of
    // which may be stored.
    QTest::keyClicks(prefBox(QStringLiteral("txtFields(5)")), QStringLiteral("ville"));
    QTest::keyClicks(prefBox(QStringLiteral("ebayIDTB")), QStringLiteral("_new"));
    closePreferences();

    QCOMPARE(stored(app, QStringLiteral("City")).value.toText(), QStringLiteral("Springfield"));
    QCOMPARE(stored(app, QStringLiteral("EbayID")).value.toText(), QStringLiteral("trader42"));
    // Done leaves the application's preferences object untouched.
    QVERIFY(AppContext::instance().preferences == before);
    QVERIFY(openPreferencesFromMenu(app));
    QCOMPARE(prefBox(QStringLiteral("txtFields(5)"))->text(), QStringLiteral("Springfield"));
    QCOMPARE(prefBox(QStringLiteral("ebayIDTB"))->text(), QStringLiteral("trader42"));
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

// The two passwords show an asterisk per character, never their text.
void CommandsTest::preferencesPasswordsMasked()
{
    RunningApp app;
    QVERIFY(app.window);
    // The FTP password comes from storage, while the eBay one is typed, so both loading and typing
    // are checked for masking.
    setUserinfo(app, QStringLiteral("ImageHostPassword"), Value(QStringLiteral("ftp-pw")));
    QVERIFY(openPreferencesFromMenu(app));

    QLineEdit *ebay = prefBox(QStringLiteral("ebayPasswordTB"));
    QLineEdit *ftp = prefBox(QStringLiteral("imageHostPasswordTB"));
    QVERIFY(ebay && ftp);
    QTest::keyClicks(ebay, QStringLiteral("s3cret"));
    QCOMPARE(ebay->text(), QStringLiteral("s3cret"));
    // Six characters show as six asterisks; text() still returns the real value.
    QCOMPARE(ebay->displayText(), QStringLiteral("******"));
    QCOMPARE(ftp->text(), QStringLiteral("ftp-pw"));
    QCOMPARE(ftp->displayText(), QStringLiteral("******"));
    for (QLineEdit *box : {ebay, ftp})
        QCOMPARE(box->echoMode(), QLineEdit::Password);
}

// From the menu the window is modeless and the main window stays usable; the
// toolbar's Properties then brings that same window forward, edits and all,
// instead of opening a second one.
void CommandsTest::preferencesMenuModelessToolbarReusesIt()
{
    RunningApp app;
    QVERIFY(app.window);
    PreferencesDialog *dialog = openPreferencesFromMenu(app);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The window is modeless: no modal widget is active and the main window stays enabled.
    QVERIFY(!dialog->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(app.window->isEnabled());
    QTest::keyClicks(prefBox(QStringLiteral("txtFields(0)")), QStringLiteral("Ann"));

    // The main window keeps working meanwhile.
    app.action(QStringLiteral("mnuViewRelease"))->trigger();
    // The release notes opened through the shell while the preferences window was open.
    QCOMPARE(app.platform->opened.size(), 1);

    // Triggering the menu again returns the same instance instead of opening a new one.
    QCOMPARE(openPreferencesFromMenu(app), dialog);
    // The main window is made active first, so bringing the preferences window forward can be
    // observed.
    app.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window));
    app.clickToolbar(QStringLiteral("Properties"));
    QCoreApplication::processEvents();
    QCOMPARE(app.unexpected.seen, QStringList());

    QCOMPARE(PreferencesDialog::openInstance(), dialog);
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(dialog->isActiveWindow()); // brought forward
    QVERIFY(!QApplication::activeModalWidget());
    // Only one preferences window exists under the main window, and it still holds the unsaved
    // "Ann".
    QCOMPARE(app.window->findChildren<PreferencesDialog *>().size(), 1);
    QCOMPARE(prefBox(QStringLiteral("txtFields(0)"))->text(), QStringLiteral("Ann"));
}

// From the toolbar the window is modal: the click returns once it closes.
void CommandsTest::preferencesToolbarModal()
{
    RunningApp app;
    QVERIFY(app.window);
    setUserinfo(app, QStringLiteral("First Name"), Value(QStringLiteral("Ann")));

    // Captured inside the callback, because the window is gone once Done closes it.
    bool shown = false, modal = false, isTheInstance = false;
    QString first;
    test::onNextModal(QStringLiteral("frmPreferences"), [&](QWidget *w) {
        shown = true;
        modal = w->isModal() && QApplication::activeModalWidget() == w;
        // The modal window opened from the toolbar is also the instance that openInstance reports.
        isTheInstance = w == PreferencesDialog::openInstance();
        // Filled from the stored First Name, which was set before the toolbar click.
        first = prefBox(QStringLiteral("txtFields(0)")) ? prefBox(QStringLiteral("txtFields(0)"))->text() : QString();
        click(w, "Command3");
    });
    app.clickToolbar(QStringLiteral("Properties"));

    QVERIFY(shown);
    QVERIFY(modal);
    QVERIFY(isTheInstance);
    QCOMPARE(first, QStringLiteral("Ann"));
    // Once closed, no instance is reported as open.
    QVERIFY(!PreferencesDialog::openInstance());
    QVERIFY(!QApplication::activeModalWidget());
}

// --- File > Export... --------------------------------------------------------

void CommandsTest::exportWritesTheChosenTables_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("files");
    // Combo index 1 exports the selling list and index 4 all four tables; the expected names are
    // sorted as entryList sorts them.
    QTest::newRow("the selling list") << 1 << QStringList{"selling.csv"};
    QTest::newRow("all of them") << 4 << QStringList{"buying.csv", "contacts.csv", "selling.csv", "themes.csv"};
}

void CommandsTest::exportWritesTheChosenTables()
{
    QFETCH(int, choice);
    QFETCH(QStringList, files);
    RunningApp app;
    QVERIFY(app.window);
    // An item with a comma and double quotes exercises CSV quoting: the field is enclosed in
    // quotes and each inner quote is doubled, giving "Lamp, ""brass""".
    app.db->execute(QStringLiteral("INSERT INTO selling ([ID], [Item]) VALUES ('S-1', 'Lamp, \"brass\"')"));
    QTemporaryDir out;
    // Answers the program's folder chooser with the temporary folder.
    app.platform->setNextFolder(out.path());
    // Export writes the files, and Close then ends the window's modal loop so that trigger()
    // returns.
    test::onNextModal(QStringLiteral("frmExport"), [&](QWidget *w) {
        test::child<QComboBox>(w, QStringLiteral("cboWhat"))->setCurrentIndex(choice);
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdExport")), Qt::LeftButton);
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    app.action(QStringLiteral("mnuFileExport"))->trigger();

    QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), files);
    // Exactly one platform dialog was asked for, the folder chooser.
    QCOMPARE(app.platform->dialogs, QStringList{QStringLiteral("folder")});
    // The only message is the export summary.
    QCOMPARE(app.platform->messages.size(), 1);
    QVERIFY2(app.platform->messages[0].text.startsWith(QStringLiteral("Exported ")),
             qPrintable(app.platform->messages[0].text));
    QFile selling(out.filePath(QStringLiteral("selling.csv")));
    QVERIFY(selling.open(QIODevice::ReadOnly));
    QVERIFY(selling.readAll().contains("S-1,\"Lamp, \"\"brass\"\"\""));
}

void CommandsTest::exportAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("one file, No") << 1 << QStringList{"selling.csv", "notes.txt"} << false
                                  << QStringList{"selling.csv"};
    QTest::newRow("one file, Yes") << 1 << QStringList{"selling.csv"} << true << QStringList{"selling.csv"};
    QTest::newRow("two of four, No") << 4 << QStringList{"themes.csv", "buying.csv"} << false
                                     << QStringList{"buying.csv", "themes.csv"};
    QTest::newRow("two of four, Yes") << 4 << QStringList{"themes.csv", "buying.csv"} << true
                                      << QStringList{"buying.csv", "themes.csv"};
}

// Files already in the folder are named in a Yes/No question before
// anything is written; No leaves the folder exactly as it was.
void CommandsTest::exportAsksBeforeReplacing()
{
    QFETCH(int, choice);
    QFETCH(QStringList, existing);
    QFETCH(bool, yes);
    QFETCH(QStringList, named);
    RunningApp app;
    QVERIFY(app.window);
    QTemporaryDir out;
    for (const QString &name : existing) {
        QFile file(out.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    app.platform->setNextFolder(out.path());
    // Answers the Yes/No question the program asks about existing files.
    app.platform->setNextAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
    test::onNextModal(QStringLiteral("frmExport"), [&](QWidget *w) {
        test::child<QComboBox>(w, QStringLiteral("cboWhat"))->setCurrentIndex(choice);
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdExport")), Qt::LeftButton);
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    app.action(QStringLiteral("mnuFileExport"))->trigger();

    QVERIFY(!app.platform->messages.isEmpty());
    const auto question = app.platform->messages.first();
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    for (const QString &name : named)
        QVERIFY2(question.text.contains(QDir::toNativeSeparators(out.filePath(name))), qPrintable(question.text));
    QVERIFY2(!question.text.contains(u"notes.txt"), qPrintable(question.text));
    // Yes adds the "Exported" summary after the question; No leaves the question alone.
    QCOMPARE(app.platform->messages.size(), yes ? 2 : 1);
    // Hidden files are listed too, so a leftover temporary file would show up.
    QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (yes) {
        QVERIFY(app.platform->messages[1].text.startsWith(QStringLiteral("Exported ")));
        for (const QString &name : named)
            QVERIFY(test::fileBytes(out.filePath(name)).startsWith("\xEF\xBB\xBF"));
        // Choosing all four tables leaves four files; choosing one replaces only the existing
        // file, so the count stays the same.
        QCOMPARE(files.size(), choice == 4 ? 4 : int(existing.size()));
    } else {
        // After No the folder holds the same names, sorted to match entryList, and each file still
        // holds "kept".
        existing.sort();
        QCOMPARE(files, existing);
        for (const QString &name : existing)
            QCOMPARE(test::fileBytes(out.filePath(name)), QByteArray("kept"));
    }
}

// Enough contacts for an export to take several blocks.
static void addContacts(Database &db, int count)
{
    // The inserts run inside one transaction rather than one per statement.
    db.execute(QStringLiteral("BEGIN"));
    // The names run from "c0" to "c" followed by count minus one.
    for (int i = 0; i < count; ++i)
        db.execute(QStringLiteral("INSERT INTO Contacts ([Name]) VALUES ('c%1')").arg(i));
    db.execute(QStringLiteral("COMMIT"));
}

// Cancel in the progress dialog: no file of the table being written.
void CommandsTest::exportCancelledLeavesNoFile()
{
    RunningApp app;
    QVERIFY(app.window);
    addContacts(*app.db, 20000);
    QTemporaryDir out;
    app.platform->setNextFolder(out.path());
    // The progress dialog exists from the start; Cancel is pressed as soon
    // as the export gives the event loop a turn.
    QTimer canceller;
    // An interval of 0 fires on each turn of the event loop, which during the export comes only
    // when the export yields.
    canceller.setInterval(0);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        // The progress dialog is found by objectName among all widgets; the timer stops after
        // cancelling, so Cancel is pressed only once.
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *progress = qobject_cast<QProgressDialog *>(w);
                progress && progress->objectName() == u"dlgExportProgress") {
                progress->cancel();
                canceller.stop();
            }
        }
    });
    test::onNextModal(QStringLiteral("frmExport"), [&](QWidget *w) {
        // Combo index 2 exports the contacts, whose file is contacts.csv.
        test::child<QComboBox>(w, QStringLiteral("cboWhat"))->setCurrentIndex(2);
        // Started just before Export, so it can only fire during the export's event-loop turns.
        canceller.start();
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdExport")), Qt::LeftButton);
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    app.action(QStringLiteral("mnuFileExport"))->trigger();

    // A stopped timer proves the progress dialog was found and cancelled.
    QVERIFY(!canceller.isActive());
    // Not even a hidden partial file of the contacts may remain.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

void CommandsTest::exportWindowHeldWhileWriting_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::newRow("Close clicked") << "close";
    QTest::newRow("Escape pressed") << "escape";
    QTest::newRow("Export clicked again") << "export";
}

// The export hands the event loop a turn after every block, before its
// progress dialog shows: the window's own buttons and keys still work
// then. Closing the window stops the export as Cancel does (no file, no
// message) and then closes it; Export does not start a second export
// inside the first.
void CommandsTest::exportWindowHeldWhileWriting()
{
    QFETCH(QString, interruption);
    RunningApp app;
    QVERIFY(app.window);
    addContacts(*app.db, 20000);
    QTemporaryDir out;
    app.platform->setNextFolder(out.path());
    // Guarded, so the timer sees null once the export window is deleted.
    QPointer<QWidget> window;
    bool interrupted = false;
    QTimer interrupter;
    interrupter.setInterval(0);
    QObject::connect(&interrupter, &QTimer::timeout, [&] {
        // Once the export runs, which is when its progress dialog exists.
        if (!window || !window->findChild<QProgressDialog *>(QStringLiteral("dlgExportProgress")))
            return;
        // Stopped first, so exactly one interruption is sent.
        interrupter.stop();
        interrupted = true;
        if (interruption == u"close")
            QTest::mouseClick(test::child<QPushButton>(window, QStringLiteral("cmdClose")), Qt::LeftButton);
        else if (interruption == u"escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            QTest::mouseClick(test::child<QPushButton>(window, QStringLiteral("cmdExport")), Qt::LeftButton);
    });
    bool openAfterExport = false;
    test::onNextModal(QStringLiteral("frmExport"), [&](QWidget *w) {
        window = w;
        test::child<QComboBox>(w, QStringLiteral("cboWhat"))->setCurrentIndex(2);
        interrupter.start();
        QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdExport")), Qt::LeftButton);
        // Whether the window survived the export: closing or Escape shuts it, while a second
        // Export click must leave it open.
        openAfterExport = w->isVisible();
        if (openAfterExport)
            QTest::mouseClick(test::child<QPushButton>(w, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    app.action(QStringLiteral("mnuFileExport"))->trigger();

    QVERIFY(interrupted);
    QCOMPARE(app.platform->dialogs, QStringList{QStringLiteral("folder")});
    const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    if (interruption == u"export") {
        QVERIFY(openAfterExport);
        // The second Export click started nothing: one file, and a single summary counting all
        // 20000 rows.
        QCOMPARE(files, QStringList{QStringLiteral("contacts.csv")});
        QCOMPARE(app.platform->messages.size(), 1);
        QVERIFY(app.platform->messages[0].text.startsWith(QStringLiteral("Exported 20000 rows")));
    } else {
        // Closing behaved as Cancel: the window is gone, with no file and no message.
        QVERIFY(!openAfterExport);
        QCOMPARE(files, QStringList());
        QCOMPARE(app.platform->messageTexts(), QStringList());
    }
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
