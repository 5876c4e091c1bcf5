// frmbuying, the buying detail view: its buttons and record source events,
// the way the main window opens it, its date pickers and the alarm options
// window it opens.
//
// Windows are shown modally as the program shows them and driven by
// objectName on the delivered database of a fresh application folder, with a
// fixed clock and recorded message boxes.

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestData.h"

#include "alarms/AlarmOptionsWindow.h"
#include "auctions/BuyingView.h"
#include "auctions/DatePicker.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Clock.h"
#include "core/ui/DataNavigator.h"
#include "core/values/Auction.h"
#include "main/MainWindow.h"
#include "money/AuctionCurrency.h"
#include "money/MoneySettings.h"
#include "money/PurchaseCosts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTimeZone>
#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::insertRow;
using test::reportedError;

namespace {

// "Today" for every case: 15 May 2024, 2 pm.
const QDateTime Now(QDate(2024, 5, 15), QTime(14, 0));

// The message Update shows when the bid box holds text that is not a number. It names the column
// 'Item Cost' although the box is bidTB; moneyInTheUsersLanguage expects the same wording for a
// bid the locale cannot read, and names 'Shipping Cost' for the shipping box.
const QString ConversionMessage =
    QStringLiteral("Data Conversion Error in 'Item Cost': Make sure all numeric fields only contain numeric data");

using Columns = std::vector<std::pair<QString, Value>>;

// Each case builds its own Fixture, so each starts on its own database. The members db, platform
// and folder and the method loadMainWindow come from the base and are used directly by the cases.
// Fixture adds only row inserts and the readers that turn stored rows into text for comparison.
struct Fixture : test::MainWindowFixture
{
    // Passes Now to the base fixture, so every case that builds a Fixture works against the same
    // instant. cleanup() clears any fixed clock again after each case.
    Fixture()
        : MainWindowFixture(Now)
    {
    }

    // Spares every case from passing *db: it forwards the table name and the (column, value) pairs
    // to test::insertRow on the fixture's database. The pairs are written in the order given.
    // Columns not named are left to whatever the table gives them, which
    // alarmsSaveANewAuctionFirst and alarmsNeedAnId rely on.
    void insert(const QString &table, const Columns &columns)
    {
        insertRow(*db, table, columns);
    }

    // Buying auctions closing on the following days, so that the list shows
    // them in the order given; each with an item and a seller.
    void addAuctions(const QStringList &ids)
    {
        // The first auction closes one day after Now (16 May 2024, 2 pm), the next two days after,
        // and so on. Because buyingList() sorts by [Close Date], the list then holds the IDs in
        // the order passed. An empty list inserts nothing, which gives the "on an empty list" and
        // "empty list" cases their empty table.
        int day = 1;
        for (const QString &id : ids) {
            // Item and Seller Name are built from the ID, so auction "A" gets "Item A" and "Seller
            // A". escapeNeitherClosesNorSaves and closingWithABadEdit compare against exactly
            // these texts.
            insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value(id)},
                                              {QStringLiteral("Item"), Value(QStringLiteral("Item ") + id)},
                                              {QStringLiteral("Seller Name"), Value(QStringLiteral("Seller ") + id)},
                                              {QStringLiteral("Close Date"), Value(Now.addDays(day++))}});
        }
    }

    // The main window's list of all buying auctions.
    std::shared_ptr<RecordSet> buyingList()
    {
        // Each call opens a new record set. Cases that later check the position or edit mode keep
        // the returned pointer (rs) and hand that same object to the view, so they can watch what
        // the view does to it.
        return db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [Close Date]"));
    }

    // Reads through a Snapshot record set, so the result shows what the database holds at that
    // moment. A view's pending edits do not appear until they are written. Each row comes back as
    // a vector of Values in the SELECT's column order.
    QVector<QVector<Value>> rows(const QString &sql)
    {
        return db->openRecordSet(sql, RecordSetType::Snapshot)->getRows();
    }

    // One column of the buying rows, in the order they were stored.
    QStringList buyingColumn(const QString &column)
    {
        // Collects one column as text, so a whole column can be compared with a single QCOMPARE.
        QStringList values;
        // ORDER BY rowid gives the order of insertion, not the list's Close Date order. A row
        // added by New therefore comes last, which is what the `saved + N-1` and `.last()` checks
        // rely on.
        for (const auto &row : rows(QStringLiteral("SELECT [%1] FROM buying ORDER BY rowid").arg(column)))
            values.append(row[0].isNull() ? QStringLiteral("<null>") : row[0].displayText());
        return values;
    }

    // Joins each contact as "Name|Email|Auction ID" in insertion order. A seller saved with no
    // e-mail therefore reads "Ann Lee||F1", and a repeated seller would show as a second entry.
    QStringList contacts()
    {
        QStringList values;
        for (const auto &row : rows(QStringLiteral("SELECT [Name], [Email], [Auction ID] FROM Contacts ORDER BY rowid")))
            values.append(row[0].displayText() + u'|' + row[1].displayText() + u'|' + row[2].displayText());
        return values;
    }
};

// Shows a window modally, as its opener does, and runs `action` once it is
// up. A window the action leaves open is closed without saving, so a failed
// check ends the case instead of hanging it. False when it never came up.
bool showModal(QDialog &dialog, const std::function<void()> &action)
{
    // Set inside the hook, and only when the window the hook receives is this very dialog. A
    // window with the same objectName but a different object still runs the action but leaves ran
    // false, so the caller's QVERIFY fails.
    bool ran = false;
    // The QPointer becomes null if the action deletes the dialog, so the visibility check after
    // the action never touches a freed window.
    QPointer<QDialog> guard(&dialog);
    // The hook is queued before exec() because exec() blocks until the dialog closes. The hook
    // runs inside that modal loop, with the window already shown.
    test::onNextModal(dialog.objectName(), [&](QWidget *w) {
        ran = w == guard;
        action();
        // Rejecting a window the action left open ends exec(). A case whose checks failed halfway
        // therefore returns instead of waiting forever on a modal window.
        if (guard && guard->isVisible())
            guard->done(QDialog::Rejected);
    });
    // exec() returns only after the action has run and the window has closed. Everything the
    // action checked has happened by the time ran is returned.
    dialog.exec();
    return ran;
}

