// frmContacts and frmContactDetail: the list opened from the main window's
// menu, its toolbar commands, the two modes of the detail window and what
// they store, the open balance the detail shows, and the mail command's
// hand-over to the composer.
//
// Windows are driven by objectName on the delivered database of a fresh
// application folder, with recorded message boxes.

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestData.h"

#include "contacts/ContactDetail.h"
#include "contacts/OpenBalance.h"
#include "contacts/ContactsWindow.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/errors/RuntimeError.h"
#include "core/settings/AppContext.h"
#include "core/ui/Twips.h"
#include "mail/MailComposer.h"
#include "main/Commands.h"
#include "main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::reportedError;

namespace {

// The nine Contacts columns in the order shared by contactFields, Fixture::addContact,
// Fixture::contacts and the detail window's boxes. The grid shows a tenth column, "Auction ID",
// after these.
const QStringList Columns = {"Name", "Email", "Address", "Address2", "City", "State", "Zip", "Comments", "URL"};

// Nine texts in column order, each one told apart by its column.
QStringList contactFields(const QString &name)
{
    // The name comes first, then one text per remaining column. For example "Ann" gives "Ann",
    // "Ann Email", "Ann Address", and so on up to "Ann URL". Only name.left(3) is used, so names
    // that share their first three letters give alike texts beyond the first.
    QStringList fields{name};
    for (int i = 1; i < Columns.size(); ++i)
        fields << name.left(3) + u' ' + Columns[i];
    return fields;
}

// The base fixture supplies db, window and platform. platform records message boxes, holds their
// scripted answers and holds the busy flag the tests read.
struct Fixture : test::MainWindowFixture
{
    // Deletes any contacts list still open, so the next case's openList does not find one from an
    // earlier case through openInstance.
    ~Fixture()
    {
        if (ContactsWindow *list = ContactsWindow::openInstance())
            delete list;
    }

    // Inserts straight into the Contacts table, bypassing the windows. Fields pair with Columns by
    // position, so a shorter list such as {name, email} leaves the later columns out of the
    // insert. An empty auctionId leaves "Auction ID" out too.
    void addContact(const QStringList &fields, const QString &auctionId = QString())
    {
        Parameters columns;
        for (int i = 0; i < fields.size(); ++i)
            columns.emplace_back(Columns[i], Value(fields[i]));
        if (!auctionId.isEmpty())
            columns.emplace_back(QStringLiteral("Auction ID"), Value(auctionId));
        test::insertRow(*db, QStringLiteral("Contacts"), columns);
    }

    // Every contact as its nine texts joined by '|', in the order stored.
    QStringList contacts() const
    {
        QStringList rows;
        // Rows are read in rowid order rather than in the grid's order, so expectations follow how
        // the rows were stored. A Snapshot is read once and not kept live.
        const auto rs = db->openRecordSet(QStringLiteral("SELECT [Name],[Email],[Address],[Address2],[City],[State],"
                                                         "[Zip],[Comments],[URL] FROM Contacts ORDER BY rowid"),
                                          RecordSetType::Snapshot);
        for (const auto &row : rs->getRows()) {
            QStringList cells;
            for (const Value &v : row)
                cells << v.displayText();
            // Each row becomes one string such as "Ann|Ann Email|...|Ann URL". Whole rows can then
            // be compared with contactFields(...).join(u'|').
            rows << cells.join(u'|');
        }
        return rows;
    }

    // The main window loaded as start-up leaves it, and the contacts list
    // opened from its menu.
    ContactsWindow *openList()
    {
        // Triggers the View menu's action as the user would, so the list comes up through the main
        // window's own command path and not by constructing it here.
        loadMainWindow()->findChild<QAction *>(QStringLiteral("mnuViewContacts"))->trigger();
        // openInstance gives the one open list, or null when the menu opened none. The check below
        // is then skipped and the caller's QVERIFY(list) fails.
        ContactsWindow *list = ContactsWindow::openInstance();
        // Active as the user finds it, its first reading done.
        if (list && !QTest::qWaitForWindowActive(list))
            qWarning("contacts window not active");
        return list;
    }
};

// Sales as "ID|Buyer Name|Buyer Email|paid" (paid: 1 for a payment date),
// invoices as "number|shipping|ID=price;ID=price", then the sales deleted
// once invoiced.
void addInvoicedSales(Database &db, const QStringList &sales, const QStringList &invoices,
                      const QStringList &deleted = {})
{
    for (const QString &sale : sales) {
        const QStringList f = sale.split(u'|');
        Parameters columns{{QStringLiteral("ID"), Value(f[0])},
                           {QStringLiteral("Buyer Name"), Value(f[1])},
                           {QStringLiteral("Buyer Email"), Value(f[2])},
                           {QStringLiteral("Sold Price"), Value(Money::fromWhole(99))}};
        if (f[3] == u"1")
            columns.emplace_back(QStringLiteral("Payment Received Date"), Value(QStringLiteral("2026-12-01 00:00:00")));
        test::insertRow(db, QStringLiteral("selling"), columns);
    }
    // Example: "12|7.50|A=20;B=30" gives invoice 12 with shipping 7.50. It gets one invoiceItems
    // row for sale A at 20 and one for B at 30, each with quantity 1.
    for (const QString &invoice : invoices) {
        const QStringList f = invoice.split(u'|');
        test::insertRow(db, QStringLiteral("invoices"),
                        {{QStringLiteral("Invoice Number"), Value(f[0].toLongLong())},
                         {QStringLiteral("Invoice Date"), Value(QStringLiteral("2026-12-10 00:00:00"))},
                         {QStringLiteral("Shipping Rule"), Value(QStringLiteral("typed"))},
                         {QStringLiteral("Shipping"), Value(*Money::parse(f[1]))}});
        for (const QString &item : f[2].split(u';')) {
            const QStringList idPrice = item.split(u'=');
            test::insertRow(db, QStringLiteral("invoiceItems"),
                            {{QStringLiteral("Invoice Number"), Value(f[0].toLongLong())},
                             {QStringLiteral("ID"), Value(idPrice[0])},
                             {QStringLiteral("Quantity"), Value(1)},
                             {QStringLiteral("Price"), Value(*Money::parse(idPrice[1]))}});
        }
    }
    // Sales are deleted only after their invoice items exist, so the items still name sale IDs
    // that no longer have a row in selling.
    for (const QString &id : deleted)
        db.execute(QStringLiteral("DELETE FROM selling WHERE [ID] = :id"), {{QStringLiteral("id"), Value(id)}});
}

// The grid is found by its objectName. Every grid helper below returns null or crashes if the list
// has no such child.
QTableView *gridOf(ContactsWindow *list)
{
    return list->findChild<QTableView *>(QStringLiteral("MSFlexGrid1"));
}

void selectRow(ContactsWindow *list, int row)
{
    QTableView *grid = gridOf(list);
    // ClearAndSelect with Rows leaves exactly this row selected and makes it current. The list's
    // toolbar commands act on the current row.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Collects the display text of one column from every grid row, top to bottom. It reads the model,
// so rows scrolled out of view are included.
QStringList column(ContactsWindow *list, int column)
{
    QStringList values;
    QAbstractItemModel *model = gridOf(list)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        values << model->index(r, column).data().toString();
    return values;
}

// A click on the list's toolbar button, as the user does it.
void clickToolbar(ContactsWindow *list, const QString &key)
{
    // The button is found by its action's objectName, such as "tbEdit". A failed QVERIFY2 marks
    // the test failed and returns from this helper only, so the caller carries on.
    auto *toolbar = list->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    QAction *button = toolbar ? toolbar->findChild<QAction *>(key) : nullptr;
    QWidget *widget = button ? toolbar->widgetForAction(button) : nullptr;
    QVERIFY2(widget, qPrintable(QStringLiteral("no toolbar button ") + key));
    QTest::mouseClick(widget, Qt::LeftButton);
}

void doubleClickRow(ContactsWindow *list, int row)
{
    QTableView *grid = gridOf(list);
    // The point is the centre of the row's first cell. The single click first makes that row
    // current, the way a user's double-click would, before the double-click event arrives.
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Runs `command`, which is to open the detail window, and `action` on it
// once it is up; a window the action leaves open is closed. False when no
// detail window came.
bool withDetail(const std::function<void()> &command, const std::function<void(ContactDetail *)> &action)
{
    // The modal driver has to be armed before command() runs, because the detail window opens
    // inside that call.
    bool ran = false;
    test::onNextModal(QStringLiteral("frmContactDetail"), [&](QWidget *w) {
        ran = true;
        // The QPointer goes null if the action's click destroys the window. The visibility check
        // then does not touch a deleted widget. reject() closes a window still open so that
        // command() can return.
        QPointer<ContactDetail> detail = qobject_cast<ContactDetail *>(w);
        if (detail)
            action(detail);
        if (detail && detail->isVisible())
            detail->reject();
    });
    command();
    // ran is true whenever a window with that objectName came, even one that is not a
    // ContactDetail and so got no action.
    return ran;
}

void click(QWidget *window, const QString &name)
{
    // Both existing and visible are required, because the detail window hides cmdAdd or cmdUpdate
    // depending on how it was opened.
    auto *button = window->findChild<QPushButton *>(name);
    QVERIFY2(button && button->isVisible(), qPrintable(QStringLiteral("no visible button ") + name));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Each private slot is one test function. A slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name.
class ContactsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Closes any modal window a failed case left open, before its driver timer is deleted
        // below.
        test::closeAllModals();
        // A driver whose window never came must not act in the next case.
        qDeleteAll(qApp->findChildren<QTimer *>(Qt::FindDirectChildrenOnly));
    }

    // The list as the menu opens it: modeless on the main window's contacts,
    // its toolbar, menu and grid; the toolbar's button brings the same window
    // forward and "&Close" discards it.
    void listWindow()
    {
        // Ann has no auction ID and Bob has "4711". This shows both an empty and a filled tenth
        // column.
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Ann")));
        f.addContact(contactFields(QStringLiteral("Bob")), QStringLiteral("4711"));
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        QCOMPARE(list->objectName(), QStringLiteral("frmContacts"));
        QCOMPARE(list->windowTitle(), QStringLiteral("Contacts"));
        QVERIFY(list->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        // The list and the main window's data source number 5 hold the very same recordset object;
        // the pointers are compared, not the contents.
        QCOMPARE(list->dataSource()->recordset(), f.window->dataSource(5)->recordset());

        auto *toolbar = list->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QVERIFY(toolbar);
        QStringList buttons;
        // Every toolbar action is checked for a non-null icon and for text shown under the icon.
        // Their objectName=text pairs are also checked in order.
        for (QAction *a : toolbar->actions()) {
            buttons << a->objectName() + u'=' + a->text();
            auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(a));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY(!a->icon().isNull());
        }
        QCOMPARE(buttons, QStringList({"tbAdd=&Add", "tbEdit=&Edit", "tbDelete=&Delete", "tbMail=&Mail"}));
        QCOMPARE(toolbar->actions().last()->toolTip(), QStringLiteral("Send mail to this contact"));

        const QList<QAction *> menus = list->menuBar()->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
        const QList<QAction *> items = menus[0]->menu()->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->objectName(), QStringLiteral("mnuClose"));
        QCOMPARE(items[0]->text(), QStringLiteral("&Close"));

        QTableView *grid = gridOf(list);
        QVERIFY(grid);
        // Only the column headings show; the row-number header is hidden.
        QVERIFY(!grid->verticalHeader()->isVisible());
        QVERIFY(grid->horizontalHeader()->isVisible());
        QStringList headings;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            headings << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, Columns + QStringList{"Auction ID"});
        QCOMPARE(column(list, 0), QStringList({"Ann", "Bob"}));
        QCOMPARE(column(list, 9), QStringList({"", "4711"}));
        QCOMPARE(grid->currentIndex().row(), 0);
        // Widths are given in twips and converted with twipsToPixels for this window, so the
        // expected pixels follow the screen the test runs on. Name gets 1500 twips and Email 2500.
        QCOMPARE(grid->columnWidth(0), twipsToPixels(1500, list));
        QCOMPARE(grid->columnWidth(1), twipsToPixels(2500, list));

        // After a resize, the grid fills the window less 100 twips across and 2000 twips down.
        // Example: at 700 by 520 pixels, the width is twipsToPixels(pixelsToTwips(700) - 100).
        // processEvents lets the resize handler run first.
        list->resize(700, 520);
        QApplication::processEvents();
        QCOMPARE(grid->size(), QSize(twipsToPixels(pixelsToTwips(700, list) - 100, list),
                                     twipsToPixels(pixelsToTwips(520, list) - 2000, list)));

        // The main window's "Contacts" toolbar command reuses the open list instead of opening a
        // second one.
        f.window->commands()->toolbarButtonClicked(QStringLiteral("Contacts"));
        QCOMPARE(ContactsWindow::openInstance(), list);

        QPointer<ContactsWindow> closed = list;
        // The window is deleted with deferred deletion. Posted DeferredDelete events are flushed
        // here, so the QPointer can turn null before it is checked.
        items[0]->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed);
    }

    // Activation reads the list again (a contact the recorder added meanwhile
    // shows), makes the first row current and puts the column widths back.
    void activationRereadsList()
    {
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Ann")));
        f.addContact(contactFields(QStringLiteral("Bob")));
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        QTableView *grid = gridOf(list);
        // A narrowed first column and row 1 as current are set up so that activation can be seen
        // putting both back.
        grid->setColumnWidth(0, 20);
        selectRow(list, 1);
        // Cy is written to the database directly, as another part of the program would, while the
        // list still shows only two rows.
        f.addContact(contactFields(QStringLiteral("Cy")));

        QEvent activate(QEvent::WindowActivate);
        // sendEvent delivers WindowActivate at once, so the list's activation handling has
        // finished before the checks below.
        QApplication::sendEvent(list, &activate);

        QCOMPARE(column(list, 0), QStringList({"Ann", "Bob", "Cy"}));
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(grid->columnWidth(0), twipsToPixels(1500, list));
        QVERIFY(f.platform->messages.isEmpty());
    }

    // The three ways in: which buttons the window shows and what its boxes
    // hold. An edit opened and closed first leaves nothing behind.
    void detailModes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<bool>("updateShown");
        QTest::addColumn<bool>("filled");
        // Add shows only cmdAdd and empty boxes; Edit shows only cmdUpdate, filled from the
        // current row. A double-click shows both buttons, filled.
        QTest::newRow("toolbar add") << "tbAdd" << true << false << false;
        QTest::newRow("toolbar edit") << "tbEdit" << false << true << true;
        QTest::newRow("double-click") << "double-click" << true << true << true;
    }

    void detailModes()
    {
        QFETCH(QString, command);
        QFETCH(bool, addShown);
        QFETCH(bool, updateShown);
        QFETCH(bool, filled);
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Ann O'Neil")));
        f.addContact(contactFields(QStringLiteral("Bob")));
        ContactsWindow *list = f.openList();
        QVERIFY(list);

        // An edit is first opened on Bob and closed. The boxes checked later must then hold Ann's
        // texts, which proves nothing from Bob's visit is left over.
        selectRow(list, 1);
        QVERIFY(withDetail([&] { clickToolbar(list, QStringLiteral("tbEdit")); },
                           [](ContactDetail *d) { QTest::mouseClick(d->cmdClose, Qt::LeftButton); }));
        selectRow(list, 0);

        bool addVisible = false, updateVisible = false, modal = false;
        QStringList boxes;
        QString title;
        // busy is set before the command so that the check after it proves opening and closing the
        // detail window clears the flag.
        f.platform->busy = true;
        const bool opened = withDetail(
            [&] {
                if (command == u"double-click")
                    doubleClickRow(list, 0);
                else
                    clickToolbar(list, command);
            },
            [&](ContactDetail *d) {
                modal = d->isModal();
                title = d->windowTitle();
                addVisible = d->cmdAdd->isVisible();
                updateVisible = d->cmdUpdate->isVisible();
                for (QLineEdit *box : d->boxes())
                    boxes << box->text();
                QTest::mouseClick(d->cmdClose, Qt::LeftButton);
            });
        QVERIFY(opened);
        QVERIFY(modal);
        QCOMPARE(title, QStringLiteral("Contacts"));
        QCOMPARE(addVisible, addShown);
        QCOMPARE(updateVisible, updateShown);
        // For Add, nine empty strings are expected, one per box, in column order.
        QCOMPARE(boxes, filled ? contactFields(QStringLiteral("Ann O'Neil")) : QStringList(Columns.size(), QString()));
        QVERIFY(!f.platform->busy);
        QVERIFY(f.platform->messages.isEmpty());
        // Closing without Add or Update stores nothing, so both contacts are still there and no
        // third one appears.
        QCOMPARE(f.contacts().size(), 2);
    }

    // "Add" stores the nine texts exactly as typed (quotes are data), says
    // so, closes, and the list shows the new contact.
    void addStoresContact_data()
    {
        QTest::addColumn<QString>("name");
        // The rows carry apostrophes, double quotes and text shaped like an SQL condition. Each
        // must come back from the table exactly as typed.
        QTest::newRow("plain") << "Carl";
        QTest::newRow("apostrophe") << "Ann O'Neil";
        QTest::newRow("double quotes") << "Bob \"The Seller\" Jones";
        QTest::newRow("both, and SQL") << "x' OR \"1\"=\"1";
    }

    void addStoresContact()
    {
        QFETCH(QString, name);
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Existing")));
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        bool closed = false;
        QVERIFY(withDetail([&] { clickToolbar(list, QStringLiteral("tbAdd")); },
                           [&](ContactDetail *d) {
                               // fill sets the nine boxes from contactFields(name). The Comments
                               // box is then overwritten with text holding both kinds of quote.
                               d->fill(contactFields(name));
                               d->commentsTB->setText(QStringLiteral("Pays 'fast', says \"thanks\""));
                               click(d, QStringLiteral("cmdAdd"));
                               closed = !d->isVisible();
                           }));
        QVERIFY(closed);
        QCOMPARE(f.platform->messageTexts(), QStringList{"Contact Added!"});
        QCOMPARE(f.platform->messages[0].icon, MsgIcon::None);
        QStringList expected = contactFields(name);
        // Index 7 is Comments in Columns, so only that field differs from contactFields(name).
        expected[7] = QStringLiteral("Pays 'fast', says \"thanks\"");
        QCOMPARE(f.contacts(), QStringList({contactFields(QStringLiteral("Existing")).join(u'|'), expected.join(u'|')}));
        QCOMPARE(column(list, 0), QStringList({"Existing", name}));
        // After an add, the list is read again, so the new contact shows and the first row is
        // current once more.
        QCOMPARE(gridOf(list)->currentIndex().row(), 0);

        // Found again by that name: an update through the edit window.
        selectRow(list, 1);
        QVERIFY(withDetail([&] { clickToolbar(list, QStringLiteral("tbEdit")); },
                           [&](ContactDetail *d) {
                               d->cityTB->setText(QStringLiteral("Springfield"));
                               click(d, QStringLiteral("cmdUpdate"));
                           }));
        QCOMPARE(f.contacts().value(1).split(u'|').value(4), QStringLiteral("Springfield"));
        QCOMPARE(f.contacts().value(0), contactFields(QStringLiteral("Existing")).join(u'|'));
    }

    // "Update" finds its contacts by the name in the box when it is pressed:
    // every row with that name gets the nine texts, the row opened keeps its
    // own when the name was changed to another contact's.
    void updateByNameInBox()
    {
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Ann")));
        f.addContact(contactFields(QStringLiteral("Bob")));
        f.addContact(contactFields(QStringLiteral("Bob")));
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        bool closed = false;
        // Ann's window is opened but the boxes are filled with "Bob" and a new email. The update
        // must reach both Bob rows and leave Ann's row untouched.
        QStringList typed = contactFields(QStringLiteral("Bob"));
        typed[1] = QStringLiteral("bob@new.example");
        QVERIFY(withDetail([&] { clickToolbar(list, QStringLiteral("tbEdit")); },
                           [&](ContactDetail *d) {
                               QCOMPARE(d->nameTB->text(), QStringLiteral("Ann"));
                               d->fill(typed);
                               click(d, QStringLiteral("cmdUpdate"));
                               closed = !d->isVisible();
                           }));
        QVERIFY(closed);
        // A successful update shows no message box, unlike Add's "Contact Added!".
        QVERIFY(f.platform->messages.isEmpty());
        QCOMPARE(f.contacts(), QStringList({contactFields(QStringLiteral("Ann")).join(u'|'), typed.join(u'|'),
                                            typed.join(u'|')}));
    }

    // A name that matches no contact is told, nothing is written and the
    // window stays open with what was typed.
    void updateWithUnknownNameKeepsEdits()
    {
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Ann")));
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        bool open = false;
        QStringList kept;
        QVERIFY(withDetail([&] { clickToolbar(list, QStringLiteral("tbEdit")); },
                           [&](ContactDetail *d) {
                               // "Anne" matches no stored name; "Ann" is the only contact. So the
                               // update finds no row to write.
                               d->nameTB->setText(QStringLiteral("Anne"));
                               d->emailTB->setText(QStringLiteral("anne@example.com"));
                               click(d, QStringLiteral("cmdUpdate"));
                               open = d->isVisible();
                               kept = d->texts();
                           }));
        QVERIFY(open);
        QCOMPARE(kept.mid(0, 2), QStringList({"Anne", "anne@example.com"}));
        QCOMPARE(f.platform->messages.size(), 1);
        // The message names the typed name inside double quotes.
        QVERIFY(f.platform->messages[0].text.contains(u"\"Anne\""));
        QCOMPARE(f.contacts(), QStringList{contactFields(QStringLiteral("Ann")).join(u'|')});
    }

    // A refused insert or update goes to the error report: no success
    // message, the window stays open with its texts, nothing is stored.
    void failedSaveKeepsWindowOpen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("trigger");
        // Each row pairs the toolbar command with the detail button it leads to. The trigger event
        // in the third column refuses exactly that save.
        QTest::newRow("add") << "tbAdd" << "cmdAdd" << "INSERT";
        QTest::newRow("update") << "tbEdit" << "cmdUpdate" << "UPDATE";
    }

    void failedSaveKeepsWindowOpen()
    {
        QFETCH(QString, command);
        QFETCH(QString, button);
        QFETCH(QString, trigger);
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Ann")));
        // A BEFORE trigger that calls RAISE(ABORT) makes SQLite refuse every INSERT or UPDATE on
        // Contacts, as %1 picks. The database then reports an error that the window has to handle.
        f.db->executeScript(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON Contacts "
                                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;")
                                .arg(trigger));
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        bool open = false;
        QString kept;
        QVERIFY(withDetail([&] { clickToolbar(list, command); },
                           [&](ContactDetail *d) {
                               d->nameTB->setText(QStringLiteral("Ann"));
                               d->cityTB->setText(QStringLiteral("Typed city"));
                               click(d, button);
                               open = d->isVisible();
                               kept = d->cityTB->text();
                           }));
        QVERIFY(open);
        QCOMPARE(kept, QStringLiteral("Typed city"));
        QCOMPARE(f.platform->messages.size(), 1);
        // The whole text is printed when the prefix differs, so a failed run shows what was
        // actually reported.
        QVERIFY2(f.platform->messages[0].text.startsWith(QStringLiteral("Gavelry 2.1 Error # ")),
                 qPrintable(f.platform->messages[0].text));
        QVERIFY(f.platform->messages[0].text.contains(u"refused by the test"));
        QCOMPARE(f.contacts(), QStringList{contactFields(QStringLiteral("Ann")).join(u'|')});
    }

    // Delete asks first; Yes removes every contact with that name (shared
    // names and quotes included) and reads the list again, No changes nothing.
    void deleteContact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes, shared name with quotes") << "Ann \"Annie\" O'Neil" << true;
        QTest::newRow("no") << "Ann \"Annie\" O'Neil" << false;
    }

    void deleteContact()
    {
        QFETCH(QString, name);
        QFETCH(bool, yes);
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Bob")));
        f.addContact(contactFields(name));
        f.addContact(contactFields(QStringLiteral("Cy")));
        // A second contact with the same quoted name but only a name and email. Yes must remove it
        // along with row 1.
        f.addContact({name, QStringLiteral("other@example.com")});
        const QStringList before = f.contacts();
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        selectRow(list, 1);
        // The scripted answer is set before the click, since the confirmation box is answered
        // while the delete command runs.
        f.platform->setNextAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        clickToolbar(list, QStringLiteral("tbDelete"));

        QCOMPARE(f.platform->messages.size(), 1);
        const auto question = f.platform->messages[0];
        QCOMPARE(question.text, QStringLiteral("Are you sure you want to remove ") + name + u'?');
        QCOMPARE(question.title, QStringLiteral("Confirm Delete"));
        QCOMPARE(question.icon, MsgIcon::None);
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        if (yes) {
            // before[0] is Bob and before[2] is Cy. Both rows with the quoted name, at positions 1
            // and 3, are gone.
            QCOMPARE(f.contacts(), QStringList({before[0], before[2]}));
            QCOMPARE(column(list, 0), QStringList({"Bob", "Cy"}));
            QCOMPARE(gridOf(list)->currentIndex().row(), 0);
        } else {
            QCOMPARE(f.contacts(), before);
        }
    }

    // With no contact at all, the commands that need one report "no current
    // record" and do nothing else: no question, no window, no composer.
    void commandsOnEmptyList_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("edit") << "tbEdit";
        QTest::newRow("delete") << "tbDelete";
        QTest::newRow("mail") << "tbMail";
    }

    void commandsOnEmptyList()
    {
        QFETCH(QString, command);
        Fixture f;
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        // The answer is Yes, so a delete command that did ask would go ahead. The single expected
        // message shows that no question was asked at all.
        f.platform->setNextAnswer(MsgAnswer::Yes);
        bool detailOpened = withDetail([&] { clickToolbar(list, command); }, [](ContactDetail *) {});
        QVERIFY(!detailOpened);
        // reportedError builds the text the error report shows for this code and its standard
        // description. It is the only message expected.
        QCOMPARE(f.platform->messageTexts(),
                 QStringList{reportedError(ErrorCode::NoCurrentRecord, standardDescription(ErrorCode::NoCurrentRecord))});
        QVERIFY(!MailComposer::openInstance());
    }

    void openBalance_data()
    {
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QStringList>("invoices");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");

        const QString bob = QStringLiteral("Bob Buyer");
        const QString mail = QStringLiteral("bob@example.com");
        const QStringList twoSales{"A|Bob Buyer|bob@example.com|0", "B|Bob Buyer|bob@example.com|0"};
        const QStringList none;
        // Sales with no invoice item owe nothing, even though they are unpaid.
        QTest::newRow("sales, no invoice") << twoSales << none << none << bob << mail << "No open balance";
        // 57.50 is items A 20 and B 30 plus invoice 12's shipping 7.50. In "partly paid" below, A
        // is paid, which leaves 30 + 7.50 = 37.50; shipping stays owed while B is unpaid.
        QTest::newRow("invoiced, unpaid") << twoSales << QStringList{"12|7.50|A=20;B=30"} << none << bob << mail
                                          << "Open balance: 57.50 on 1 invoice (12)";
        // With both items paid, neither the items nor the shipping are owed.
        QTest::newRow("invoiced, paid")
            << QStringList{"A|Bob Buyer|bob@example.com|1", "B|Bob Buyer|bob@example.com|1"}
            << QStringList{"12|7.50|A=20;B=30"} << none << bob << mail << "No open balance";
        // Shipping is owed until every item it covers is paid.
        QTest::newRow("partly paid")
            << QStringList{"A|Bob Buyer|bob@example.com|1", "B|Bob Buyer|bob@example.com|0"}
            << QStringList{"12|7.50|A=20;B=30"} << none << bob << mail << "Open balance: 37.50 on 1 invoice (12)";
        // 69.50 is invoice 12's 20 + 30 + 5 plus invoice 15's 10.05 + 4.45. In the next row,
        // invoice 15 is the newest for A, B and C, so only its 20 + 30 + 10 + 9 = 69.00 counts.
        QTest::newRow("two invoices")
            << twoSales + QStringList{"C|Bob Buyer|bob@example.com|0"}
            << QStringList{"12|5|A=20;B=30", "15|4.45|C=10.05"} << none << bob << mail
            << "Open balance: 69.50 on 2 invoices (12, 15)";
        // The later purchase and the earlier ones on one new invoice: the
        // first one's items and shipping are not owed twice.
        QTest::newRow("invoiced again with a later purchase")
            << twoSales + QStringList{"C|Bob Buyer|bob@example.com|0"}
            << QStringList{"12|7.50|A=20;B=30", "15|9|A=20;B=30;C=10"} << none << bob << mail
            << "Open balance: 69.00 on 1 invoice (15)";
        // Invoice 15 holds only Cy's sale C, so Bob owes invoice 12 alone: 20 + 5 = 25.00.
        QTest::newRow("another buyer's invoice")
            << twoSales + QStringList{"C|Cy|cy@example.com|0"} << QStringList{"12|5|A=20", "15|4|C=10"} << none << bob
            << mail << "Open balance: 25.00 on 1 invoice (12)";
        // The sale's buyer name "Robert" differs from the contact's. It is matched only by its
        // email, which has blanks around it and a different case.
        QTest::newRow("e-mail matched whatever its case and blanks")
            << QStringList{"A|Robert| BOB@Example.com |0"} << QStringList{"12|0|A=19.99"} << none << bob << mail
            << "Open balance: 19.99 on 1 invoice (12)";
        // The contact has no email, so sales match by name regardless of case. A ("bob buyer") and
        // B (another email) count: 10 + 20 + 2 = 32.00. C, "Bobby" with the contact's usual
        // address, does not count.
        QTest::newRow("contact without e-mail, matched by name")
            << QStringList{"A|bob buyer||0", "B|Bob Buyer|other@example.com|0", "C|Bobby|bob@example.com|0"}
            << QStringList{"12|2|A=10;B=20", "13|1|C=5"} << none << bob << "" << "Open balance: 32.00 on 1 invoice (12)";
        // A contact with an email does not match a sale by name alone when the sale has no email.
        QTest::newRow("contact with e-mail, sale by name only")
            << QStringList{"A|Bob Buyer||0"} << QStringList{"12|2|A=10"} << none << bob << mail << "No open balance";
        // With neither name nor email on the contact, the sale with blank buyer fields is not
        // matched.
        QTest::newRow("contact without name or e-mail")
            << QStringList{"A|||0"} << QStringList{"12|2|A=10"} << none << "" << "" << "No open balance";
        // No payment could ever be recorded for a deleted sale.
        QTest::newRow("sale deleted after invoicing")
            << twoSales << QStringList{"12|7.50|A=20;B=30"} << QStringList{"A"} << bob << mail
            << "Open balance: 37.50 on 1 invoice (12)";
        // Deleted sales A and B still count as unpaid, so invoice 12 would owe 57.50. With both
        // deleted, nothing is owed.
        QTest::newRow("every sale of the invoice deleted")
            << twoSales << QStringList{"12|7.50|A=20;B=30"} << QStringList{"A", "B"} << bob << mail
            << "No open balance";
        // 0.1 + 0.2 + 1.2345 + 0.7 = 2.2345 exactly. The sum keeps four decimals and shows no
        // rounding drift.
        QTest::newRow("cents add up exactly")
            << QStringList{"A|Bob Buyer|bob@example.com|0", "B|Bob Buyer|bob@example.com|0",
                           "C|Bob Buyer|bob@example.com|0"}
            << QStringList{"12|0.7|A=0.1;B=0.2;C=1.2345"} << none << bob << mail
            << "Open balance: 2.2345 on 1 invoice (12)";
    }

    // What the contact owes: the unpaid sales on his newest invoices and
    // each such invoice's shipping once.
    void openBalance()
    {
        QFETCH(QStringList, sales);
        QFETCH(QStringList, invoices);
        QFETCH(QStringList, deleted);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        Fixture f;
        addInvoicedSales(*f.db, sales, invoices, deleted);
        // Nothing but the database, name and email goes in, and the formatted text is compared. No
        // window is involved.
        QCOMPARE(OpenBalance::of(*f.db, name, email).text(), expected);
    }

    // The detail window shows the balance of the contact it was opened on,
    // read then; a new contact has none to show. The list and its boxes
    // show what they did.
    void detailShowsOpenBalance()
    {
        Fixture f;
        f.addContact({QStringLiteral("Ann")});
        // Ann has no sales. Bob owes 57.50 on invoice 12 until A is marked paid below.
        f.addContact({QStringLiteral("Bob Buyer"), QStringLiteral("bob@example.com")});
        addInvoicedSales(*f.db, {"A|Bob Buyer|bob@example.com|0", "B|Bob Buyer|bob@example.com|0"},
                         {"12|7.50|A=20;B=30"});
        ContactsWindow *list = f.openList();
        QVERIFY(list);

        QStringList seen;
        const auto look = [&](ContactDetail *d) {
            auto *label = d->findChild<QLabel *>(QStringLiteral("lblOpenBalance"));
            seen << (label && label->isVisible() ? label->text() : QStringLiteral("(hidden)"));
        };
        selectRow(list, 1);
        QVERIFY(withDetail([&] { clickToolbar(list, QStringLiteral("tbEdit")); }, look));
        // Sale A is paid between two openings on Bob. The second window must show 37.50, which
        // proves the balance is read when the window opens.
        f.db->execute(QStringLiteral("UPDATE selling SET [Payment Received Date] = '2026-12-12 00:00:00' WHERE [ID] = 'A'"));
        QVERIFY(withDetail([&] { doubleClickRow(list, 1); }, look));
        selectRow(list, 0);
        QVERIFY(withDetail([&] { clickToolbar(list, QStringLiteral("tbEdit")); }, look));
        // The Add window has no contact to show a balance for, so its label is hidden or missing
        // and "(hidden)" is recorded.
        QVERIFY(withDetail([&] { clickToolbar(list, QStringLiteral("tbAdd")); }, look));
        QCOMPARE(seen, QStringList({"Open balance: 57.50 on 1 invoice (12)", "Open balance: 37.50 on 1 invoice (12)",
                                    "No open balance", "(hidden)"}));
        QVERIFY(f.platform->messages.isEmpty());
    }

    // Mail hands the row's address, the user's own and the subject prompt to
    // the composer, shows it modeless and leaves its body alone; files
    // attached to the letter it held (an invoice for another buyer) go.
    void mailFillsComposer()
    {
        Fixture f;
        f.addContact(contactFields(QStringLiteral("Ann")));
        f.addContact({QStringLiteral("Bob"), QStringLiteral("bob@example.com")});
        // The user's own address comes from the preferences held by AppContext. They are replaced
        // here and reset at the end, so later cases do not see this address.
        auto preferences = std::make_shared<UserPreferences>();
        preferences->Email = Value(QStringLiteral("me@example.com"));
        AppContext::instance().preferences = preferences;
        ContactsWindow *list = f.openList();
        QVERIFY(list);
        // The composer is created first with a body and an attachment. This shows the mail command
        // reuses this instance, keeps the body and drops the attachment.
        MailComposer *composer = MailComposer::instance(f.window.get());
        composer->Text1->setPlainText(QStringLiteral("A letter already written"));
        composer->setAttachments({{QStringLiteral("invoice-12.pdf"), "application/pdf", QByteArray("%PDF")}});
        // Row 1 is Bob, so his address must reach the To box. Ann's row does not give an address.
        selectRow(list, 1);

        clickToolbar(list, QStringLiteral("tbMail"));

        QCOMPARE(MailComposer::openInstance(), composer);
        QVERIFY(composer->isVisible());
        QVERIFY(!composer->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(composer->toTB->text(), QStringLiteral("bob@example.com"));
        QCOMPARE(composer->fromTB->text(), QStringLiteral("me@example.com"));
        QCOMPARE(composer->subjectTB->text(), QStringLiteral("<Type Your Subject Here>"));
        QCOMPARE(composer->Text1->toPlainText(), QStringLiteral("A letter already written"));
        QVERIFY(composer->attachments().isEmpty());
        QVERIFY(f.platform->messages.isEmpty());
        composer->close();
        // Fresh default preferences are put back, so later cases do not see the address set above.
        AppContext::instance().preferences = std::make_shared<UserPreferences>();
    }
};

// QTEST_MAIN supplies main(). It creates the QApplication the windows need and runs every test
// slot of ContactsTest.
QTEST_MAIN(ContactsTest)
#include "tst_contacts.moc"