// Queues `action` for the next modal window called `name` (a picker or the
// alarm options, opened by a button of the view); what it leaves open is
// closed without saving. Sets *ran when the window came up.
void whenShown(const QString &name, std::function<void(QDialog *)> action, bool *ran)
{
    // The action is moved into the hook, and the hook keeps the ran pointer. The bool it points to
    // must still exist when the window opens; every caller declares ran just before the click that
    // opens the window and checks it right after.
    test::onNextModal(name, [action = std::move(action), ran](QWidget *w) {
        *ran = true;
        // qobject_cast gives null when the shown widget is not a QDialog, and the action then
        // receives null. The QPointer lets the later isVisible check survive an action that
        // deletes or closes the window.
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(w);
        action(dialog);
        // Only a window still open is rejected. Windows the action closed itself, with Done!,
        // Command2, cmdOK or close(), are left alone.
        if (dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}

// The last control Tab stops at in `window`.
QWidget *lastTabStop(QWidget *window)
{
    // In Qt's focus chain, the window's previous widget is the last one in the chain. Walking
    // backwards from there, the first widget whose focus policy includes TabFocus is where a Tab
    // stops last.
    QWidget *last = window->previousInFocusChain();
    // Stops at the window itself when no control takes Tab. The caller then gets the window back
    // rather than a null pointer.
    while (last != window && !(last->focusPolicy() & Qt::TabFocus))
        last = last->previousInFocusChain();
    return last;
}

void click(QWidget *window, const QString &name)
{
    // findChild searches all descendants by objectName, so a button inside the navigator or inside
    // a picker is found from the window it belongs to.
    auto *button = window->findChild<QAbstractButton *>(name);
    // When QVERIFY2 fails, QtTest records the failure and returns from click() alone. The calling
    // case goes on, and its later checks usually fail as well, which shows where it went wrong.
    QVERIFY2(button, qPrintable(QStringLiteral("no button ") + name));
    // A mouse click on a disabled button does nothing. Checking that the button is enabled turns
    // such a click into a named failure instead of an action that silently never happened.
    QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("disabled button ") + name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// The window's close box: the window system asks the view's window.
void pressCloseBox(QWidget *window)
{
    // The close event goes to the QWindow, not to the widget, so it takes the path a click on the
    // title bar's close box takes. That differs from calling view.close(), which other cases use
    // for the same button.
    QCloseEvent closeBox;
    // windowHandle() exists only once the window has been shown, so this is called only on a view
    // that is up. closeBoxWhileAskingToDiscard calls it while the view shows a message box.
    QCoreApplication::sendEvent(window->windowHandle(), &closeBox);
}

void retype(QLineEdit *box, const QString &text)
{
    // Select all and Delete empty the box through key input, then the text is typed key by key.
    // The box's own limits therefore apply to what is typed; itemTitleHoldsFiftyCharacters relies
    // on this to see the 51st character dropped. Retyping empty text just leaves the box empty.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// The bound boxes of the view, by objectName, with their texts.
QStringList boxTexts(const BuyingView &view)
{
    // The order of this list fixes the order of the result, so boxTexts and emptyBoxTexts can be
    // compared entry by entry.
    QStringList texts;
    for (QLineEdit *box : {view.idTB, view.linkTB, view.itemTB, view.Text4, view.sellerNameTB, view.sellerEmailTB,
                           view.Text7, view.openDateTimeTB, view.closeDateTimeTB, view.paymentSentTB,
                           view.itemReceivedTB, view.bidTB, view.shippingCostTB, view.numberOfItemsTB})
        texts.append(box->objectName() + u'=' + box->text());
    // Text1 is a plain-text editor and Combo1 a combo box, so their texts are read with
    // toPlainText and currentText rather than text.
    texts.append(view.Text1->objectName() + u'=' + view.Text1->toPlainText());
    texts.append(view.Combo1->objectName() + u'=' + view.Combo1->currentText());
    return texts;
}

// Compared with boxTexts, this shows which box still holds text when a box should have been
// cleared: a failing QCOMPARE lists "idTB=A" against "idTB=".
QStringList emptyBoxTexts(const BuyingView &view)
{
    QStringList texts = boxTexts(view);
    for (QString &t : texts)
        t = t.left(t.indexOf(u'=') + 1);
    return texts;
}


// The buying view over auctions of sites in other time zones (the tests'
// own zone is New York's).
struct ZoneFixture : Fixture
{
    // Every zone auction closes at the same stored local time, "2026-12-01 20:00:00". Auctioneer
    // names the site whose zone the close picker offers; siteZoneOfferedAndStored uses "eBay" and
    // expects that name in the checkbox text.
    void addAuction(const QString &id, const QString &site)
    {
        insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value(id)},
                                          {QStringLiteral("Auctioneer"), Value(site)},
                                          {QStringLiteral("Close Date"), Value("2026-12-01 20:00:00")}});
    }

    // Runs `action` in a view over every auction, in the order stored.
    void inView(const std::function<void(BuyingView &)> &action)
    {
        // The view is made and destroyed within each call. Every inView in a case therefore reads
        // the rows afresh, seeing what the earlier one saved.
        BuyingView view;
        // rowid order puts auctions in the order they were added, so MoveLast in
        // siteZoneOfferedAndStored lands on the second one added (A2).
        view.datPrimaryRS()->setRecordset(db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY rowid")));
        // When QVERIFY fails here, only inView returns; the calling case then carries on with its
        // database checks.
        QVERIFY(showModal(view, [&] { action(view); }));
    }

    // Opens the close date picker with the view's button and runs `action` in it.
    void pickClose(BuyingView &view, std::function<void(QDialog *)> action)
    {
        // Filled by whenShown's hook, which runs inside the modal picker while click() is still
        // waiting. It can be checked as soon as click returns.
        bool ran = false;
        whenShown(QStringLiteral("frmCloseCalendar"), std::move(action), &ran);
        // Command2 is the view's button that opens the close date picker; the hook above is
        // waiting for exactly that window name.
        click(&view, QStringLiteral("Command2"));
        QVERIFY(ran);
    }

    QStringList rowTexts(const QString &sql)
    {
        // Turns each row into one string with cells joined by '|', so rows compare as plain text
        // and a failure shows every cell.
        QStringList texts;
        for (const auto &row : rows(sql)) {
            QStringList cells;
            for (const Value &v : row)
                cells.append(v.isNull() ? QStringLiteral("<null>")
                             : v.kind() == Value::Kind::DateTime ? DateText::stored(v.toWallClock())
                                                                 : v.displayText());
            texts.append(cells.join(u'|'));
        }
        return texts;
    }

    // The local close of every auction, in insertion order.
    QStringList closeDates() { return rowTexts(QStringLiteral("SELECT [Close Date] FROM buying ORDER BY rowid")); }
    // Ordered by ID, so closeInTheSiteZone and siteZoneOfferedAndStored can compare zone rows as
    // fixed lists such as "A1|America/Los_Angeles|2026-12-15 22:00:00|<null>|<null>".
    QStringList alarmRows()
    {
        return rowTexts(QStringLiteral(
            "SELECT [ID], [Close Zone], [Zone Close Date], [Alarm2], [Alarm3] FROM buyingAlarms ORDER BY [ID]"));
    }
    // The zones kept per site, written when the picker's "Use this zone for every auction of" box
    // is ticked.
    QStringList siteZones() { return rowTexts(QStringLiteral("SELECT [Auctioneer], [Zone] FROM siteZones")); }
};

QComboBox *zoneBox(QDialog *picker)
{
    // Returns null when the picker has no zone box; the callers use it only on frmCloseCalendar.
    return picker->findChild<QComboBox *>(QStringLiteral("cboCloseZone"));
}

// Sets the calendar first, then replaces the time box's text. The zone box is not touched, so
// callers set the zone separately when the case needs one.
void setClose(QDialog *picker, const QDate &date, const QString &time)
{
    picker->findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->setSelectedDate(date);
    retype(picker->findChild<QLineEdit *>(QStringLiteral("Text1")), time);
}

// Notes each window of one name that is shown, and closes it at once; for
// cases in which that window must not come up.
class WindowSpy : public QObject
{
public:
    // Registered on the application object, so every Show event of every object passes through
    // eventFilter while the spy exists. It stops being called once the spy is destroyed at the end
    // of the case.
    explicit WindowSpy(const QString &name)
        : m_name(name)
    {
        qApp->installEventFilter(this);
    }
    // How many times a window of that name came up. alarmsNeedAnId expects 0.
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Matches on objectName alone, so any window with that name is counted, whichever button
        // opened it.
        if (event->type() == QEvent::Show && watched->objectName() == m_name) {
            ++shown;
            QPointer<QDialog> dialog = qobject_cast<QDialog *>(watched);
            // done() runs on a zero timer, that is after the Show event has been handled, once the
            // window's own modal loop is running. Calling done() during the Show event would come
            // before exec() has started its loop.
            QTimer::singleShot(0, this, [dialog] {
                if (dialog)
                    dialog->done(QDialog::Rejected);
            });
        }
        // Returning false lets the Show event go on to the window as usual; the spy only watches.
        return false;
    }

private:
    QString m_name;
};

} // namespace

// Each slot below is a case, run in declaration order. A slot with a "_data" partner runs once per
// data row, and cleanup() runs after every case and every row.
class BuyingViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Closes whatever modal window a failed case left up, so the next case does not start
        // under it.
        test::closeAllModals();
        // A window a failed case expected but never saw must not be driven
        // by that case's leftover action in a later case.
        for (QTimer *timer : qApp->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            delete timer;
        // Picker cases fix the clock themselves with Clock::setFixedNow and build no Fixture.
        // Clearing it here keeps that setting from leaking into the next case.
        Clock::setFixedNow(std::nullopt);
    }

    // ---- New, Update, Done -------------------------------------------------

    // New clears every box and the total and starts a new row, also on a
    // list that has no rows yet; Update then saves it with the default
    // amounts.
    void newStartsAnEmptyRow_data()
    {
        QTest::addColumn<QStringList>("saved");
        // Two saved auctions, so New starts from a row whose boxes hold text. The list then reads
        // A, B, N-1 afterwards.
        QTest::newRow("on a saved row") << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        // No saved rows at all: New must still start a row, and the saved list is only N-1.
        QTest::newRow("on an empty list") << QStringList();
    }

    void newStartsAnEmptyRow()
    {
        QFETCH(QStringList, saved);
        Fixture f;
        f.addAuctions(saved);
        const auto rs = f.buyingList();
        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);
        // The total label is filled before the view is shown, so that clearing it is something New
        // visibly did rather than a label that was never set.
        view.totalL->setText(QStringLiteral("28"));

        QVERIFY(showModal(view, [&] {
            click(&view, QStringLiteral("cmdAdd"));
            QCOMPARE(f.platform->messageTexts(), QStringList());
            // The record set is the one the view was given, so its edit mode shows what the view
            // did to the shared list.
            QCOMPARE(rs->editMode(), EditMode::Adding);
            // Every bound box and the status box must be empty. A box that kept the old row's text
            // would show up as, for example, "idTB=A".
            QCOMPARE(boxTexts(view), emptyBoxTexts(view));
            QCOMPARE(view.totalL->text(), QString());

            QTest::keyClicks(view.idTB, QStringLiteral("N-1"));
            QTest::keyClicks(view.itemTB, QStringLiteral("New lamp"));
            click(&view, QStringLiteral("cmdUpdate"));
            // Update both saves and closes. The closing is what lets showModal's exec() return,
            // with the Accepted result checked next.
            QVERIFY(!view.isVisible());
        }));
        QCOMPARE(view.result(), int(QDialog::Accepted));
        // New rows come last in rowid order, so the saved list is the earlier IDs followed by
        // "N-1".
        QCOMPARE(f.buyingColumn(QStringLiteral("ID")), saved + QStringList{QStringLiteral("N-1")});
        QCOMPARE(f.buyingColumn(QStringLiteral("Item")).last(), QStringLiteral("New lamp"));
        // Nothing was typed into the amounts, so Update stored its defaults. They read back as
        // "0", "0" and "1" through displayText.
        QCOMPARE(f.buyingColumn(QStringLiteral("bid")).last(), QStringLiteral("0"));
        QCOMPARE(f.buyingColumn(QStringLiteral("Shipping Cost")).last(), QStringLiteral("0"));
        QCOMPARE(f.buyingColumn(QStringLiteral("Quantity")).last(), QStringLiteral("1"));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Update records the seller as a contact, fills the empty amounts with
    // "0.00", "0.00" and "1", saves and closes; an empty ID still saves.
    void updateSavesAndCloses_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("bid");
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("sellerKnown");
        QTest::addColumn<QStringList>("saved"); // ID, bid, Shipping Cost, Quantity
        // All three amount boxes left empty: Update fills them, and they read back as 0, 0 and 1.
        QTest::newRow("empty amounts get defaults")
            << QStringLiteral("U1") << QString() << QString() << QString() << false
            << QStringList{QStringLiteral("U1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        // Typed amounts are stored as numbers, so "12.50" reads back as "12.5".
        QTest::newRow("typed amounts kept")
            << QStringLiteral("U1") << QStringLiteral("12.50") << QStringLiteral("3") << QStringLiteral("2") << false
            << QStringList{QStringLiteral("U1"), QStringLiteral("12.5"), QStringLiteral("3"), QStringLiteral("2")};
        // Clearing the ID of the saved row still lets Update save it. The contact is then recorded
        // with an empty Auction ID.
        QTest::newRow("empty ID still saved")
            << QString() << QStringLiteral("5") << QString() << QString() << false
            << QStringList{QString(), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("1")};
        // A contact with the same name and e-mail already exists, tied to an earlier auction.
        // Update must not add a second one, and the existing contact keeps "EARLIER".
        QTest::newRow("known seller not added again")
            << QStringLiteral("U1") << QString() << QString() << QStringLiteral("4") << true
            << QStringList{QStringLiteral("U1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4")};
    }

    void updateSavesAndCloses()
    {
        QFETCH(QString, id);
        QFETCH(QString, bid);
        QFETCH(QString, shipping);
        QFETCH(QString, quantity);
        QFETCH(bool, sellerKnown);
        QFETCH(QStringList, saved);
        Fixture f;
        // A single saved row "U1". Every data row edits this same row, which is why exactly one
        // row is expected afterwards.
        f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("U1")}, {QStringLiteral("Item"), Value("Old")}});
        // The contact row as contacts() prints it, for the known-seller case.
        const QString known = QStringLiteral("Ann Lee|ann@example.com|EARLIER");
        if (sellerKnown)
            f.insert(QStringLiteral("Contacts"), {{QStringLiteral("Name"), Value("Ann Lee")},
                                                  {QStringLiteral("Email"), Value("ann@example.com")},
                                                  {QStringLiteral("Auction ID"), Value("EARLIER")}});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            // retype replaces the saved ID "U1". With an empty id the box is left empty, which is
            // the "empty ID still saved" row.
            retype(view.idTB, id);
            QTest::keyClicks(view.sellerNameTB, QStringLiteral("Ann Lee"));
            QTest::keyClicks(view.sellerEmailTB, QStringLiteral("ann@example.com"));
            QTest::keyClicks(view.bidTB, bid);
            QTest::keyClicks(view.shippingCostTB, shipping);
            // keyClicks with an empty string types nothing, so empty data leaves the box empty for
            // Update to fill.
            QTest::keyClicks(view.numberOfItemsTB, quantity);
            click(&view, QStringLiteral("cmdUpdate"));
            QVERIFY(!view.isVisible());
        }));
        // One query reads the four checked columns and the seller; only the first four are
        // compared with the data row's "saved" list.
        const auto row =
            f.rows(QStringLiteral("SELECT [ID], [bid], [Shipping Cost], [Quantity], [Seller Name] FROM buying"));
        QCOMPARE(row.size(), 1);
        QStringList values;
        for (int c = 0; c < 4; ++c)
            values.append(row[0][c].isNull() ? QStringLiteral("<null>") : row[0][c].displayText());
        QCOMPARE(values, saved);
        QCOMPARE(row[0][4].displayText(), QStringLiteral("Ann Lee"));
        QCOMPARE(f.contacts(),
                 sellerKnown ? QStringList{known} : QStringList{QStringLiteral("Ann Lee|ann@example.com|") + id});
        QCOMPARE(f.platform->messageTexts(), QStringList());
        // The busy pointer set during the save must be normal again once the view has closed.
        QVERIFY(!f.platform->busy);
    }

    // A bid that is not a number: the contact is recorded all the same (it
    // comes first), the save is refused with the data-conversion message,
    // and the view stays open with every edit; once the bid is corrected
    // Update saves all of it.
    void nonNumericBidKeepsTheEdits_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::newRow("saved row") << false;
        QTest::newRow("new row") << true;
    }

    void nonNumericBidKeepsTheEdits()
    {
        QFETCH(bool, newRow);
        Fixture f;
        // The saved-row variant starts on a stored row "F1"; the new-row variant starts on an
        // empty table.
        if (!newRow)
            f.insert(QStringLiteral("buying"),
                     {{QStringLiteral("ID"), Value("F1")}, {QStringLiteral("Item"), Value("Old")}});
        const auto rs = f.buyingList();
        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);
        // addNew on the shared record set before showing, so the view opens on a row that is being
        // added.
        if (newRow)
            rs->addNew();
        // What the table holds before the refused Update: {"Old"} for the saved row, an empty list
        // for the new row. The check after the refusal must find it unchanged.
        const QStringList before = f.buyingColumn(QStringLiteral("Item"));

        QVERIFY(showModal(view, [&] {
            retype(view.idTB, QStringLiteral("F1"));
            retype(view.itemTB, QStringLiteral("Kept item"));
            QTest::keyClicks(view.sellerNameTB, QStringLiteral("Ann Lee"));
            // "twelve" cannot be read as an amount; the message names 'Item Cost' for this box.
            QTest::keyClicks(view.bidTB, QStringLiteral("twelve"));
            click(&view, QStringLiteral("cmdUpdate"));

            QCOMPARE(f.platform->messageTexts(), QStringList{ConversionMessage});
            // The message is shown as information, and it is the only message the refused Update
            // produces.
            QCOMPARE(f.platform->messages[0].icon, MsgIcon::Information);
            QVERIFY(view.isVisible());
            QCOMPARE(view.itemTB->text(), QStringLiteral("Kept item"));
            QCOMPARE(view.bidTB->text(), QStringLiteral("twelve"));
            QCOMPARE(view.sellerNameTB->text(), QStringLiteral("Ann Lee"));
            QCOMPARE(f.buyingColumn(QStringLiteral("Item")), before);
            // The contact write comes before the failed row save, so the seller is already
            // recorded, with no e-mail and the typed ID.
            QCOMPARE(f.contacts(), QStringList{QStringLiteral("Ann Lee||F1")});

            // With the bid corrected, the same Update must save everything still in the boxes. The
            // earlier refusal must not have reset them.
            retype(view.bidTB, QStringLiteral("12"));
            click(&view, QStringLiteral("cmdUpdate"));
            QVERIFY(!view.isVisible());
        }));
        QCOMPARE(f.buyingColumn(QStringLiteral("Item")), QStringList{QStringLiteral("Kept item")});
        QCOMPARE(f.buyingColumn(QStringLiteral("bid")), QStringList{QStringLiteral("12")});
        QCOMPARE(f.buyingColumn(QStringLiteral("Seller Name")), QStringList{QStringLiteral("Ann Lee")});
        // Still one contact after the second Update: the same seller is not recorded twice.
        QCOMPARE(f.contacts(), QStringList{QStringLiteral("Ann Lee||F1")});
        // The only message in the whole case is the one from the refused Update.
        QCOMPARE(f.platform->messages.size(), 1);
    }

    // Done and the close box save nothing themselves; the record source
    // writes the pending edits as the view closes, and the pointer is
    // normal afterwards.
    void closingSavesPendingEdits_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Done") << false;
        QTest::newRow("close box") << true;
    }

    void closingSavesPendingEdits()
    {
        QFETCH(bool, closeBox);
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        // No record set is kept here; the case reads the result from the database only after the
        // view has closed.
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            // Text4 starts empty on row A (addAuctions writes no Item Location), so its text is
            // exactly what is typed here.
            QTest::keyClicks(view.Text4, QStringLiteral("Akron, OH"));
            view.Text1->setPlainText(QStringLiteral("First line\nsecond line"));
            view.Combo1->setCurrentIndex(view.Combo1->findText(QStringLiteral("Auction Won")));
            // For the close box, this case calls the widget's close() directly; pressCloseBox is
            // used where a close request must arrive while a message box is up.
            if (closeBox)
                view.close();
            else
                click(&view, QStringLiteral("cmdClose"));
            QVERIFY(!view.isVisible());
        }));
        // Only the current row A takes the typed location; row B keeps its null. This shows the
        // pending edits went to the row that was shown.
        QCOMPARE(f.buyingColumn(QStringLiteral("Item Location")),
                 (QStringList{QStringLiteral("Akron, OH"), QStringLiteral("<null>")}));
        QCOMPARE(f.buyingColumn(QStringLiteral("Remarks")).first(), QStringLiteral("First line\nsecond line"));
        QCOMPARE(f.buyingColumn(QStringLiteral("Status")).first(), QStringLiteral("Auction Won"));
        QVERIFY(!f.platform->busy);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Status offers three texts, and any other text typed is saved as it
    // was typed, also one that begins like an offered text.
    void statusSavedAsTyped_data()
    {
        // Text typed into the combo box's line edit; empty when the status is only picked from the
        // list.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("chosen"); // index picked from the list, or -1
        QTest::addColumn<QString>("saved");
        // Picking index 2 stores its item text, "Auction Won", the third offered text.
        QTest::newRow("picked from the list") << QString() << 2 << QStringLiteral("Auction Won");
        QTest::newRow("typed in full") << QStringLiteral("Auction Lost") << -1 << QStringLiteral("Auction Lost");
        QTest::newRow("other text") << QStringLiteral("Paid, waiting") << -1 << QStringLiteral("Paid, waiting");
        // "Auction" is the start of two offered texts. It must be stored as typed, not completed
        // to either of them.
        QTest::newRow("beginning of an offered text") << QStringLiteral("Auction") << -1 << QStringLiteral("Auction");
        // Typed in another case than the offered "Pending", and kept that way.
        QTest::newRow("other case") << QStringLiteral("pending") << -1 << QStringLiteral("pending");
        QTest::newRow("longer than an offered text") << QStringLiteral("Pending review") << -1
                                                     << QStringLiteral("Pending review");
    }

    void statusSavedAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, chosen);
        QFETCH(QString, saved);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());
        QVERIFY(showModal(view, [&] {
            // Checked before any input: exactly three offered texts, the first two named here and
            // the third picked as index 2 in the first data row.
            QCOMPARE(view.Combo1->count(), 3);
            QCOMPARE(view.Combo1->itemText(0), QStringLiteral("Pending"));
            QCOMPARE(view.Combo1->itemText(1), QStringLiteral("Auction Lost"));
            if (chosen >= 0)
                view.Combo1->setCurrentIndex(chosen);
            // Key presses reach the combo box only in an active window. The case waits for
            // activation so keyClicks are not lost.
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            view.Combo1->setFocus();
            // With an empty typed string nothing is typed, and the status stays at the picked
            // item.
            QTest::keyClicks(view.Combo1->lineEdit(), typed);
            // On to the next box, as the user would.
            QTest::keyClick(view.Combo1->lineEdit(), Qt::Key_Tab);
            click(&view, QStringLiteral("cmdUpdate"));
            QVERIFY(!view.isVisible());
        }));
        QCOMPARE(f.buyingColumn(QStringLiteral("Status")), QStringList{saved});
        // Still three items after a typed text was saved: what the user types is stored in the row
        // but not added to the list.
        QCOMPARE(view.Combo1->count(), 3);
    }

    // A pending edit the row cannot take stops the close: the error event's
    // message, and the view stays open with the edit.
    // A box the row cannot take keeps the view open with the edit; after
    // the message the user may give the edits up and leave.
    void closingWithABadEdit_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::addColumn<bool>("discard");
        for (const char *closeBy : {"cmdClose", "close box"}) {
            // Each way of closing is run once keeping the edits (No) and once giving them up
            // (Yes).
            QTest::addRow("%s, keep", closeBy) << QString::fromLatin1(closeBy) << false;
            QTest::addRow("%s, discard", closeBy) << QString::fromLatin1(closeBy) << true;
        }
    }

    void closingWithABadEdit()
    {
        QFETCH(QString, closeBy);
        QFETCH(bool, discard);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            retype(view.sellerNameTB, QStringLiteral("Edited"));
            // "two" cannot be read as a quantity, so writing the pending edits on close fails. The
            // valid seller edit above shares the same failed write.
            QTest::keyClicks(view.numberOfItemsTB, QStringLiteral("two"));
            // Answers are taken in order: Ok for the data error message, then Yes or No for the
            // question about discarding.
            f.platform->setNextAnswer(MsgAnswer::Ok);
            f.platform->setNextAnswer(discard ? MsgAnswer::Yes : MsgAnswer::No);
            if (closeBy == u"cmdClose")
                click(&view, closeBy);
            else
                view.close();
            // Exactly two messages: the data error event, then the question. More would mean the
            // close was tried again.
            QCOMPARE(f.platform->messages.size(), 2);
            QVERIFY2(f.platform->messages[0].text.startsWith(QStringLiteral("Data error event:")),
                     qPrintable(f.platform->messages[0].text));
            QCOMPARE(f.platform->messages[1].text,
                     QStringLiteral("The changes to this auction could not be saved. Discard them and close?"));
            QCOMPARE(f.platform->messages[1].buttons, MsgButtons::YesNo);
            QCOMPARE(view.isVisible(), !discard);
            // After Yes the edits are dropped, so the quantity box is empty again even though the
            // view has gone. After No it still holds "two".
            QCOMPARE(view.numberOfItemsTB->text(), discard ? QString() : QStringLiteral("two"));
        }));
        // Nothing of the failed save reached the row, the valid edit neither.
        QCOMPARE(f.buyingColumn(QStringLiteral("Quantity")), QStringList{QStringLiteral("<null>")});
        // The seller edit made before the failing one was not written either, in both variants.
        QCOMPARE(f.buyingColumn(QStringLiteral("Seller Name")), QStringList{QStringLiteral("Seller A")});
    }

    // While "Discard them and close?" is open, a click on the view's close
    // box is ignored, whether Done or the close box asked: no second round
    // of messages, and No keeps the view with every edit, the valid ones too.
    void closeBoxWhileAskingToDiscard_data()
    {
        QTest::addColumn<bool>("firstByCloseBox");
        QTest::newRow("after Done") << false;
        QTest::newRow("after the close box") << true;
    }

    void closeBoxWhileAskingToDiscard()
    {
        QFETCH(bool, firstByCloseBox);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());
        // The question is kept in one place, so the hook and the final message comparison use the
        // same text.
        const QString question =
            QStringLiteral("The changes to this auction could not be saved. Discard them and close?");

        QVERIFY(showModal(view, [&] {
            // "abc" cannot be read as a bid, so every attempt to close fails to write the row and
            // leads to the question.
            QTest::keyClicks(view.bidTB, QStringLiteral("abc"));
            view.Text1->setPlainText(QStringLiteral("Ask about the box"));
            bool closedMeanwhile = false;
            // The hook runs as each message is shown, while it is still up. It presses the close
            // box once, when the question appears.
            f.platform->onMessage = [&](const ScriptedPlatform::Message &m) {
                // closedMeanwhile makes the press happen once; a second round of the question
                // would otherwise press again.
                if (m.text == question && !closedMeanwhile) {
                    closedMeanwhile = true;
                    pressCloseBox(&view);
                }
            };
            // Ok answers the data error message. No answers the question, so the view must stay
            // open with its edits.
            f.platform->setNextAnswer(MsgAnswer::Ok);
            f.platform->setNextAnswer(MsgAnswer::No);
            if (firstByCloseBox)
                pressCloseBox(&view);
            else
                click(&view, QStringLiteral("cmdClose"));
            // Cleared before more input, so the close further down does not trigger another press.
            f.platform->onMessage = nullptr;
            QVERIFY(closedMeanwhile);
            // Only the two messages of the first attempt. The close box pressed during the
            // question produced none of its own.
            QCOMPARE(f.platform->messageTexts(),
                     (QStringList{QStringLiteral("Data error event:Data type conversion error in field 'Item Cost'."),
                                  question}));
            QVERIFY(view.isVisible());
            QCOMPARE(view.bidTB->text(), QStringLiteral("abc"));
            QCOMPARE(view.Text1->toPlainText(), QStringLiteral("Ask about the box"));

            // With the bid readable, Done writes every pending edit, the remarks included, and
            // closes.
            retype(view.bidTB, QStringLiteral("2"));
            click(&view, QStringLiteral("cmdClose"));
            QVERIFY(!view.isVisible());
        }));
        // Remarks typed before the refused close survived it and were written by the later Done.
        QCOMPARE(f.buyingColumn(QStringLiteral("Remarks")), QStringList{QStringLiteral("Ask about the box")});
    }

    // ---- Record source events ----------------------------------------------

    // The navigator moves the shared row; its caption counts from 1. Every
    // action first makes the pointer busy (validate) and settling on the
    // row makes it normal again (reposition).
    void navigatorCaptionAndPointer()
    {
        Fixture f;
        // Four rows, so the caption can show a row beyond the second and Last differs from Next.
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        const auto rs = f.buyingList();
        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);
        // Before the view is shown, setRecordset has already put the navigator on the first row,
        // counted from 1.
        QCOMPARE(view.navigator()->caption(), QStringLiteral("Record: 1"));

        // Connected after the view's own handlers, so these see their effect.
        QList<bool> busyOnValidate, busyOnReposition;
        // Records the pointer state at the moment the validate signal fires, that is after the
        // view's own handler has made it busy.
        connect(view.datPrimaryRS(), &RecordSource::validate, this, [&] { busyOnValidate.append(f.platform->busy); });
        connect(view.datPrimaryRS(), &RecordSource::reposition, this,
                [&] { busyOnReposition.append(f.platform->busy); });

        QVERIFY(showModal(view, [&] {
            auto *bar = view.navigator();
            click(bar, QStringLiteral("Next"));
            click(bar, QStringLiteral("Next"));
            // Two Next clicks from row 1 lead to row 3; absolutePosition counts from 0, so it
            // reads 2.
            QCOMPARE(bar->caption(), QStringLiteral("Record: 3"));
            QCOMPARE(view.idTB->text(), QStringLiteral("C"));
            QCOMPARE(rs->absolutePosition(), 2);
            // One entry per action: busy at each validate, normal at each reposition that follows.
            QCOMPARE(busyOnValidate, (QList<bool>{true, true}));
            QCOMPARE(busyOnReposition, (QList<bool>{false, false}));
            QVERIFY(!f.platform->busy);

            click(bar, QStringLiteral("Last"));
            QCOMPARE(bar->caption(), QStringLiteral("Record: 4"));
            click(bar, QStringLiteral("Previous"));
            QCOMPARE(bar->caption(), QStringLiteral("Record: 3"));
            click(bar, QStringLiteral("First"));
            QCOMPARE(bar->caption(), QStringLiteral("Record: 1"));
            QCOMPARE(view.idTB->text(), QStringLiteral("A"));
            // Five navigator actions so far: Next, Next, Last, Previous and First, each firing
            // validate once.
            QCOMPARE(busyOnValidate.size(), 5);
            QVERIFY(!f.platform->busy);
            click(&view, QStringLiteral("cmdClose"));
        }));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // A record action that stays on its row (the save of "&Alarms") or
    // that is refused (a pending edit the row cannot take, a database held
    // by another program) is followed by no reposition; the pointer must not
    // stay busy over the alarm window or while the user corrects the edit.
    // A refused delete also keeps the row, and the view on it.
    void pointerNormalAfterActionsThatStayOnTheRow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal"); // "", "edit" or "lock"
        // Command8 opens the alarm options and saves the row first, without leaving the row.
        QTest::newRow("Alarms on a saved row") << QStringLiteral("Command8") << QString();
        QTest::newRow("Update refused") << QStringLiteral("cmdUpdate") << QStringLiteral("edit");
        // Next is clicked on the navigator rather than the view; see the choice of bar below.
        QTest::newRow("move refused") << QStringLiteral("Next") << QStringLiteral("edit");
        QTest::newRow("New refused") << QStringLiteral("cmdAdd") << QStringLiteral("edit");
        // Delete is refused here by the held database rather than by a bad edit.
        QTest::newRow("Delete refused") << QStringLiteral("cmdDelete") << QStringLiteral("lock");
    }

    void pointerNormalAfterActionsThatStayOnTheRow()
    {
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        // Keeps the wait on a database held by another connection short, so a refused write
        // returns promptly within the case.
        f.db->setBusyTimeout(100);
        // A second connection to the same folder's database. It can take a lock that the view's
        // connection then meets.
        const auto other = f.folder.openSecondConnection();
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            // Next belongs to the navigator; the other buttons are children of the view.
            QWidget *bar = button == u"Next" ? static_cast<QWidget *>(view.navigator()) : &view;
            if (refusal.isEmpty()) {
                bool ran = false;
                // Starts true, so a hook that never runs, or never reads the pointer, still fails
                // the check.
                bool busyOverWindow = true;
                whenShown(QStringLiteral("frmAlarmOption"), [&](QDialog *d) {
                    busyOverWindow = f.platform->busy;
                    // Command2 closes the alarm options window.
                    click(d, QStringLiteral("Command2"));
                }, &ran);
                click(bar, button);
                QVERIFY(ran);
                QVERIFY(!busyOverWindow);
                QCOMPARE(f.platform->messageTexts(), QStringList());
            } else if (refusal == u"edit") {
                QTest::keyClicks(view.bidTB, QStringLiteral("abc"));
                click(bar, button);
                QCOMPARE(f.platform->messages.size(), 1);
                // Clearing the unreadable bid lets Done save and close at the end of the case.
                view.bidTB->clear();
            } else {
                // The exclusive transaction holds the database only while the Delete click runs,
                // and ROLLBACK frees it right after.
                other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
                click(bar, button);
                other->execute(QStringLiteral("ROLLBACK"));
                QCOMPARE(f.platform->messages.size(), 1);
                QVERIFY2(f.platform->messages[0].text.startsWith(reportedError(ErrorCode::Locked)),
                         qPrintable(f.platform->messages[0].text));
                // Both rows are still stored: the refused delete removed nothing.
                QCOMPARE(f.buyingColumn(QStringLiteral("ID")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
            }
            QVERIFY(!f.platform->busy);
            QVERIFY(view.isVisible());
            // In every variant the view still shows row A, the row it started on, with the caption
            // at 1.
            QCOMPARE(view.idTB->text(), QStringLiteral("A"));
            QCOMPARE(view.navigator()->caption(), QStringLiteral("Record: 1"));
            click(&view, QStringLiteral("cmdClose"));
        }));
        QVERIFY(!f.platform->busy);
    }

    // Esc is no way out of the view: it neither closes it nor saves what
    // has been typed.
    void escapeNeitherClosesNorSaves()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            view.itemTB->setFocus();
            // Appended to the stored "Item A", since setFocus put the cursor after the box's text.
            QTest::keyClicks(view.itemTB, QStringLiteral(" (chipped)"));
            QTest::keyClick(view.itemTB, Qt::Key_Escape);
            QVERIFY(view.isVisible());
            QCOMPARE(view.itemTB->text(), QStringLiteral("Item A (chipped)"));
            // Up to this point the database still holds the old item: typing and Esc wrote
            // nothing.
            QCOMPARE(f.buyingColumn(QStringLiteral("Item")), QStringList{QStringLiteral("Item A")});
            click(&view, QStringLiteral("cmdClose"));
        }));
        // Done then writes the edit that Esc left in the box.
        QCOMPARE(f.buyingColumn(QStringLiteral("Item")), QStringList{QStringLiteral("Item A (chipped)")});
    }

    // Next on a new row saves it and goes on to a row of the list, not to
    // the blank end of it (where nothing typed could be saved).
    void nextFromANewRowSavesItAndShowsARow()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        const auto rs = f.buyingList();
        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);

        QVERIFY(showModal(view, [&] {
            click(&view, QStringLiteral("cmdAdd"));
            // The new row gets only an ID; the rest stays empty.
            QTest::keyClicks(view.idTB, QStringLiteral("N"));
            click(view.navigator(), QStringLiteral("Next"));
            // Next first saves the new row, so it is in the table after A and B in rowid order.
            QCOMPARE(f.buyingColumn(QStringLiteral("ID")),
                     (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("N")}));
            QCOMPARE(f.platform->messageTexts(), QStringList());
            // The saved row is the last one and stays current.
            QVERIFY2(rs->absolutePosition() >= 0, qPrintable(view.navigator()->caption()));
            QVERIFY(!view.idTB->text().isEmpty());
        }));
    }

    // A data error while the user navigates is shown once, as "Data error
    // event:" followed by the engine's text; the move does not happen and
    // the edit stays.
    void dataErrorWhileNavigating()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            QTest::keyClicks(view.bidTB, QStringLiteral("abc"));
            click(view.navigator(), QStringLiteral("Next"));
            // While navigating, a failed write shows the data error event text. Update shows
            // ConversionMessage for the same input instead.
            QCOMPARE(f.platform->messageTexts(),
                     QStringList{QStringLiteral("Data error event:Data type conversion error in field 'Item Cost'.")});
            // The move was refused, so the caption and the ID still belong to row 1.
            QCOMPARE(view.navigator()->caption(), QStringLiteral("Record: 1"));
            QCOMPARE(view.idTB->text(), QStringLiteral("A"));
            QCOMPARE(view.bidTB->text(), QStringLiteral("abc"));

            retype(view.bidTB, QStringLiteral("4.75"));
            click(view.navigator(), QStringLiteral("Next"));
            QCOMPARE(view.navigator()->caption(), QStringLiteral("Record: 2"));
            click(&view, QStringLiteral("cmdClose"));
        }));
        // Row A takes the corrected bid; row B was never edited and keeps its null.
        QCOMPARE(f.buyingColumn(QStringLiteral("bid")), (QStringList{QStringLiteral("4.75"), QStringLiteral("<null>")}));
        // One message in all: the move that succeeded after the bid was corrected showed none.
        QCOMPARE(f.platform->messages.size(), 1);
    }

    // ---- Delete ------------------------------------------------------------

    // Delete removes the row without asking and always shows the last row
    // of the list afterwards, wherever the deleted one stood.
    void deleteMovesToTheLastRow_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("left");
        // Whatever row is deleted, the view ends on the last row left, D here.
        QTest::newRow("first") << 0 << QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        QTest::newRow("middle") << 1 << QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")};
        // Deleting D, the last row, leaves C as the last row, and the view shows C.
        QTest::newRow("last") << 3 << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    }

    void deleteMovesToTheLastRow()
    {
        QFETCH(int, position);
        QFETCH(QStringList, left);
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        const auto rs = f.buyingList();
        // The position is set on the shared record set before the view gets it, so the view opens
        // on that row.
        rs->setAbsolutePosition(position);
        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);

        QVERIFY(showModal(view, [&] {
            click(&view, QStringLiteral("cmdDelete"));
            QCOMPARE(f.platform->messageTexts(), QStringList());
            QVERIFY(view.isVisible());
            QCOMPARE(view.idTB->text(), left.last());
            // Three rows are left, so the caption reads 3 and the zero-based position reads 2.
            QCOMPARE(view.navigator()->caption(), QStringLiteral("Record: 3"));
            QCOMPARE(rs->absolutePosition(), 2);
        }));
        QCOMPARE(f.buyingColumn(QStringLiteral("ID")), left);
    }

    // Deleting the only row: "No More Records." and the view closes.
    void deleteTheOnlyRow()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            click(&view, QStringLiteral("cmdDelete"));
            // "No More Records." is shown with no icon and only OK, and the view closes
            // afterwards.
            QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("No More Records.")});
            QCOMPARE(f.platform->messages[0].icon, MsgIcon::None);
            QCOMPARE(f.platform->messages[0].buttons, MsgButtons::Ok);
            QVERIFY(!view.isVisible());
        }));
        QCOMPARE(f.buyingColumn(QStringLiteral("ID")), QStringList());
    }

    // ---- What the boxes take and keep --------------------------------------

    // The item box holds at most 50 characters, as much as the column takes;
    // the engine refuses a longer title.
    void itemTitleHoldsFiftyCharacters()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        const auto rs = f.buyingList();
        // 51 characters, one more than the column takes.
        const QString fiftyOne = QStringLiteral("Victorian brass oil lamp, etched glass shade, boxed");
        QCOMPARE(fiftyOne.size(), 51);

        int refused = 0;
        // The title is written straight into the record set, without the view, to show the engine
        // refuses it. refused stays 0 if no error is thrown, which fails the check.
        try {
            rs->edit();
            rs->setField(QStringLiteral("Item"), Value(fiftyOne));
        } catch (const RuntimeError &e) {
            refused = e.code;
        }
        // Ends the edit begun above, so the view receives the record set in its normal state.
        rs->cancelUpdate();
        QCOMPARE(refused, ErrorCode::FieldTooLong);

        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);
        QVERIFY(showModal(view, [&] {
            retype(view.itemTB, fiftyOne);
            // retype types key by key, so the box takes the first 50 characters and drops the last
            // one.
            QCOMPARE(view.itemTB->text(), fiftyOne.left(50));
            click(&view, QStringLiteral("cmdUpdate"));
            QVERIFY(!view.isVisible());
        }));
        // The 50 characters the box held are exactly what was stored, with no message.
        QCOMPARE(f.buyingColumn(QStringLiteral("Item")), QStringList{fiftyOne.left(50)});
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Another program holding the database: Update shows the engine's
    // error and loses nothing typed; once the lock is gone it saves.
    void lockedDatabaseLosesNothing()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        f.db->setBusyTimeout(100);
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());
        // The second connection is opened after the view has its rows, so nothing blocks loading
        // them.
        const auto other = f.folder.openSecondConnection();

        QVERIFY(showModal(view, [&] {
            retype(view.itemTB, QStringLiteral("Locked lamp"));
            retype(view.sellerNameTB, QStringLiteral("Lock Smith"));
            QTest::keyClicks(view.bidTB, QStringLiteral("7.5"));
            // The lock is taken after typing, so only the Update meets it.
            other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            click(&view, QStringLiteral("cmdUpdate"));

            QVERIFY(view.isVisible());
            QVERIFY(!f.platform->messages.isEmpty());
            // Any message during the lock must carry the locked error; how many is not fixed, only
            // that at least one was shown.
            for (const auto &m : f.platform->messages)
                QVERIFY2(m.text.startsWith(reportedError(ErrorCode::Locked)), qPrintable(m.text));
            QCOMPARE(view.itemTB->text(), QStringLiteral("Locked lamp"));
            QCOMPARE(view.sellerNameTB->text(), QStringLiteral("Lock Smith"));
            QCOMPARE(view.bidTB->text(), QStringLiteral("7.5"));

            // Ends the other connection's transaction so the database is free again.
            other->execute(QStringLiteral("COMMIT"));
            // Forgets the messages of the refused attempt, so the check after the view closes sees
            // only the second Update.
            f.platform->clear();
            click(&view, QStringLiteral("cmdUpdate"));
            QVERIFY(!view.isVisible());
        }));
        QCOMPARE(f.platform->messageTexts(), QStringList());
        QCOMPARE(f.buyingColumn(QStringLiteral("Item")), QStringList{QStringLiteral("Locked lamp")});
        QCOMPARE(f.buyingColumn(QStringLiteral("bid")), QStringList{QStringLiteral("7.5")});
        // Recorded once, with no e-mail and the row's ID "A": the refused attempt added no
        // contact.
        QCOMPARE(f.contacts(), QStringList{QStringLiteral("Lock Smith||A")});
    }

    // Apostrophes and double quotes are stored as typed, shown back as
    // stored, and the seller is recorded with them.
    void quotesStoredAndShownExactly()
    {
        Fixture f;
        const auto rs = f.buyingList();
        // The ID holds an apostrophe and a double quote, so the contact's Auction ID and the
        // lookup by ID are both tested with quotes.
        const QString id = QStringLiteral("7'\"-A");
        // Each entry names a box by objectName and the text typed into it. "txtFields(5)" is the
        // box whose text is checked against the stored Item below.
        const QStringList typed = {
            QStringLiteral("idTB=") + id,
            QStringLiteral("linkTB=https://auction.example/?q=\"a'b\""),
            QStringLiteral("txtFields(5)=Tom's \"best\" pen"),
            QStringLiteral("Text4=O'Fallon, \"MO\""),
            QStringLiteral("sellerNameTB=Pat \"Red\" O'Neil"),
            QStringLiteral("sellerEmailTB=o'neil@example.com"),
            QStringLiteral("Text7=Bob's \"Auctions\""),
        };
        const QString remarks = QStringLiteral("It's \"mint\".\nSecond 'line'.");
        const QString status = QStringLiteral("Shipped, \"awaiting\" O'Neil's reply");

        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);
        // addNew before showing, so the view opens on an empty new row; the list has no saved
        // rows.
        rs->addNew();
        QVERIFY(showModal(view, [&] {
            for (const QString &entry : typed) {
                const int eq = entry.indexOf(u'=');
                // The box is looked up by the name before '=', and the text after '=' is typed
                // into it.
                QTest::keyClicks(view.findChild<QLineEdit *>(entry.left(eq)), entry.mid(eq + 1));
            }
            view.Text1->setPlainText(remarks);
            QTest::keyClicks(view.Combo1->lineEdit(), status);
            click(&view, QStringLiteral("cmdUpdate"));
            QVERIFY(!view.isVisible());
        }));

        // Reads the saved auction by its ID from the buying table and checks field by field that
        // each quote survived.
        const auto auction = loadAuction(id, QStringLiteral("buying"));
        QCOMPARE(auction->Item.displayText(), QStringLiteral("Tom's \"best\" pen"));
        QCOMPARE(auction->SellerName, QStringLiteral("Pat \"Red\" O'Neil"));
        QCOMPARE(auction->Remarks.displayText(), remarks);
        QCOMPARE(auction->status, status);
        QCOMPARE(auction->HyperLink, QStringLiteral("https://auction.example/?q=\"a'b\""));
        QCOMPARE(f.contacts(), QStringList{QStringLiteral("Pat \"Red\" O'Neil|o'neil@example.com|") + id});

        // A second view over a fresh list, never shown: setRecordset alone fills the boxes, so
        // their texts can be read at once.
        BuyingView again;
        again.datPrimaryRS()->setRecordset(f.buyingList());
        QStringList shown;
        for (const QString &entry : typed) {
            const QString name = entry.left(entry.indexOf(u'='));
            shown.append(name + u'=' + again.findChild<QLineEdit *>(name)->text());
        }
        // The texts shown again equal the typed list exactly, objectNames included.
        QCOMPARE(shown, typed);
        QCOMPARE(again.Text1->toPlainText(), remarks);
        QCOMPARE(again.Combo1->currentText(), status);
    }

    // GO opens the link box's text with the shell, as typed; an empty link
    // is passed on all the same and nothing is shown.
    void goOpensTheLink_data()
    {
        QTest::addColumn<QString>("link");
        // An address with apostrophes is passed on unchanged.
        QTest::newRow("address") << QStringLiteral("https://auction.example/item/9?x='1'");
        QTest::newRow("empty") << QString();
    }

    void goOpensTheLink()
    {
        QFETCH(QString, link);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());
        QVERIFY(showModal(view, [&] {
            // Row A has no link, so the box holds exactly the typed text, or nothing in the empty
            // variant.
            QTest::keyClicks(view.linkTB, link);
            click(&view, QStringLiteral("Command3"));
            // GO leaves the view open.
            QVERIFY(view.isVisible());
            click(&view, QStringLiteral("cmdClose"));
        }));
        // The link was passed on exactly once and as typed, an empty one included.
        QCOMPARE(f.platform->opened, QStringList{link});
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // ---- Opened from the main window ---------------------------------------

    // The main window fills empty amounts with "0.00", "0.00" and "0" and
    // the total with quantity x bid + shipping as plain decimal text; the
    // view never recomputes the total, and the values put in are saved
    // with the row.
    void openedFromTheMainWindow_data()
    {
        // Which of the main window's data sources opens the view.
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("bid");
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QStringList>("boxes"); // bid, shipping, quantity
        QTest::addColumn<QString>("total");
        // Total: 2 x 12.50 + 3.00 = 28. The boxes show the stored amounts, such as "12.5", not the
        // text typed at insert.
        QTest::newRow("2 x 12.50 + 3.00") << 2 << true << QStringLiteral("2") << QStringLiteral("12.50")
                                          << QStringLiteral("3.00")
                                          << QStringList{QStringLiteral("12.5"), QStringLiteral("3"), QStringLiteral("2")}
                                          << QStringLiteral("28");
        // A row closing an hour after Now, reached through data source 4. Total 1 x 12.25 + 0 =
        // 12.25.
        QTest::newRow("1 x 12.25 + 0, ending today") << 4 << true << QStringLiteral("1") << QStringLiteral("12.25")
                                                     << QStringLiteral("0")
                                                     << QStringList{QStringLiteral("12.25"), QStringLiteral("0"),
                                                                    QStringLiteral("1")}
                                                     << QStringLiteral("12.25");
        // 3 x 0.3333 = 0.9999, plus 0.01 gives 1.0099, shown with all four decimals.
        QTest::newRow("3 x 0.3333 + 0.01") << 2 << true << QStringLiteral("3") << QStringLiteral("0.3333")
                                           << QStringLiteral("0.01")
                                           << QStringList{QStringLiteral("0.3333"), QStringLiteral("0.01"),
                                                          QStringLiteral("3")}
                                           << QStringLiteral("1.0099");
        // All three amounts are null: the main window fills the boxes with "0.00", "0.00" and "0",
        // and the total is "0".
        QTest::newRow("empty amounts") << 2 << true << QString() << QString() << QString()
                                       << QStringList{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0")}
                                       << QStringLiteral("0");
        // No row at all: the view opens on a row the main window starts, filled the same way.
        QTest::newRow("empty list") << 2 << false << QString() << QString() << QString()
                                    << QStringList{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0")}
                                    << QStringLiteral("0");
    }

    void openedFromTheMainWindow()
    {
        QFETCH(int, list);
        QFETCH(bool, hasRow);
        QFETCH(QString, quantity);
        QFETCH(QString, bid);
        QFETCH(QString, shipping);
        QFETCH(QStringList, boxes);
        QFETCH(QString, total);
        Fixture f;
        // Null for empty text, otherwise the parsed amount. The * assumes Money::parse succeeds,
        // which it does for every amount in the data.
        const auto amount = [](const QString &text) {
            return text.isEmpty() ? Value::null() : Value(*Money::parse(text));
        };
        if (hasRow)
            f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("T1")},
                                                {QStringLiteral("Close Date"), Value(Now.addSecs(3600))},
                                                {QStringLiteral("Quantity"),
                                                 quantity.isEmpty() ? Value::null() : Value(quantity.toInt())},
                                                {QStringLiteral("bid"), amount(bid)},
                                                {QStringLiteral("Shipping Cost"), amount(shipping)}});
        MainWindow *window = f.loadMainWindow();
        // The record source the main window opens the view over. The view must share its record
        // set rather than open one of its own.
        RecordSource *source = window->dataSource(list);

        bool ran = false;
        whenShown(QStringLiteral("frmbuying"), [&](QDialog *d) {
            auto *view = qobject_cast<BuyingView *>(d);
            QVERIFY(view);
            // The same record set object, not a copy: the view works on the main window's rows.
            QCOMPARE(view->datPrimaryRS()->recordset(), source->recordset());
            QCOMPARE(view->windowTitle(), QStringLiteral("Buying Detail"));
            QCOMPARE((QStringList{view->bidTB->text(), view->shippingCostTB->text(), view->numberOfItemsTB->text()}),
                     boxes);
            QCOMPARE(view->totalL->text(), total);
            // New amounts are typed, but the total keeps the value the main window put in.
            retype(view->bidTB, QStringLiteral("100"));
            retype(view->numberOfItemsTB, QStringLiteral("5"));
            QCOMPARE(view->totalL->text(), total);
            click(view, QStringLiteral("cmdClose"));
        }, &ran);
        // Opens the view modally. The hook above runs inside it and closes it with Done, then this
        // call returns.
        window->openDetailView(source);
        QVERIFY(ran);
        QCOMPARE(f.platform->messageTexts(), QStringList());
        // Done wrote the retyped bid and quantity to the only row, also in the "empty list"
        // variant.
        QCOMPARE(f.buyingColumn(QStringLiteral("bid")), QStringList{QStringLiteral("100")});
        QCOMPARE(f.buyingColumn(QStringLiteral("Quantity")), QStringList{QStringLiteral("5")});
        // Shipping is stored as filled by the main window: "0.00" reads back as "0", and "3.00" as
        // its plain text "3".
        QCOMPARE(f.buyingColumn(QStringLiteral("Shipping Cost")),
                 QStringList{shipping.isEmpty() ? QStringLiteral("0") : Money::parse(shipping)->toPlainText()});
    }

    // The total is always the shown row's, as stored: after a move with the
    // navigator or a Delete it never stays behind with the row left.
    void totalFollowsTheRow_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("button"); // a navigator button, or the view's Delete
        QTest::addColumn<QString>("shownId");
        QTest::addColumn<QString>("total");
        // From A, Next shows B: 1 x 0.50 + 25.98 = 26.48.
        QTest::newRow("Next") << 0 << QStringLiteral("Next") << QStringLiteral("B") << QStringLiteral("26.48");
        QTest::newRow("Previous") << 1 << QStringLiteral("Previous") << QStringLiteral("A") << QStringLiteral("28");
        QTest::newRow("First") << 3 << QStringLiteral("First") << QStringLiteral("A") << QStringLiteral("28");
        // From A, Last shows D: 3 x 1 + 0 = 3.
        QTest::newRow("Last") << 0 << QStringLiteral("Last") << QStringLiteral("D") << QStringLiteral("3");
        // C has no quantity, bid or shipping, so its total reads "0".
        QTest::newRow("onto a row without amounts") << 3 << QStringLiteral("Previous") << QStringLiteral("C")
                                                    << QStringLiteral("0");
        // Deleting B shows the last row, D, with D's total of 3.
        QTest::newRow("Delete") << 1 << QStringLiteral("cmdDelete") << QStringLiteral("D") << QStringLiteral("3");
        // Deleting D, the last row, shows C, the new last row, with C's total of 0.
        QTest::newRow("Delete the last") << 3 << QStringLiteral("cmdDelete") << QStringLiteral("C")
                                         << QStringLiteral("0");
    }

    void totalFollowsTheRow()
    {
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(QString, shownId);
        QFETCH(QString, total);
        Fixture f;
        // Totals as stored: A is 2 x 12.50 + 3 = 28, B is 26.48, C has no amounts, D is 3.
        const struct { const char *id; int quantity; const char *bid; const char *shipping; } rows[] = {
            {"A", 2, "12.50", "3"}, {"B", 1, "0.50", "25.98"}, {"C", 0, nullptr, nullptr}, {"D", 3, "1", "0"}};
        int day = 1;
        for (const auto &r : rows) {
            // A null pointer gives a null amount, which is how C gets no bid and no shipping.
            const auto amount = [](const char *text) { return text ? Value(*Money::parse(QString::fromLatin1(text))) : Value::null(); };
            f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value(r.id)},
                                                {QStringLiteral("Close Date"), Value(Now.addDays(day++))},
                                                {QStringLiteral("Quantity"), r.quantity ? Value(r.quantity) : Value::null()},
                                                {QStringLiteral("bid"), amount(r.bid)},
                                                {QStringLiteral("Shipping Cost"), amount(r.shipping)}});
        }
        MainWindow *window = f.loadMainWindow();
        RecordSource *source = window->dataSource(2);
        // The position is set on the main window's list before the view opens, so the view starts
        // on that row.
        source->recordset()->setAbsolutePosition(start);

        bool ran = false;
        whenShown(QStringLiteral("frmbuying"), [&](QDialog *d) {
            auto *view = qobject_cast<BuyingView *>(d);
            QVERIFY(view);
            // Some total must show before the button is clicked, so the check afterwards sees a
            // change, not a first fill.
            QVERIFY(!view->totalL->text().isEmpty());
            // Delete is the view's own button; the other buttons are the navigator's.
            QWidget *bar = button == u"cmdDelete" ? static_cast<QWidget *>(view) : view->navigator();
            click(bar, button);
            QCOMPARE(view->idTB->text(), shownId);
            QCOMPARE(view->totalL->text(), total);
        }, &ran);
        window->openDetailView(source);
        QVERIFY(ran);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Done on a new row the user typed nothing into stores nothing, whatever
    // the opener put into the boxes (zero amounts): a new row from the
    // list's double-click on an empty list, from File > New > Buyer, or from
    // the view's New. One he typed into is stored, with those amounts.
    void doneOnANewRow_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("typed"); // into the ID box
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("amounts"); // bid, shipping, quantity of the new row
        const QStringList none;
        const QStringList a{QStringLiteral("A")};
        // Three ways of reaching a new row with nothing typed. Nothing new is stored, and the
        // saved list is the expected one.
        for (const char *opening : {"empty list", "menu", "New"}) {
            // Only the empty-list opening starts with no saved row; the other two start with "A".
            const QStringList saved = QByteArray(opening) == "empty list" ? none : a;
            QTest::addRow("%s, nothing typed", opening) << QString::fromLatin1(opening) << saved << QString() << saved
                                                        << QStringList();
        }
        // Typed into a new row the main window started on an empty list: stored with the zero
        // amounts the opener filled in.
        QTest::newRow("empty list, typed") << QStringLiteral("empty list") << none << QStringLiteral("N1")
                                           << QStringList{QStringLiteral("N1")}
                                           << QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        // A row begun by the view's New has nothing filled in, so its amounts are stored as nulls.
        QTest::newRow("New, typed") << QStringLiteral("New") << a << QStringLiteral("N1")
                                    << QStringList{QStringLiteral("A"), QStringLiteral("N1")}
                                    << QStringList{QStringLiteral("<null>"), QStringLiteral("<null>"), QStringLiteral("<null>")};
    }

    void doneOnANewRow()
    {
        QFETCH(QString, opening);
        QFETCH(QStringList, saved);
        QFETCH(QString, typed);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, amounts);
        Fixture f;
        f.addAuctions(saved);
        MainWindow *window = f.loadMainWindow();
        RecordSource *list = window->dataSource(2);

        bool ran = false;
        whenShown(QStringLiteral("frmbuying"), [&](QDialog *d) {
            auto *view = qobject_cast<BuyingView *>(d);
            QVERIFY(view);
            // Only the "New" opening presses New; the other two arrive in the view already on a
            // new row.
            if (opening == u"New")
                click(view, QStringLiteral("cmdAdd"));
            // Each opening path must put the main window's list into adding mode before anything
            // is typed.
            QCOMPARE(list->recordset()->editMode(), EditMode::Adding);
            QTest::keyClicks(view->idTB, typed);
            click(view, QStringLiteral("cmdClose"));
            QVERIFY(!view->isVisible());
        }, &ran);
        // The menu's New Buyer action opens the view itself; no openDetailView call is needed
        // here.
        if (opening == u"menu")
            window->findChild<QAction *>(QStringLiteral("mnuNewBuyer"))->trigger();
        else
            window->openDetailView(list);
        QVERIFY(ran);
        QCOMPARE(f.platform->messageTexts(), QStringList());
        QCOMPARE(f.buyingColumn(QStringLiteral("ID")), ids);
        // Done ended the add whether or not it stored the row.
        QCOMPARE(list->recordset()->editMode(), EditMode::None);
        // Amounts are checked only in rows where something was typed, since otherwise no new row
        // exists to read.
        if (!amounts.isEmpty()) {
            QStringList stored;
            for (const char *column : {"bid", "Shipping Cost", "Quantity"})
                stored.append(f.buyingColumn(QString::fromLatin1(column)).last());
            QCOMPARE(stored, amounts);
        }
    }

    // ---- Date and time pickers ---------------------------------------------

    void pickerFamily_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("hasTime");
        // Each row checks the window built for one objectName, with its caption and whether it has
        // a time box.
        QTest::newRow("frmOpenCalendar") << QStringLiteral("frmOpenCalendar") << QStringLiteral("Open Date") << true;
        QTest::newRow("frmCloseCalendar") << QStringLiteral("frmCloseCalendar") << QStringLiteral("Close Date") << true;
        QTest::newRow("frmBuyingPaymentSentCalendar")
            << QStringLiteral("frmBuyingPaymentSentCalendar") << QStringLiteral("Payment Sent Date") << false;
        QTest::newRow("frmBuyingItemReceivedDateCalendar")
            << QStringLiteral("frmBuyingItemReceivedDateCalendar") << QStringLiteral("Item Received Date") << false;
        QTest::newRow("frmSellingOpenCalendar") << QStringLiteral("frmSellingOpenCalendar")
                                                << QStringLiteral("Open Date") << true;
        QTest::newRow("frmSellingCloseCalendar") << QStringLiteral("frmSellingCloseCalendar")
                                                 << QStringLiteral("Close Date") << true;
        QTest::newRow("frmSellingPaymentReceivedCalendar")
            << QStringLiteral("frmSellingPaymentReceivedCalendar") << QStringLiteral("Payment Received Date") << false;
        QTest::newRow("frmSellingItemShippedCalendar")
            << QStringLiteral("frmSellingItemShippedCalendar") << QStringLiteral("Item Shipped Date") << false;
    }

    // The eight members: caption, calendar, "Done!" and, for the open and
    // close dates, the time box; only the buying close date's calendar
    // carries a tool tip.
    void pickerFamily()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, hasTime);
        QLineEdit target;
        // The picker is made directly for a target box with no parent and is never shown;
        // unique_ptr deletes it at the end.
        std::unique_ptr<DatePicker> picker(DatePicker::create(name, &target, nullptr));
        QVERIFY(picker);
        QCOMPARE(picker->objectName(), name);
        QCOMPARE(picker->windowTitle(), caption);
        auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("Calendar1"));
        QVERIFY(calendar);
        // Only frmCloseCalendar's calendar has a tool tip; every other picker's is empty.
        QCOMPARE(calendar->toolTip(),
                 name == u"frmCloseCalendar" ? QStringLiteral("Click Close Date") : QString());
        auto *done = picker->findChild<QAbstractButton *>(QStringLiteral("Command1"));
        QVERIFY(done);
        QCOMPARE(done->text(), QStringLiteral("Done!"));
        // A time box exists exactly when the picker's kind is DateAndTime.
        QCOMPARE(picker->findChild<QLineEdit *>(QStringLiteral("Text1")) != nullptr, hasTime);
        QCOMPARE(picker->kind() == DatePicker::Kind::DateAndTime, hasTime);
    }

    // The picker opens on the box's date and time, or on today and
    // "12:00 AM"; closing it with its close box writes nothing.
    void pickerPreset_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        // An empty box presets the picker to Now's date, 15 May 2024, and the time "12:00 AM".
        QTest::newRow("empty box") << QStringLiteral("frmCloseCalendar") << QString() << Now.date()
                                   << QStringLiteral("12:00 AM");
        // "3:00 PM" from the box comes back in the time box as "03:00:00 PM", with a leading zero
        // and seconds.
        QTest::newRow("7/22/1998 3:00 PM") << QStringLiteral("frmCloseCalendar") << QStringLiteral("7/22/1998 3:00 PM")
                                           << QDate(1998, 7, 22) << QStringLiteral("03:00:00 PM");
        QTest::newRow("as the view shows a stored value")
            << QStringLiteral("frmOpenCalendar") << QStringLiteral("12/3/2023 11:05:09 AM") << QDate(2023, 12, 3)
            << QStringLiteral("11:05:09 AM");
        // A date without a time presets midnight, as "12:00:00 AM".
        QTest::newRow("date alone") << QStringLiteral("frmOpenCalendar") << QStringLiteral("12/31/2023")
                                    << QDate(2023, 12, 31) << QStringLiteral("12:00:00 AM");
        // Date-only pickers have no time box, so the expected time is empty.
        QTest::newRow("date only, empty") << QStringLiteral("frmBuyingPaymentSentCalendar") << QString() << Now.date()
                                          << QString();
        QTest::newRow("date only, set") << QStringLiteral("frmBuyingItemReceivedDateCalendar")
                                        << QStringLiteral("7/22/1998") << QDate(1998, 7, 22) << QString();
        QTest::newRow("selling close") << QStringLiteral("frmSellingCloseCalendar")
                                       << QStringLiteral("1/2/2003 11:59 PM") << QDate(2003, 1, 2)
                                       << QStringLiteral("11:59:00 PM");
    }

    void pickerPreset()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(QDate, date);
        QFETCH(QString, time);
        // No Fixture here: the clock is fixed by hand, and cleanup() clears it afterwards.
        Clock::setFixedNow(Now);
        // Records the messages of this case without a database or main window.
        auto *platform = ScriptedPlatform::install();
        QWidget owner;
        // The target box belongs to owner, which is passed to openDatePicker.
        QLineEdit target(box, &owner);

        bool ran = false;
        whenShown(name, [&](QDialog *picker) {
            QCOMPARE(picker->findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->selectedDate(), date);
            auto *timeBox = picker->findChild<QLineEdit *>(QStringLiteral("Text1"));
            QCOMPARE(timeBox ? timeBox->text() : QString(), time);
            // close() rather than Done!, so the picker must write nothing; the box is compared
            // with its old text below.
            picker->close();
        }, &ran);
        // Runs the picker modally for this box; the hook above runs inside it.
        openDatePicker(name, &target, &owner);
        QVERIFY(ran);
        QCOMPARE(target.text(), box);
        QCOMPARE(platform->messageTexts(), QStringList());
    }

    // "Done!" writes the short date, a blank and the time exactly as typed;
    // a time that is no time of day is refused with "Error: Invalid Time",
    // the picker stays open and the box keeps its text until the time is
    // corrected. The date-only kind writes the short date and closes.
    void pickerDone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QDate>("pick"); // invalid: leave the preset
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("byEnter"); // Enter in the time box instead of a click
        const QDate day(1998, 7, 22);
        // No date picked: Done! writes the preset, Now's date with "12:00 AM".
        QTest::newRow("empty box, preset as it is") << QStringLiteral("frmCloseCalendar") << QString() << QDate()
                                                    << QStringLiteral("12:00 AM") << false
                                                    << QStringLiteral("5/15/2024 12:00 AM") << false;
        // byEnter is true: Return in the time box accepts the picker just as Done! does.
        QTest::newRow("3:15 PM") << QStringLiteral("frmCloseCalendar") << QString() << day << QStringLiteral("3:15 PM")
                                 << false << QStringLiteral("7/22/1998 3:15 PM") << true;
        // A 24-hour time is written as typed, "15:15", not turned into a 12-hour time.
        QTest::newRow("15:15 as typed") << QStringLiteral("frmOpenCalendar") << QStringLiteral("7/4/2024 1:00:00 PM")
                                        << day << QStringLiteral("15:15") << false << QStringLiteral("7/22/1998 15:15")
                                        << false;
        // Refused at first. The written value comes from the correction below, "3:15 PM", with the
        // date picked, 7/22/1998.
        QTest::newRow("25:61") << QStringLiteral("frmCloseCalendar") << QStringLiteral("7/4/2024 1:00:00 PM") << day
                               << QStringLiteral("25:61") << true << QStringLiteral("7/22/1998 3:15 PM") << false;
        QTest::newRow("empty time") << QStringLiteral("frmOpenCalendar") << QString() << day << QString() << true
                                    << QStringLiteral("7/22/1998 3:15 PM") << false;
        QTest::newRow("words") << QStringLiteral("frmSellingOpenCalendar") << QStringLiteral("1/1/2020") << day
                               << QStringLiteral("tea time") << true << QStringLiteral("7/22/1998 3:15 PM") << false;
        // Date-only picker: the short date alone, with no blank and no time.
        QTest::newRow("date only") << QStringLiteral("frmBuyingPaymentSentCalendar") << QString() << day << QString()
                                   << false << QStringLiteral("7/22/1998") << false;
        QTest::newRow("date only, replacing") << QStringLiteral("frmBuyingItemReceivedDateCalendar")
                                              << QStringLiteral("1/1/2020") << QDate(2024, 12, 31) << QString() << false
                                              << QStringLiteral("12/31/2024") << false;
    }

    void pickerDone()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(QDate, pick);
        QFETCH(QString, time);
        QFETCH(bool, refused);
        QFETCH(QString, written);
        QFETCH(bool, byEnter);
        Clock::setFixedNow(Now);
        auto *platform = ScriptedPlatform::install();
        QWidget owner;
        QLineEdit target(box, &owner);

        bool ran = false;
        whenShown(name, [&](QDialog *picker) {
            // Null for date-only pickers, whose rows neither type a time nor use Enter.
            auto *timeBox = picker->findChild<QLineEdit *>(QStringLiteral("Text1"));
            if (pick.isValid())
                picker->findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->setSelectedDate(pick);
            if (timeBox)
                retype(timeBox, time);
            if (byEnter)
                QTest::keyClick(timeBox, Qt::Key_Return);
            else
                click(picker, QStringLiteral("Command1"));
            if (!refused) {
                QVERIFY(!picker->isVisible());
                // Leaves the hook only. The outer checks then compare what was written and the
                // message count.
                return;
            }
            QVERIFY(picker->isVisible());
            QCOMPARE(platform->messageTexts(), QStringList{QStringLiteral("Error: Invalid Time")});
            QCOMPARE(platform->messages[0].icon, MsgIcon::None);
            QCOMPARE(platform->messages[0].buttons, MsgButtons::Ok);
            // While the time is refused, the box still holds its old text.
            QCOMPARE(target.text(), box);
            // The correction every refused row shares, so their written value ends in "3:15 PM".
            retype(timeBox, QStringLiteral("3:15 PM"));
            click(picker, QStringLiteral("Command1"));
            QVERIFY(!picker->isVisible());
        }, &ran);
        openDatePicker(name, &target, &owner);
        QVERIFY(ran);
        QCOMPARE(target.text(), written);
        // A refused time gives exactly one message; an accepted one gives none.
        QCOMPARE(platform->messages.size(), refused ? 1 : 0);
    }

    // What a picker writes is saved with the row, read back from the
    // database, and presets the picker to the same date and time again.
    void pickerRoundTrip_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QString>("presetTime");
        // The picker writes "7/4/2024 3:15 PM", the row stores 15:15, and the picker reopened
        // shows "03:15:00 PM".
        QTest::newRow("close date") << QStringLiteral("Command2") << QStringLiteral("frmCloseCalendar")
                                    << QStringLiteral("closeDateTimeTB") << QStringLiteral("Close Date")
                                    << QDate(2024, 7, 4) << QStringLiteral("3:15 PM") << QStringLiteral("7/4/2024 3:15 PM")
                                    << QDateTime(QDate(2024, 7, 4), QTime(15, 15)) << QStringLiteral("03:15:00 PM");
        // "15:15" is written as typed, but once saved and read back it presets as "03:15:00 PM".
        QTest::newRow("open date, 24-hour time")
            << QStringLiteral("Command1") << QStringLiteral("frmOpenCalendar") << QStringLiteral("openDateTimeTB")
            << QStringLiteral("Open Date") << QDate(1998, 7, 22) << QStringLiteral("15:15")
            << QStringLiteral("7/22/1998 15:15") << QDateTime(QDate(1998, 7, 22), QTime(15, 15))
            << QStringLiteral("03:15:00 PM");
        QTest::newRow("open date at midnight")
            << QStringLiteral("Command1") << QStringLiteral("frmOpenCalendar") << QStringLiteral("openDateTimeTB")
            << QStringLiteral("Open Date") << QDate(2024, 1, 31) << QStringLiteral("12:00 AM")
            << QStringLiteral("1/31/2024 12:00 AM") << QDateTime(QDate(2024, 1, 31), QTime(0, 0))
            << QStringLiteral("12:00:00 AM");
        // Date-only: stored at midnight of that date, with no time in the box or the preset.
        QTest::newRow("payment sent") << QStringLiteral("Command4") << QStringLiteral("frmBuyingPaymentSentCalendar")
                                      << QStringLiteral("paymentSentTB") << QStringLiteral("Payment Sent Date")
                                      << QDate(2024, 5, 20) << QString() << QStringLiteral("5/20/2024")
                                      << QDateTime(QDate(2024, 5, 20), QTime(0, 0)) << QString();
        QTest::newRow("item received") << QStringLiteral("Command5")
                                       << QStringLiteral("frmBuyingItemReceivedDateCalendar")
                                       << QStringLiteral("itemReceivedTB") << QStringLiteral("Item Received Date")
                                       << QDate(2024, 12, 31) << QString() << QStringLiteral("12/31/2024")
                                       << QDateTime(QDate(2024, 12, 31), QTime(0, 0)) << QString();
    }

    void pickerRoundTrip()
    {
        QFETCH(QString, button);
        QFETCH(QString, picker);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QDate, date);
        QFETCH(QString, time);
        QFETCH(QString, written);
        QFETCH(QDateTime, stored);
        QFETCH(QString, presetTime);
        Fixture f;
        f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("RT")}});

        {
            BuyingView view;
            view.datPrimaryRS()->setRecordset(f.buyingList());
            QVERIFY(showModal(view, [&] {
                bool ran = false;
                whenShown(picker, [&](QDialog *d) {
                    d->findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->setSelectedDate(date);
                    if (auto *timeBox = d->findChild<QLineEdit *>(QStringLiteral("Text1")))
                        retype(timeBox, time);
                    click(d, QStringLiteral("Command1"));
                }, &ran);
                click(&view, button);
                QVERIFY(ran);
                // The bound box holds the picker's text before anything is saved.
                QCOMPARE(view.findChild<QLineEdit *>(box)->text(), written);
                // Update saves the row and closes the view, which ends showModal.
                click(&view, QStringLiteral("cmdUpdate"));
            }));
        }
        const auto rows = f.rows(QStringLiteral("SELECT [%1] FROM buying").arg(column));
        QCOMPARE(rows.size(), 1);
        // The column holds the date and time as a value, compared here with the expected
        // QDateTime.
        QCOMPARE(rows[0][0].toDateTime(), stored);

        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());
        QVERIFY(showModal(view, [&] {
            bool ran = false;
            whenShown(picker, [&](QDialog *d) {
                QCOMPARE(d->findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->selectedDate(), date);
                auto *timeBox = d->findChild<QLineEdit *>(QStringLiteral("Text1"));
                QCOMPARE(timeBox ? timeBox->text() : QString(), presetTime);
                // close() without Done!, so reopening writes nothing; the column is checked
                // unchanged below.
                d->close();
            }, &ran);
            click(&view, button);
            QVERIFY(ran);
            click(&view, QStringLiteral("cmdClose"));
        }));
        QCOMPARE(f.platform->messageTexts(), QStringList());
        // Reopening the picker and closing the view with Done left the stored value as it was.
        QCOMPARE(f.rows(QStringLiteral("SELECT [%1] FROM buying").arg(column))[0][0].toDateTime(), stored);
    }

    // ---- Close in the site's time zone --------------------------------------

    // A close typed as the site shows it, in its zone: the box and
    // [Close Date] get the local time (New York here), buyingAlarms the zone
    // and the site's time, keeping the row's further warnings. Shown again,
    // the view shows the site's time and the picker opens on it.
    void closeInTheSiteZone_data()
    {
        QTest::addColumn<QString>("zone"); // as typed into the zone box
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("alarmRow"); // a buyingAlarms row with further warnings first
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("localClose");
        QTest::addColumn<QString>("stored"); // buyingAlarms: zone | site's time | Alarm2 | Alarm3
        QTest::addColumn<QString>("siteTime");
        // 10 PM in Los Angeles on 15 Dec is 1 AM on 16 Dec in New York, three hours later.
        QTest::newRow("Los Angeles, next day in New York")
            << "America/Los_Angeles" << QDate(2026, 12, 15) << "10:00 PM" << false << "12/16/2026 1:00:00 AM"
            << "2026-12-16 01:00:00" << "America/Los_Angeles|2026-12-15 22:00:00|<null>|<null>"
            << "Site time: 12/15/2026 10:00 PM (America/Los_Angeles)";
        // 20:00 in Berlin (CET, UTC+1) is 19:00 UTC, which is 3 PM in New York on EDT (UTC-4). The
        // row's further warnings, 30 and 5, are kept.
        QTest::newRow("Berlin still on CET, New York on EDT, warnings kept")
            << "Europe/Berlin" << QDate(2026, 3, 20) << "20:00" << true << "3/20/2026 3:00:00 PM"
            << "2026-03-20 15:00:00" << "Europe/Berlin|2026-03-20 20:00:00|30|5"
            << "Site time: 3/20/2026 8:00 PM (Europe/Berlin)";
        // 22:00 in Kolkata (UTC+5:30) is 16:30 UTC, which is 11:30 AM in New York (UTC-5). The
        // lower-case zone is stored as "Asia/Kolkata".
        QTest::newRow("Kolkata, typed in small letters")
            << "asia/kolkata" << QDate(2026, 12, 15) << "10:00 PM" << true << "12/15/2026 11:30:00 AM"
            << "2026-12-15 11:30:00" << "Asia/Kolkata|2026-12-15 22:00:00|30|5"
            << "Site time: 12/15/2026 10:00 PM (Asia/Kolkata)";
        // 2:30 AM on 8 Mar 2026 does not exist in Los Angeles. The view reads it with the offset
        // before the change, UTC-8, giving 10:30 UTC, which is 6:30 AM in New York (EDT). The
        // site's time is stored as typed.
        QTest::newRow("hour the site's clocks skip")
            << "America/Los_Angeles" << QDate(2026, 3, 8) << "2:30 AM" << false << "3/8/2026 6:30:00 AM"
            << "2026-03-08 06:30:00" << "America/Los_Angeles|2026-03-08 02:30:00|<null>|<null>"
            << "Site time: 3/8/2026 2:30 AM (America/Los_Angeles)";
    }

    void closeInTheSiteZone()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, date);
        QFETCH(QString, time);
        QFETCH(bool, alarmRow);
        QFETCH(QString, box);
        QFETCH(QString, localClose);
        QFETCH(QString, stored);
        QFETCH(QString, siteTime);
        ZoneFixture f;
        f.addAuction(QStringLiteral("Z1"), QStringLiteral("eBay"));
        // A buyingAlarms row with further warnings but no zone, so the case shows the zone is
        // written into it without losing them.
        if (alarmRow)
            f.insert(QStringLiteral("buyingAlarms"), {{QStringLiteral("ID"), Value("Z1")},
                                                      {QStringLiteral("Alarm2"), Value(30)},
                                                      {QStringLiteral("Alarm3"), Value(5)}});

        f.inView([&](BuyingView &view) {
            // Before a zone is chosen, the site-time label is empty.
            QCOMPARE(view.lblZoneClose->text(), QString());
            f.pickClose(view, [&](QDialog *d) {
                // With no zone for the auction and none for its site, the picker starts on "Local
                // time".
                QCOMPARE(zoneBox(d)->currentText(), QStringLiteral("Local time"));
                setClose(d, date, time);
                // Typed as in the data row; in the Kolkata row it is in small letters.
                zoneBox(d)->setEditText(zone);
                click(d, QStringLiteral("Command1"));
                QVERIFY(!d->isVisible());
            });
            QCOMPARE(view.closeDateTimeTB->text(), box);
            // Set as soon as the picker closes, before anything is saved.
            QCOMPARE(view.lblZoneClose->text(), siteTime);
            // Saves the row and the zone row, and closes the view.
            click(&view, QStringLiteral("cmdUpdate"));
        });
        QCOMPARE(f.platform->messageTexts(), QStringList());
        QCOMPARE(f.closeDates(), QStringList{localClose});
        QCOMPARE(f.alarmRows(), QStringList{QStringLiteral("Z1|") + stored});

        // The zone as it was stored, which the reopened picker must show as its current text.
        const QString storedZone = stored.section(u'|', 0, 0);
        f.inView([&](BuyingView &view) {
            QCOMPARE(view.lblZoneClose->text(), siteTime);
            f.pickClose(view, [&](QDialog *d) {
                QCOMPARE(zoneBox(d)->currentText(), storedZone);
                QCOMPARE(d->findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->selectedDate(), date);
                // The time box shows the typed time as DateText formats a time of day, rather than
                // the text that was typed.
                QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(),
                         DateText::timeOfDay(*DateText::parseTime(time)));
                d->close();
            });
            click(&view, QStringLiteral("cmdClose"));
        });
        // Reopening and closing with Done changed neither the local close nor the zone row.
        QCOMPARE(f.closeDates(), QStringList{localClose});
        QCOMPARE(f.alarmRows(), QStringList{QStringLiteral("Z1|") + stored});
    }

    // "Use this zone for every auction of <site>" keeps the zone for the
    // site; a new auction of that site then starts in it, while an existing
    // auction without a zone stays local time whatever is edited.
    void siteZoneOfferedAndStored()
    {
        ZoneFixture f;
        // Two auctions of the same site, so the site's zone can be seen offered to the one that
        // has no zone yet.
        f.addAuction(QStringLiteral("A1"), QStringLiteral("eBay"));
        f.addAuction(QStringLiteral("A2"), QStringLiteral("eBay"));

        f.inView([&](BuyingView &view) {
            f.pickClose(view, [&](QDialog *d) {
                auto *forSite = d->findChild<QCheckBox *>(QStringLiteral("chkSiteZone"));
                // The site option is shown and names the row's site.
                QVERIFY(forSite && forSite->isVisible());
                QCOMPARE(forSite->text(), QStringLiteral("Use this zone for every auction of eBay"));
                // No site zone yet: every zone follows local time.
                QCOMPARE(zoneBox(d)->itemText(1), QString::fromLatin1(QTimeZone::availableTimeZoneIds().first()));
                setClose(d, QDate(2026, 12, 15), QStringLiteral("10:00 PM"));
                // Los Angeles for A1; ticking the box below also keeps it for every eBay auction.
                zoneBox(d)->setEditText(QStringLiteral("America/Los_Angeles"));
                forSite->setChecked(true);
                click(d, QStringLiteral("Command1"));
            });
            click(&view, QStringLiteral("cmdUpdate"));
        });
        // One site row, with the zone picked for A1.
        QCOMPARE(f.siteZones(), QStringList{QStringLiteral("eBay|America/Los_Angeles")});

        f.inView([&](BuyingView &view) {
            // A2, zoneless: offered the site's zone, but not in it.
            view.datPrimaryRS()->navigate(RecordAction::MoveLast);
            QCOMPARE(view.idTB->text(), QStringLiteral("A2"));
            QCOMPARE(view.lblZoneClose->text(), QString());
            f.pickClose(view, [&](QDialog *d) {
                // A2 stays on local time, but the site's zone is offered first in the list, at
                // item 1.
                QCOMPARE(zoneBox(d)->currentText(), QStringLiteral("Local time"));
                QCOMPARE(zoneBox(d)->itemText(1), QStringLiteral("America/Los_Angeles"));
                // No zone is chosen, so 9 PM is stored as a local 21:00.
                setClose(d, QDate(2026, 12, 20), QStringLiteral("9:00 PM"));
                click(d, QStringLiteral("Command1"));
            });
            // Editing another box and saving must not give A2 the site's zone.
            retype(view.itemTB, QStringLiteral("Edited"));
            click(&view, QStringLiteral("cmdUpdate"));
        });
        // A1 closes locally at 1 AM on 16 Dec (10 PM in Los Angeles); A2 at 21:00 on 20 Dec.
        QCOMPARE(f.closeDates(), (QStringList{"2026-12-16 01:00:00", "2026-12-20 21:00:00"}));
        // Only A1 has a zone row: A2 got none from its site.
        QCOMPARE(f.alarmRows(), QStringList{QStringLiteral("A1|America/Los_Angeles|2026-12-15 22:00:00|<null>|<null>")});

        f.inView([&](BuyingView &view) {
            click(&view, QStringLiteral("cmdAdd"));
            QTest::keyClicks(view.idTB, QStringLiteral("N1"));
            // The site typed in capitals still finds eBay's zone, so the new row's picker starts
            // in Los Angeles time.
            QTest::keyClicks(view.Text7, QStringLiteral("EBAY"));
            f.pickClose(view, [&](QDialog *d) {
                QCOMPARE(zoneBox(d)->currentText(), QStringLiteral("America/Los_Angeles"));
                setClose(d, QDate(2026, 12, 24), QStringLiteral("6:00 PM"));
                click(d, QStringLiteral("Command1"));
            });
            // 6 PM in Los Angeles is 9 PM in New York, the text the close box shows.
            QCOMPARE(view.closeDateTimeTB->text(), QStringLiteral("12/24/2026 9:00:00 PM"));
            click(&view, QStringLiteral("cmdUpdate"));
        });
        QCOMPARE(f.platform->messageTexts(), QStringList());
        // The new auction N1 got a zone row of its own with the site's time 18:00.
        QCOMPARE(f.alarmRows(), (QStringList{"A1|America/Los_Angeles|2026-12-15 22:00:00|<null>|<null>",
                                             "N1|America/Los_Angeles|2026-12-24 18:00:00|<null>|<null>"}));
    }

    // A zone no list holds is refused and the picker stays open. A new
    // zone with the same local time changes no box: the zone alone is saved
    // when the view closes. Back to local time, the zone goes, the further
    // warnings stay.
    void zoneChangesSaved()
    {
        ZoneFixture f;
        f.addAuction(QStringLiteral("Z1"), QStringLiteral("eBay"));
        // The auction's zone row: Los Angeles, site time 10 PM on 15 Dec, a second warning of 30
        // and no third.
        f.insert(QStringLiteral("buyingAlarms"), {{QStringLiteral("ID"), Value("Z1")},
                                                  {QStringLiteral("Close Zone"), Value("America/Los_Angeles")},
                                                  {QStringLiteral("Zone Close Date"), Value("2026-12-15 22:00:00")},
                                                  {QStringLiteral("Alarm2"), Value(30)}});
        // The stored local close matches that zone row: 10 PM in Los Angeles is 1 AM in New York.
        f.db->execute(QStringLiteral("UPDATE buying SET [Close Date] = '2026-12-16 01:00:00'"));

        f.inView([&](BuyingView &view) {
            f.pickClose(view, [&](QDialog *d) {
                QCOMPARE(zoneBox(d)->currentText(), QStringLiteral("America/Los_Angeles"));
                // A zone that is in no list is refused with "Error: Invalid Time Zone", and the
                // picker stays open.
                zoneBox(d)->setEditText(QStringLiteral("Mars/Olympus_Mons"));
                click(d, QStringLiteral("Command1"));
                QVERIFY(d->isVisible());
                QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Error: Invalid Time Zone")});
                // Midnight in Chicago is 1 AM in New York, as before.
                setClose(d, QDate(2026, 12, 16), QStringLiteral("12:00 AM"));
                zoneBox(d)->setEditText(QStringLiteral("America/Chicago"));
                click(d, QStringLiteral("Command1"));
                QVERIFY(!d->isVisible());
            });
            QCOMPARE(view.closeDateTimeTB->text(), QStringLiteral("12/16/2026 1:00:00 AM"));
            // The local close is unchanged, so the view's row has no pending edit; only the zone
            // row changes.
            QVERIFY(!view.datPrimaryRS()->isDirty());
            click(&view, QStringLiteral("cmdClose"));
        });
        // Done saved the new zone and the site time of midnight, and kept the second warning of
        // 30.
        QCOMPARE(f.alarmRows(), QStringList{QStringLiteral("Z1|America/Chicago|2026-12-16 00:00:00|30|<null>")});

        f.inView([&](BuyingView &view) {
            f.pickClose(view, [&](QDialog *d) {
                setClose(d, QDate(2026, 12, 16), QStringLiteral("9:00 AM"));
                // Index 0 is "Local time".
                zoneBox(d)->setCurrentIndex(0);
                click(d, QStringLiteral("Command1"));
            });
            // Back on local time, the site-time label is empty again.
            QCOMPARE(view.lblZoneClose->text(), QString());
            click(&view, QStringLiteral("cmdUpdate"));
        });
        QCOMPARE(f.closeDates(), QStringList{QStringLiteral("2026-12-16 09:00:00")});
        // Zone and site time are cleared; the second warning of 30 stays in the row.
        QCOMPARE(f.alarmRows(), QStringList{QStringLiteral("Z1|<null>|<null>|30|<null>")});
        // Still the one message from the refused zone; the other changes showed none.
        QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("Error: Invalid Time Zone")});
    }

    // ---- Alarm options -----------------------------------------------------

    // "&Alarms" saves the row first, so a new auction is in buying with the
    // table's alarm defaults before its alarm is read.
    void alarmsSaveANewAuctionFirst()
    {
        Fixture f;
        const auto rs = f.buyingList();
        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);
        // The view opens on a new row with nothing stored yet.
        rs->addNew();

        QVERIFY(showModal(view, [&] {
            QTest::keyClicks(view.idTB, QStringLiteral("NEW-1"));
            QTest::keyClicks(view.itemTB, QStringLiteral("Lamp"));
            bool ran = false;
            whenShown(QStringLiteral("frmAlarmOption"), [&](QDialog *d) {
                // Inside the alarm window the row is already stored, with what was typed before
                // the click.
                QCOMPARE(f.buyingColumn(QStringLiteral("ID")), QStringList{QStringLiteral("NEW-1")});
                QCOMPARE(f.buyingColumn(QStringLiteral("Item")), QStringList{QStringLiteral("Lamp")});
                QCOMPARE(d->windowTitle(), QStringLiteral("Alarms"));
                auto *slider = d->findChild<QSlider *>(QStringLiteral("Slider1"));
                // Minutes and state come from the table's defaults for the new row: 15 minutes,
                // disabled.
                QCOMPARE(slider->value(), 15);
                QCOMPARE(d->findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("15"));
                QCOMPARE(d->findChild<QLabel *>(QStringLiteral("idLabel"))->text(), QStringLiteral("NEW-1"));
                QVERIFY(d->findChild<QRadioButton *>(QStringLiteral("Option2"))->isChecked());
                // Option2 is checked, so the slider cannot be moved.
                QVERIFY(!slider->isEnabled());
                click(d, QStringLiteral("Command2"));
            }, &ran);
            click(&view, QStringLiteral("Command8"));
            QVERIFY(ran);
            // Closing the alarm window leaves the view open on the saved row.
            QVERIFY(view.isVisible());
            click(&view, QStringLiteral("cmdClose"));
        }));
        QCOMPARE(f.buyingColumn(QStringLiteral("ID")), QStringList{QStringLiteral("NEW-1")});
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Without an ID there is no alarm: the message, and no window.
    void alarmsNeedAnId_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::newRow("saved row") << false;
        QTest::newRow("new row") << true;
    }

    void alarmsNeedAnId()
    {
        QFETCH(bool, newRow);
        Fixture f;
        if (!newRow)
            f.insert(QStringLiteral("buying"), {{QStringLiteral("Item"), Value("Lamp")}});
        const auto rs = f.buyingList();
        BuyingView view;
        view.datPrimaryRS()->setRecordset(rs);
        if (newRow)
            rs->addNew();
        // Watches for the alarm window while the case runs, and closes it at once if it ever comes
        // up.
        WindowSpy spy(QStringLiteral("frmAlarmOption"));

        QVERIFY(showModal(view, [&] {
            if (newRow)
                QTest::keyClicks(view.itemTB, QStringLiteral("Lamp"));
            click(&view, QStringLiteral("Command8"));
            // The wording is compared exactly as the view shows it.
            QCOMPARE(f.platform->messageTexts(),
                     QStringList{QStringLiteral("You must give this auction a ID to enabled a alarm.")});
            QCOMPARE(f.platform->messages[0].icon, MsgIcon::Information);
            QVERIFY(view.isVisible());
            click(&view, QStringLiteral("cmdClose"));
        }));
        // The alarm window never came up, in either variant.
        QCOMPARE(spy.shown, 0);
        // The row was saved before the ID was looked at.
        QCOMPARE(f.buyingColumn(QStringLiteral("Item")), QStringList{QStringLiteral("Lamp")});
    }

    // The window shows the stored minutes and state: the slider and Label4
    // agree, the slider is enabled exactly when the alarm is. Minutes that
    // are missing or outside 1 to 60 still show a value the slider can take.
    void alarmOptionsShowTheStoredAlarm_data()
    {
        QTest::addColumn<QVariant>("alarm");
        QTest::addColumn<QVariant>("enabled");
        QTest::addColumn<int>("minutes"); // 0: any value from 1 to 60
        QTest::addColumn<bool>("armed");
        QTest::newRow("30, disabled") << QVariant(30) << QVariant(false) << 30 << false;
        QTest::newRow("45, enabled") << QVariant(45) << QVariant(true) << 45 << true;
        QTest::newRow("1, enabled") << QVariant(1) << QVariant(true) << 1 << true;
        QTest::newRow("60, disabled") << QVariant(60) << QVariant(false) << 60 << false;
        // Neither minutes nor state stored: unarmed, and the slider shows some value from 1 to 60.
        QTest::newRow("never set") << QVariant() << QVariant() << 0 << false;
        // 0 minutes is outside the slider's range, so only the range is checked; the alarm shows
        // as enabled.
        QTest::newRow("0, enabled") << QVariant(0) << QVariant(true) << 0 << true;
        QTest::newRow("61") << QVariant(61) << QVariant(false) << 0 << false;
        QTest::newRow("-5") << QVariant(-5) << QVariant(true) << 0 << true;
    }

    void alarmOptionsShowTheStoredAlarm()
    {
        QFETCH(QVariant, alarm);
        QFETCH(QVariant, enabled);
        QFETCH(int, minutes);
        QFETCH(bool, armed);
        Fixture f;
        f.insert(QStringLiteral("buying"),
                 {{QStringLiteral("ID"), Value("AL-1")},
                  {QStringLiteral("Alarm"), alarm.isValid() ? Value(alarm.toInt()) : Value::null()},
                  {QStringLiteral("Alarm Enabled"), enabled.isValid() ? Value(enabled.toBool()) : Value::null()}});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            bool ran = false;
            whenShown(QStringLiteral("frmAlarmOption"), [&](QDialog *d) {
                auto *slider = d->findChild<QSlider *>(QStringLiteral("Slider1"));
                const QString label = d->findChild<QLabel *>(QStringLiteral("Label4"))->text();
                // Exact minutes are compared only where the data gives them; 0 means any value in
                // range will do.
                if (minutes)
                    QCOMPARE(slider->value(), minutes);
                // On failure the message prints the slider's value.
                QVERIFY2(slider->value() >= 1 && slider->value() <= 60, qPrintable(QString::number(slider->value())));
                // Label4 shows the slider's own number.
                QCOMPARE(label, QString::number(slider->value()));
                QCOMPARE(d->findChild<QLabel *>(QStringLiteral("idLabel"))->text(), QStringLiteral("AL-1"));
                QCOMPARE(d->findChild<QRadioButton *>(QStringLiteral("Option1"))->isChecked(), armed);
                QCOMPARE(d->findChild<QRadioButton *>(QStringLiteral("Option2"))->isChecked(), !armed);
                // The slider is enabled exactly when Option1 is checked.
                QCOMPARE(slider->isEnabled(), armed);
                click(d, QStringLiteral("Command2"));
            }, &ran);
            click(&view, QStringLiteral("Command8"));
            QVERIFY(ran);
            click(&view, QStringLiteral("cmdClose"));
        }));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Apply that the engine refuses (another program holds the database):
    // the engine's error, the window stays open, and a later Apply saves.
    void alarmApplyRefusedIsReported()
    {
        Fixture f;
        // The row stores 30 minutes; a refused Apply must leave this value.
        f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("A")}, {QStringLiteral("Alarm"), Value(30)}});
        f.db->setBusyTimeout(100);
        const auto other = f.folder.openSecondConnection();
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            bool ran = false;
            whenShown(QStringLiteral("frmAlarmOption"), [&](QDialog *d) {
                // Moved to 12 before the lock, so the refused Apply tries to write 12.
                d->findChild<QSlider *>(QStringLiteral("Slider1"))->setValue(12);
                other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
                // Apply runs while the other connection holds the database; ROLLBACK frees it
                // afterwards.
                click(d, QStringLiteral("Command1"));
                other->execute(QStringLiteral("ROLLBACK"));
                QVERIFY(d->isVisible());
                QCOMPARE(f.platform->messages.size(), 1);
                QVERIFY2(f.platform->messages[0].text.startsWith(reportedError(ErrorCode::Locked)),
                         qPrintable(f.platform->messages[0].text));
                // One locked message, and the stored minutes are still 30.
                QCOMPARE(f.buyingColumn(QStringLiteral("Alarm")), QStringList{QStringLiteral("30")});

                // A second Apply, with the database free, writes 12 and shows no message.
                click(d, QStringLiteral("Command1"));
                QCOMPARE(f.platform->messages.size(), 1);
                QCOMPARE(f.buyingColumn(QStringLiteral("Alarm")), QStringList{QStringLiteral("12")});
                click(d, QStringLiteral("Command2"));
            }, &ran);
            click(&view, QStringLiteral("Command8"));
            QVERIFY(ran);
            click(&view, QStringLiteral("cmdClose"));
        }));
    }

    // The further warnings are read and written beside the auction: Apply
    // keeps the auction's time zone in the same row, "off" stores none, and
    // they follow the alarm's choice of enabled.
    void furtherWarningsBesideTheAuction_data()
    {
        QTest::addColumn<bool>("zoned");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("third");
        QTest::addColumn<QString>("stored"); // Close Zone|Alarm2|Alarm3
        // No zone row at first: Apply creates one with an empty zone and warnings 15 and 2.
        QTest::newRow("new row") << false << 15 << 2 << QStringLiteral("|15|2");
        // Zone kept; a third warning of 0 is stored as nothing.
        QTest::newRow("zone kept") << true << 30 << 0 << QStringLiteral("Europe/Berlin|30|");
        // Both warnings at 0: neither is stored, and the zone stays.
        QTest::newRow("both off") << true << 0 << 0 << QStringLiteral("Europe/Berlin||");
    }

    void furtherWarningsBesideTheAuction()
    {
        QFETCH(bool, zoned);
        QFETCH(int, second);
        QFETCH(int, third);
        QFETCH(QString, stored);
        Fixture f;
        f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("W-1")},
                                            {QStringLiteral("Alarm"), Value(60)},
                                            {QStringLiteral("Alarm Enabled"), Value(true)}});
        // A zone row with a second warning of 5, which the window must show before anything is
        // changed.
        if (zoned)
            f.db->execute(QStringLiteral("INSERT INTO buyingAlarms ([ID], [Close Zone], [Zone Close Date], [Alarm2]) "
                                         "VALUES ('W-1', 'Europe/Berlin', '2026-12-20 20:00:00', 5)"));
        // Formats the one zone row as "zone|Alarm2|Alarm3". A different row count is shown as "n
        // rows" instead, so the comparison names the count.
        const auto row = [&] {
            const auto rows = f.rows(QStringLiteral("SELECT [Close Zone], [Alarm2], [Alarm3] FROM buyingAlarms"));
            return rows.size() == 1 ? rows[0][0].displayText() + u'|' + rows[0][1].displayText() + u'|'
                                          + rows[0][2].displayText()
                                    : QStringLiteral("%1 rows").arg(rows.size());
        };

        AlarmOptionsWindow window;
        // Loads the window for W-1 with 60 minutes and the alarm enabled, without showing it.
        window.showValues(QStringLiteral("W-1"), 60, true);
        auto *spin2 = window.findChild<QSpinBox *>(QStringLiteral("spnAlarm2"));
        auto *spin3 = window.findChild<QSpinBox *>(QStringLiteral("spnAlarm3"));
        QVERIFY(spin2 && spin3);
        // The second warning shows 5 from the zone row, or 0 when there is none.
        QCOMPARE(spin2->value(), zoned ? 5 : 0);
        // A third warning of 0 is shown as "off".
        QCOMPARE(spin3->text(), QStringLiteral("off"));
        spin2->setValue(second);
        spin3->setValue(third);
        // Writes directly, without clicking.
        window.apply();
        QCOMPARE(row(), stored);
        QCOMPARE(f.platform->messageTexts(), QStringList());

        AlarmOptionsWindow again;
        // Enabled is false this time: the warnings show what was saved, but their boxes are
        // disabled.
        again.showValues(QStringLiteral("W-1"), 60, false);
        QCOMPARE(again.findChild<QSpinBox *>(QStringLiteral("spnAlarm2"))->value(), second);
        QCOMPARE(again.findChild<QSpinBox *>(QStringLiteral("spnAlarm3"))->value(), third);
        QVERIFY(!again.findChild<QSpinBox *>(QStringLiteral("spnAlarm2"))->isEnabled());
    }

    // Label4 follows the slider as it moves; the options switch the slider
    // on and off.
    void alarmSliderAndOptions()
    {
        Fixture f;
        AlarmOptionsWindow window;
        // Starts at 20 minutes with the alarm enabled, so the slider can be moved.
        window.showValues(QStringLiteral("AL-1"), 20, true);
        QVERIFY(showModal(window, [&] {
            auto *slider = window.findChild<QSlider *>(QStringLiteral("Slider1"));
            auto *label = window.findChild<QLabel *>(QStringLiteral("Label4"));
            const auto press = [&](Qt::Key key, int value) {
                QTest::keyClick(slider, key);
                QCOMPARE(slider->value(), value);
                QCOMPARE(label->text(), QString::number(value));
            };
            // One step is 1 minute: 20 becomes 21.
            press(Qt::Key_Right, 21);
            // A page is 5 minutes: 21 becomes 26.
            press(Qt::Key_PageUp, 26);
            // The top of the range is 60, and Right at 60 stays there.
            press(Qt::Key_End, 60);
            press(Qt::Key_Right, 60);
            // The bottom of the range is 1, and Left at 1 stays there.
            press(Qt::Key_Home, 1);
            press(Qt::Key_Left, 1);

            // Option2 switches the slider off and Option1 switches it back on.
            QTest::mouseClick(window.findChild<QRadioButton *>(QStringLiteral("Option2")), Qt::LeftButton);
            QVERIFY(!slider->isEnabled());
            QTest::mouseClick(window.findChild<QRadioButton *>(QStringLiteral("Option1")), Qt::LeftButton);
            QVERIFY(slider->isEnabled());
            click(&window, QStringLiteral("Command2"));
            QVERIFY(!window.isVisible());
        }));
    }

    // Apply writes the slider's minutes and the choice into every row with
    // this ID and no other, says nothing and leaves the window open; Close
    // saves nothing more.
    void alarmApplyWritesThisAuctionOnly_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("armed");
        QTest::newRow("45, enabled") << 45 << true;
        QTest::newRow("5, disabled") << 5 << false;
    }

    void alarmApplyWritesThisAuctionOnly()
    {
        QFETCH(int, minutes);
        QFETCH(bool, armed);
        Fixture f;
        const auto add = [&](const char *id, int alarm, bool enabled) {
            f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value(id)},
                                                {QStringLiteral("Alarm"), Value(alarm)},
                                                {QStringLiteral("Alarm Enabled"), Value(enabled)}});
        };
        // Two rows share ID "A" and one has "B". Each starts in the state opposite to the one
        // applied, so a write shows.
        add("A", 30, !armed);
        add("B", 10, !armed);
        add("A", 20, !armed);
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());
        const auto alarms = [&] {
            QStringList values;
            for (const auto &row : f.rows(QStringLiteral("SELECT [Alarm], [Alarm Enabled] FROM buying ORDER BY rowid")))
                values.append(row[0].displayText() + u'/' + row[1].displayText());
            return values;
        };
        // The stored state reads "True" or "False".
        const QString state = armed ? QStringLiteral("True") : QStringLiteral("False");
        const QString before = !armed ? QStringLiteral("True") : QStringLiteral("False");
        // For example, 45 and enabled gives "45/True", "10/False", "45/True": both A rows change
        // and B does not.
        const QStringList applied = {QString::number(minutes) + u'/' + state, QStringLiteral("10/") + before,
                                     QString::number(minutes) + u'/' + state};

        QVERIFY(showModal(view, [&] {
            bool ran = false;
            whenShown(QStringLiteral("frmAlarmOption"), [&](QDialog *d) {
                auto *slider = d->findChild<QSlider *>(QStringLiteral("Slider1"));
                auto *enable = d->findChild<QRadioButton *>(QStringLiteral("Option1"));
                auto *disable = d->findChild<QRadioButton *>(QStringLiteral("Option2"));
                // The slider moves only while the alarm is enabled.
                if (armed) {
                    // Enabled first, so the slider can move.
                    QTest::mouseClick(enable, Qt::LeftButton);
                    slider->setValue(minutes);
                } else {
                    // Moved first, while the opening state still lets it, then disabled.
                    slider->setValue(minutes);
                    QTest::mouseClick(disable, Qt::LeftButton);
                }
                click(d, QStringLiteral("Command1"));
                QVERIFY(d->isVisible());
                QCOMPARE(f.platform->messageTexts(), QStringList());
                // Apply wrote every A row, showed no message and left the window open.
                QCOMPARE(alarms(), applied);

                // The state is flipped and the slider moved after Apply; Close must store neither
                // change.
                QTest::mouseClick(armed ? disable : enable, Qt::LeftButton);
                slider->setValue(minutes + 1);
                click(d, QStringLiteral("Command2"));
                QVERIFY(!d->isVisible());
            }, &ran);
            click(&view, QStringLiteral("Command8"));
            QVERIFY(ran);
            click(&view, QStringLiteral("cmdClose"));
        }));
        // The stored values are still those of Apply.
        QCOMPARE(alarms(), applied);
        // The auction as loaded by ID carries the applied minutes and state.
        const auto auction = loadAuction(QStringLiteral("A"), QStringLiteral("buying"));
        QCOMPARE(int(auction->Alarm), minutes);
        QCOMPARE(auction->AlarmEnabled, armed);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // ---- Costs -----------------------------------------------------------------

    // "Costs..." edits what the row keeps beyond bid and shipping: nothing
    // is written on OK, all of it with the row, without taking the purchase
    // out of its "want only one" group; the rate used is remembered, and a
    // view opened later shows the costs as kept.
    void purchaseCostsSavedWithTheRow()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        // The home currency is USD, with no rate.
        MoneySettings::write(*f.db, {QStringLiteral("USD"), std::nullopt});
        // An existing costs row in want group 7, which must still be there after the costs are
        // saved.
        f.db->execute(QStringLiteral("INSERT INTO buyingCosts ([ID], [Want Group]) VALUES ('A', 7)"));
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            bool ran = false;
            whenShown(QStringLiteral("frmPurchaseCosts"), [&](QDialog *d) {
                retype(test::child<QLineEdit>(d, QStringLiteral("txtTax")), QStringLiteral("19"));
                retype(test::child<QLineEdit>(d, QStringLiteral("txtPaymentFees")), QStringLiteral("3.30"));
                // Typed in small letters; stored as "EUR".
                retype(test::child<QLineEdit>(d, QStringLiteral("txtCurrency")), QStringLiteral("eur"));
                // A comma as the decimal sign; stored as 1.0853.
                retype(test::child<QLineEdit>(d, QStringLiteral("txtRate")), QStringLiteral("1,0853"));
                click(d, QStringLiteral("cmdOK"));
                QVERIFY(!d->isVisible());
            }, &ran);
            click(&view, QStringLiteral("cmdPurchaseCosts"));
            QVERIFY(ran);
            // OK in the costs window writes nothing yet: the stored costs are still the defaults.
            QCOMPARE(PurchaseCosts::read(*f.db, QStringLiteral("A")), PurchaseCosts());
            // Update writes the costs along with the row.
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        const PurchaseCosts expected{Money::fromWhole(19), *Money::parse(QStringLiteral("3.3")),
                                     {QStringLiteral("EUR"), *ExchangeRate::parse(QStringLiteral("1.0853"))}};
        QCOMPARE(PurchaseCosts::read(*f.db, QStringLiteral("A")), expected);
        // The costs row kept its want group.
        QCOMPARE(f.rows(QStringLiteral("SELECT [Want Group] FROM buyingCosts"))[0][0].toInt64(), 7);
        // The rate used is now the one last used for EUR.
        QCOMPARE(CurrencyRates::lastUsed(*f.db, QStringLiteral("EUR")), ExchangeRate::parse(QStringLiteral("1.0853")));
        QCOMPARE(f.platform->messageTexts(), QStringList());

        BuyingView again;
        again.datPrimaryRS()->setRecordset(f.buyingList());
        QVERIFY(showModal(again, [&] {
            bool ran = false;
            whenShown(QStringLiteral("frmPurchaseCosts"), [&](QDialog *d) {
                QStringList shown;
                for (const char *box : {"txtTax", "txtPaymentFees", "txtCurrency", "txtRate"})
                    shown << test::child<QLineEdit>(d, QString::fromLatin1(box))->text();
                // Shown again as kept: the amounts with two decimals, the code in capitals, the
                // rate with four places.
                QCOMPARE(shown, (QStringList{"19.00", "3.30", "EUR", "1.0853"}));
            }, &ran);
            click(&again, QStringLiteral("cmdPurchaseCosts"));
            QVERIFY(ran);
            // Opening the costs window and closing it unchanged leaves the row unedited.
            QVERIFY(!again.datPrimaryRS()->isEdited());
        }));
    }

    // A currency code typed in full offers the rate last used for it, unless
    // the user typed a rate of his own; the home currency's code is the home
    // currency, with no rate. What does not name a currency is refused.
    void currencyOfAPurchase_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rate"); // typed before the code; "-" for none
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("kept"); // code@rate; empty: nothing to keep; "refused"
        // The code typed in small letters offers the rate remembered for GBP, 1.27.
        QTest::newRow("last used offered") << "gbp" << "-" << "1.27" << "GBP@1.27";
        // A rate typed before the code stays, and is kept.
        QTest::newRow("typed rate stays") << "GBP" << "1.3" << "1.3" << "GBP@1.3";
        // No rate is remembered for CHF and none was typed, so OK is refused.
        QTest::newRow("never used: typed by the user") << "CHF" << "-" << "" << "refused";
        // The home currency's code: nothing is kept in the costs.
        QTest::newRow("home code") << "usd" << "-" << "" << "";
        QTest::newRow("not a code") << "G1" << "1.1" << "1.1" << "refused";
        // "1/150" cannot be read as a rate and is refused.
        QTest::newRow("rate not a rate") << "JPY" << "1/150" << "1/150" << "refused";
    }

    void currencyOfAPurchase()
    {
        QFETCH(QString, code);
        QFETCH(QString, rate);
        QFETCH(QString, offered);
        QFETCH(QString, kept);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        MoneySettings::write(*f.db, {QStringLiteral("USD"), std::nullopt});
        // The rate remembered for GBP, which "gbp" must offer.
        CurrencyRates::remember(*f.db, {QStringLiteral("GBP"), *ExchangeRate::parse(QStringLiteral("1.27"))});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            bool ran = false;
            whenShown(QStringLiteral("frmPurchaseCosts"), [&](QDialog *d) {
                auto *rateBox = test::child<QLineEdit>(d, QStringLiteral("txtRate"));
                // The rate is typed before the code, so a remembered rate must not replace it.
                if (rate != u"-")
                    QTest::keyClicks(rateBox, rate);
                QTest::keyClicks(test::child<QLineEdit>(d, QStringLiteral("txtCurrency")), code);
                QCOMPARE(rateBox->text(), offered);
                click(d, QStringLiteral("cmdOK"));
                // The window stays open exactly when OK was refused, with one message.
                QCOMPARE(d->isVisible(), kept == u"refused");
                QCOMPARE(f.platform->messageTexts().size(), kept == u"refused" ? 1 : 0);
            }, &ran);
            click(&view, QStringLiteral("cmdPurchaseCosts"));
            QVERIFY(ran);
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        QStringList stored;
        for (const auto &row : f.rows(QStringLiteral("SELECT [Currency], [Rate] FROM buyingCosts")))
            stored << row[0].toText() + u'@' + row[1].toText();
        // Only accepted non-home rows store a "code@rate" pair.
        QCOMPARE(stored, kept.isEmpty() || kept == u"refused" ? QStringList() : QStringList{kept});
    }

    // Saving a purchase's other costs again leaves the rate remembered for
    // its currency as it was: that is the one last entered.
    void purchaseKeepsTheRememberedRate()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        PurchaseCosts kept;
        // The row's own rate for EUR is 1.05.
        kept.currency = {QStringLiteral("EUR"), *ExchangeRate::parse(QStringLiteral("1.05"))};
        PurchaseCosts::write(*f.db, QStringLiteral("A"), kept);
        // The remembered rate for EUR is 1.09, entered later.
        CurrencyRates::remember(*f.db, {QStringLiteral("EUR"), *ExchangeRate::parse(QStringLiteral("1.09"))});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());
        QVERIFY(showModal(view, [&] {
            bool ran = false;
            whenShown(QStringLiteral("frmPurchaseCosts"), [&](QDialog *d) {
                retype(test::child<QLineEdit>(d, QStringLiteral("txtTax")), QStringLiteral("4"));
                click(d, QStringLiteral("cmdOK"));
            }, &ran);
            click(&view, QStringLiteral("cmdPurchaseCosts"));
            QVERIFY(ran);
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        // The costs were saved: the tax reads 4.
        QCOMPARE(PurchaseCosts::read(*f.db, QStringLiteral("A")).tax, Money::fromWhole(4));
        // Saving again did not replace the remembered 1.09 with the row's 1.05.
        QCOMPARE(CurrencyRates::lastUsed(*f.db, QStringLiteral("EUR"))->toText(), QStringLiteral("1.09"));
    }

    // The costs of a new purchase have nowhere to go until it has an ID:
    // the button says so and opens nothing.
    void purchaseCostsNeedAnId()
    {
        Fixture f;
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());
        QVERIFY(showModal(view, [&] {
            click(&view, QStringLiteral("cmdAdd"));
            // The application's direct timers, before and after the hook is queued.
            const auto timers = [] { return qApp->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly); };
            const auto before = timers();
            bool opened = false;
            // Guarded so that a window opened after all fails the case
            // instead of hanging it; the guard is dropped once it is not.
            whenShown(QStringLiteral("frmPurchaseCosts"), [](QDialog *) {}, &opened);
            click(&view, QStringLiteral("cmdPurchaseCosts"));
            QVERIFY(!opened);
            // Only timers created since the snapshot are deleted; the earlier ones stay.
            for (QTimer *timer : timers()) {
                if (!before.contains(timer))
                    delete timer;
            }
        }));
        // The message names why: the costs are kept under the ID.
        QCOMPARE(f.platform->messageTexts(),
                 QStringList{QStringLiteral("Give this auction an ID first: its costs are kept with its ID.")});
        // cmdPurchaseCosts is the last control a Tab reaches in the view.
        QCOMPARE(lastTabStop(&view), test::child(&view, QStringLiteral("cmdPurchaseCosts")));
    }

    void moneyInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("bid");
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QString>("stored"); // bid|shipping; empty: refused
        QTest::addColumn<QString>("message");
        const QString none;
        // A decimal comma: "12,50" is stored as 12.5.
        QTest::newRow("de: decimal comma") << "de_DE" << "12,50" << "0,5" << "12.5|0.5" << none;
        // A point groups thousands, and parentheses mean a negative amount: "(3,25)" becomes
        // -3.25.
        QTest::newRow("de: groups and comma") << "de_DE" << "1.234,56" << "(3,25)" << "1234.56|-3.25" << none;
        // A point followed by two digits cannot group thousands, so it is read as the decimal
        // point: "12.50" is 12.5.
        QTest::newRow("de: a point no group could be") << "de_DE" << "12.50" << "$7.12" << "12.5|7.12" << none;
        // A point followed by three digits groups: "1.234" is 1234.
        QTest::newRow("de: a point that groups") << "de_DE" << "1.234" << "0,00" << "1234|0" << none;
        // Blanks group thousands: "1 234,5" is 1234.5.
        QTest::newRow("fr: blank groups") << "fr_FR" << "1 234,5" << "2,75" << "1234.5|2.75" << none;
        QTest::newRow("en: as before") << "en_US" << "$1,234.50" << "4.5" << "1234.5|4.5" << none;
        // In English a comma is no decimal: the bid is refused, with 'Item Cost' named.
        QTest::newRow("en: a comma is no decimal") << "en_US" << "12,50" << "1" << QString()
            << "Data Conversion Error in 'Item Cost': Make sure all numeric fields only contain numeric data";
        // Two commas cannot be read: the shipping is refused, with 'Shipping Cost' named.
        QTest::newRow("de: two commas") << "de_DE" << "1" << "1,2,5" << QString()
            << "Data Conversion Error in 'Shipping Cost': Make sure all numeric fields only contain numeric data";
    }

    // The money boxes take an amount written as the user's language writes
    // it, and a box they cannot read is named in the message.
    void moneyInTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, bid);
        QFETCH(QString, shipping);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // The default locale before the change, restored by the guard below even when a check
        // fails.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        // The Fixture and the view are made after the locale is set, so the boxes read amounts in
        // that language.
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        BuyingView view;
        view.datPrimaryRS()->setRecordset(f.buyingList());

        QVERIFY(showModal(view, [&] {
            retype(view.bidTB, bid);
            retype(view.shippingCostTB, shipping);
            click(&view, QStringLiteral("cmdUpdate"));
            QCOMPARE(f.platform->messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
            // The view stays open exactly when a message was shown.
            QCOMPARE(view.isVisible(), !message.isEmpty());
        }));
        // Both columns of the one row, joined as "bid|shipping".
        const QString saved = f.buyingColumn(QStringLiteral("bid")).join(u',') + u'|'
                              + f.buyingColumn(QStringLiteral("Shipping Cost")).join(u',');
        // A refused amount stores nothing: both columns stay null.
        QCOMPARE(saved, stored.isEmpty() ? QStringLiteral("<null>|<null>") : stored);
    }
};

// Builds the application object the windows need and runs every case in BuyingViewTest.
QTEST_MAIN(BuyingViewTest)
#include "tst_buyingview.moc"
