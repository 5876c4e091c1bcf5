// frmselling, the selling detail view: its load, its buttons, its date
// pickers, the way the main window and the commands open it.
//
// Windows are shown modally as the program shows them and driven by
// objectName on the delivered database of a fresh application folder, with
// recorded message boxes.

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestData.h"

#include "auctions/SellingView.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Clock.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "core/ui/DataNavigator.h"
#include "main/Commands.h"
#include "main/MainWindow.h"
#include "money/FeeRule.h"
#include "money/MoneySettings.h"
#include "money/SaleCosts.h"
#include "studio/ColorValue.h"
#include "studio/ImageUpload.h"
#include "studio/SellFormFetch.h"
#include "studio/ui/StudioTab.h"
#include "studio/ui/ThemeEditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::insertRow;
using test::reportedError;

namespace {

// The fixed current time handed to the fixture. Close dates, the row that ends within the hour and
// the fee-rule start days are all placed relative to it, so cases that depend on "today" or on
// which fee rule holds are decided by this one value.
const QDateTime Now(QDate(2024, 5, 15), QTime(14, 0));

// The exact text Update shows when Sold Price cannot take what was typed. It is compared whole, so
// any change to its wording fails unsavableAmount and failedSaveKeepsTheCosts.
const QString ConversionMessage =
    QStringLiteral("Data Conversion Error in 'Sold Price': Make sure all numeric fields only contain numeric data");

// A main window fixture that also installs the user's city and state. Its helpers write selling
// and contact rows straight into the database and read them back, independent of any view. The
// checks therefore see only what was actually stored, not what a view shows.
struct Fixture : test::MainWindowFixture
{
    // "<null>" stands for a null city or state.
    explicit Fixture(const QString &city = QStringLiteral("Springfield"), const QString &state = QStringLiteral("IL"))
        : MainWindowFixture(Now)
    {
        // A fresh preferences object replaces whatever the shared AppContext held, so each case
        // starts from its own location. New and the grid opener read City and State from here and
        // show them joined as "City, State".
        auto preferences = std::make_shared<UserPreferences>();
        // Only the marker text "<null>" becomes a null value. Any other text, including an empty
        // one, is kept as a text value. That is why the "state only" row, with an empty city,
        // shows ", IL".
        const auto value = [](const QString &t) { return t == u"<null>" ? Value::null() : Value(t); };
        preferences->City = value(city);
        preferences->State = value(state);
        AppContext::instance().preferences = preferences;
    }

    // Writes one row with the given columns straight into the fixture's database, without going
    // through any view.
    void insert(const QString &table, const Parameters &columns) { insertRow(*db, table, columns); }

    // Selling auctions closing on the following days, in the order given.
    void addAuctions(const QStringList &ids)
    {
        // Counting starts at 1, so the first auction closes one day after Now and each next one a
        // day later. For {"A", "B"}, A closes at Now plus 1 day and B at Now plus 2 days. Because
        // sellingList orders by Close Date, the view then lists the rows in the order the IDs were
        // given.
        int day = 1;
        for (const QString &id : ids)
            insert(QStringLiteral("selling"), {{QStringLiteral("ID"), Value(id)},
                                               {QStringLiteral("Item"), Value(QStringLiteral("Item ") + id)},
                                               {QStringLiteral("Close Date"), Value(Now.addDays(day++))}});
    }

    std::shared_ptr<RecordSet> sellingList()
    {
        // Each call opens a new record set over every selling row, ordered by close date. A case
        // that must compare against the record set the view holds keeps the returned pointer
        // rather than calling this again.
        return db->openRecordSet(QStringLiteral("select * from selling ORDER BY [Close Date]"));
    }

    // One column of the selling rows, in the order they were stored.
    QStringList sellingColumn(const QString &column)
    {
        QStringList values;
        // The rows are ordered by rowid, which is the order of storing and independent of the
        // close-date order the view uses. A snapshot is read, so later edits do not reach the
        // list. A null shows as "<null>", which keeps it distinct from an empty text.
        const auto rows = db->openRecordSet(QStringLiteral("SELECT [%1] FROM selling ORDER BY rowid").arg(column),
                                            RecordSetType::Snapshot)
                              ->getRows();
        // displayText gives the stored form. A stored amount of 12.50 reads back as "12.5", and
        // stored zeros read "0", which is what the expected lists in updateSavesAndCloses rely on.
        for (const auto &row : rows)
            values.append(row[0].isNull() ? QStringLiteral("<null>") : row[0].displayText());
        return values;
    }

    // Every column of every selling row, for "nothing changed" checks.
    QVector<QVector<Value>> sellingRows()
    {
        // Raw values of every column of every row, compared whole before and after, so that any
        // write to any column of any row is caught.
        return db->openRecordSet(QStringLiteral("SELECT * FROM selling ORDER BY rowid"), RecordSetType::Snapshot)
            ->getRows();
    }

    QStringList contacts()
    {
        QStringList values;
        // Each contact becomes one "Name|Email|Auction ID" line. This lets a check match a whole
        // contact, including the auction it was recorded for.
        const auto rows = db->openRecordSet(QStringLiteral("SELECT [Name], [Email], [Auction ID] FROM Contacts"),
                                            RecordSetType::Snapshot)
                              ->getRows();
        for (const auto &row : rows)
            values.append(row[0].displayText() + u'|' + row[1].displayText() + u'|' + row[2].displayText());
        return values;
    }
};

// Shows the view modally, as its openers do, runs `action` once it is up and
// closes whatever the action leaves open without saving. False when the
// window never came up.
bool showModal(QDialog &dialog, const std::function<void()> &action)
{
    // Stays false unless the hook fires for this very dialog, so a view that never comes up makes
    // the QVERIFY around the call fail.
    bool ran = false;
    // The QPointer turns null if the action deletes the dialog. The closing check below then never
    // touches a destroyed widget.
    QPointer<QDialog> guard(&dialog);
    // The hook is keyed on the view's objectName and must be queued before exec. exec blocks
    // inside its own event loop, so nothing after it runs until the view has closed.
    test::onNextModal(dialog.objectName(), [&](QWidget *w) {
        // This compares widgets, not just names. Another window that shares the objectName runs
        // the action but still leaves the result false.
        ran = w == guard;
        action();
        // Rejected is used so that this helper itself saves nothing. When the action already
        // closed the view, with Done, Update or Delete, it is no longer visible and is left as it
        // is.
        if (guard && guard->isVisible())
            guard->done(QDialog::Rejected);
    });
    // exec returns once the view is done, either through the action or through the Rejected above.
    // Only then is the result known.
    dialog.exec();
    return ran;
}

// Queues `action` for the next modal window called `name`.
void whenShown(const QString &name, std::function<void(QDialog *)> action, bool *ran)
{
    // The action is moved into the hook, and the flag is set before the action runs. A QVERIFY
    // that fails inside the action returns from it early, but the window still counts as shown and
    // is still dismissed below.
    test::onNextModal(name, [action = std::move(action), ran](QWidget *w) {
        *ran = true;
        // qobject_cast yields null when the window is not a QDialog. The QPointer also turns null
        // if the action deletes the window, so the visibility check below stays on a live object.
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(w);
        action(dialog);
        // The window is dismissed with Rejected only if the action left it open, so an outer exec
        // or click can return.
        if (dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}

// The last control Tab stops at in `window`.
QWidget *lastTabStop(QWidget *window)
{
    // The focus chain is circular, so the window's previous widget is the last one in the chain.
    // The walk goes backwards past widgets that take no Tab focus, such as labels. If no widget
    // takes Tab focus, the window itself is returned.
    QWidget *last = window->previousInFocusChain();
    while (last != window && !(last->focusPolicy() & Qt::TabFocus))
        last = last->previousInFocusChain();
    return last;
}

void click(QWidget *window, const QString &name)
{
    // The button is looked up by objectName among all descendants. Both checks record a failure
    // and return from this helper only, so the calling case goes on to its next check.
    auto *button = window->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(QStringLiteral("no button ") + name));
    QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("disabled button ") + name));
    // A real mouse press and release, so a button that ignores mouse input would show up here.
    // This differs from calling click() or emitting the signal by hand.
    QTest::mouseClick(button, Qt::LeftButton);
}

void retype(QLineEdit *box, const QString &text)
{
    // Select all, then Delete, then type. This empties the box through key events, so the same
    // editing signals fire as for a user. An empty text leaves the box empty.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

QStringList amounts(const SellingView &view)
{
    // Sold price, shipping and quantity, in the order the expected "boxes" columns list them.
    return {view.soldPriceTB->text(), view.shippingCostTB->text(), view.numberOfItemsTB->text()};
}

// Opens the sale's costs with "Costs..." and runs `action` in the window;
// what it leaves open is cancelled. False when the window never came up.
bool inSaleCosts(SellingView &view, std::function<void(QDialog *)> action)
{
    // The hook must be queued before the click. The costs window is modal, so the click returns
    // only after the action and any Rejected dismissal are done.
    bool ran = false;
    whenShown(QStringLiteral("frmSaleCosts"), std::move(action), &ran);
    click(&view, QStringLiteral("cmdSaleCosts"));
    return ran;
}

QLineEdit *costBox(QDialog *window, const char *name)
{
    // Finds one named line edit inside the costs window. The name is given as Latin-1 text.
    return test::child<QLineEdit>(window, QString::fromLatin1(name));
}

QString netShown(const SellingView &view)
{
    // The net in the sale's currency and the net in the home currency, joined by "|". For a sale
    // in the home currency the second label is empty, which gives "55.00 USD|".
    return test::child<QLabel>(const_cast<SellingView *>(&view), QStringLiteral("lblSaleNet"))->text() + u'|'
           + test::child<QLabel>(const_cast<SellingView *>(&view), QStringLiteral("lblSaleNetHome"))->text();
}

// Costs as kept: every amount, "hand" for fees typed by hand, the resold
// purchase and the currency.
QString costsText(const SaleCosts &c)
{
    // The amounts are listed in a fixed order: site fees, payment fees, postage paid, packing and
    // item cost. For example, fees typed by hand with no linked purchase in the home currency give
    // "4.5|1.75|6|0.8|12|hand||".
    QStringList parts;
    for (Money m : {c.siteFees, c.paymentFees, c.postagePaid, c.packing, c.itemCost})
        parts << m.toPlainText();
    parts << (c.feesByHand ? QStringLiteral("hand") : QStringLiteral("rule")) << c.boughtId
          << (c.currency.isHome() ? QString() : c.currency.code + u'@' + c.currency.rate.toText());
    return parts.join(u'|');
}

QColor plainButtonFace()
{
    QPushButton plain;
    // The face colour a plain, unpainted QPushButton gets from the current style. It is the
    // reference for "not painted" in openedFromTheMainWindow.
    return plain.palette().color(QPalette::Button);
}

} // namespace

// Each private slot is one case run by QtTest. Every case builds its own Fixture on a fresh
// database and its own view, so no state is shared between cases beyond what cleanup clears.
class SellingViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every case, including failed ones, so one case cannot leave anything for the
    // next.
    void cleanup()
    {
        // Closes any modal window a failing case left open.
        test::closeAllModals();
        // Deletes timers parented directly to the application, such as the guard left by a window
        // hook whose window never appeared. Otherwise such a guard could fire during a later case.
        for (QTimer *timer : qApp->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            delete timer;
        // The theme editor is opened modeless, so it survives its case unless closed here.
        if (ThemeEditor *editor = ThemeEditor::openInstance())
            editor->close();
        // Clears the fixed time the fixture set, so code run after this case reads the real clock.
        Clock::setFixedNow(std::nullopt);
    }

    // ---- Opening -----------------------------------------------------------

    // The view opens on "General" whichever tab was in front before; it lists
    // every theme in alphabetical order with none chosen, reads the sell form
    // pieces, and changes nothing of the row it shows.
    void openingShowsAndChangesNothing()
    {
        // The theme names are inserted in no sorted order, one of them with quotes. The expected
        // list shows that names with quote marks are listed unchanged.
        Fixture f;
        for (const char *name : {"winter", "Autumn", "O'Hara \"blue\"", "spring"})
            f.insert(QStringLiteral("themes"), {{QStringLiteral("ThemeName"), Value(name)},
                                                {QStringLiteral("BackgroundColor"), Value("255")}});
        // The row names a theme and stores a background colour. It also stores a price, so the
        // loaded amounts are real values rather than ones the view filled in.
        f.insert(QStringLiteral("selling"), {{QStringLiteral("ID"), Value("S1")},
                                             {QStringLiteral("Theme"), Value("winter")},
                                             {QStringLiteral("Ad BGColor"), Value("65280")},
                                             {QStringLiteral("Sold Price"), Value(Money::fromWhole(3))}});
        // Every stored value, taken before the two openings and compared at the end.
        const auto before = f.sellingRows();

        // Two separate views. The first leaves the last tab in front and the second leaves the
        // middle one. The check that each opening starts on "General" therefore also covers a view
        // opened after another tab was left showing.
        for (int opening = 0; opening < 2; ++opening) {
            SellingView view;
            view.datPrimaryRS()->setRecordset(f.sellingList());
            QVERIFY(showModal(view, [&] {
                QCOMPARE(view.windowTitle(), QStringLiteral("Seller Detail"));
                QCOMPARE(view.SSTab1->count(), 3);
                QCOMPARE(view.SSTab1->tabText(0), QStringLiteral("General"));
                QCOMPARE(view.SSTab1->tabText(1), QStringLiteral("Notes"));
                QCOMPARE(view.SSTab1->tabText(2), QStringLiteral("Auction Studio"));
                QCOMPARE(view.SSTab1->currentIndex(), 0);
                QComboBox *themes = view.studio()->themeCB;
                QStringList listed;
                for (int i = 0; i < themes->count(); ++i)
                    listed.append(themes->itemText(i));
                QCOMPARE(listed, (QStringList{QStringLiteral("Autumn"), QStringLiteral("O'Hara \"blue\""),
                                              QStringLiteral("spring"), QStringLiteral("winter")}));
                // The stored theme is not chosen in the list. It shows only in themeLBHidden, next
                // to the stored colour in bgcolorL.
                QCOMPARE(themes->currentIndex(), -1);
                QCOMPARE(view.studio()->themeLBHidden->text(), QStringLiteral("winter"));
                QCOMPARE(view.studio()->bgcolorL->text(), QStringLiteral("65280"));
                QCOMPARE(view.ebayStartScreenURL, QStringLiteral("https://cgi5.ebay.com/ws/eBayISAPI.dll?SellItem"));
                QCOMPARE(view.descriptionToken,
                         QStringLiteral("<textarea name=\"description\" rows=\"10\" cols=\"60\"></textarea>"));
                QCOMPARE(view.locationToken, QStringLiteral("<input type=\"text\" name=\"location\" size=\"30\">"));
                // Loading the row and filling the controls must not mark the record source as
                // changed. If it did, Done would write the row.
                QVERIFY(!view.datPrimaryRS()->isDirty());
                // Opening 0 selects tab 2 and opening 1 selects tab 1.
                view.SSTab1->setCurrentIndex(2 - opening);
                click(&view, QStringLiteral("cmdClose"));
            }));
        }
        // Loading, switching tabs and Done on an unchanged row must write nothing to any column.
        QCOMPARE(f.sellingRows(), before);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // A sell form table without its row, or with a null piece, still opens
    // the view; a missing row is reported once, a null piece leaves only its
    // own member empty.
    void formTokensThatCannotBeRead_data()
    {
        // The SQL run against the sell form table before the view is built.
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("startScreen");
        QTest::addColumn<QString>("title");
        // With the table emptied, one NoCurrentRecord report is shown, and every token stays
        // empty.
        QTest::newRow("no row") << QStringLiteral("DELETE FROM EbayData")
                                << QStringList{reportedError(ErrorCode::NoCurrentRecord)} << QString() << QString();
        // A null address empties only ebayStartScreenURL. The title token is still read in full.
        QTest::newRow("null address") << QStringLiteral("UPDATE EbayData SET startScreenURL = NULL") << QStringList()
                                      << QString()
                                      << QStringLiteral("<input type=\"text\" name=\"title\" size=\"55\" maxlength=\"80\">");
    }

    void formTokensThatCannotBeRead()
    {
        QFETCH(QString, prepare);
        QFETCH(QStringList, messages);
        QFETCH(QString, startScreen);
        QFETCH(QString, title);
        Fixture f;
        // The form table is altered before the view is built, because its tokens are read on
        // construction and load, before the view is shown.
        f.db->execute(prepare);
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());
        QStringList shown = f.platform->messageTexts();
        // Each message is cut to the length of the NoCurrentRecord report. Only its start is
        // compared, so the detail that follows it does not matter.
        for (QString &m : shown)
            m = m.left(reportedError(ErrorCode::NoCurrentRecord).size());
        QCOMPARE(shown, messages);
        QCOMPARE(view.ebayStartScreenURL, startScreen);
        QCOMPARE(view.titleToken, title);
        // The view must still come up and close normally after the failed read.
        QVERIFY(showModal(view, [&] { click(&view, QStringLiteral("cmdClose")); }));
    }

    // ---- New, Update, Delete -----------------------------------------------

    // New starts an empty row (also on a list without saved rows), fills the
    // location from the preferences, even when they hold no city or state,
    // and empties the total; Update then saves it with the default amounts.
    void newStartsARowWithTheUsersLocation_data()
    {
        // Rows saved before New, the preferences' city and state, and the location New is expected
        // to fill in.
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("location");
        QTest::newRow("on a saved row") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                        << QStringLiteral("Springfield") << QStringLiteral("IL") << QStringLiteral("Springfield, IL");
        QTest::newRow("on an empty list") << QStringList() << QStringLiteral("Springfield") << QStringLiteral("IL")
                                          << QStringLiteral("Springfield, IL");
        // A null city and state still give the separator alone, ", ", not an empty box.
        QTest::newRow("null city and state") << QStringList{QStringLiteral("A")} << QStringLiteral("<null>") << QStringLiteral("<null>")
                                             << QStringLiteral(", ");
        QTest::newRow("state only") << QStringList{QStringLiteral("A")} << QString() << QStringLiteral("IL")
                                    << QStringLiteral(", IL");
    }

    void newStartsARowWithTheUsersLocation()
    {
        QFETCH(QStringList, saved);
        QFETCH(QString, city);
        QFETCH(QString, state);
        QFETCH(QString, location);
        Fixture f(city, state);
        f.addAuctions(saved);
        const auto rs = f.sellingList();
        SellingView view;
        view.datPrimaryRS()->setRecordset(rs);
        // The total is preset by hand so that New visibly empties it.
        view.totalL->setText(QStringLiteral("28"));

        QVERIFY(showModal(view, [&] {
            click(&view, QStringLiteral("cmdAdd"));
            QCOMPARE(f.platform->messageTexts(), QStringList());
            // New puts the very record set the test passed in into Adding mode.
            QCOMPARE(rs->editMode(), EditMode::Adding);
            QCOMPARE(view.idTB->text(), QString());
            QCOMPARE(view.titleTB->text(), QString());
            QCOMPARE(view.locationTB->text(), location);
            QCOMPARE(view.totalL->text(), QString());
            QTest::keyClicks(view.idTB, QStringLiteral("N-1"));
            click(&view, QStringLiteral("cmdUpdate"));
            // Update saves the new row and closes the view.
            QVERIFY(!view.isVisible());
        }));
        QCOMPARE(view.result(), int(QDialog::Accepted));
        // The new row is stored after the rows that were already there, in rowid order.
        QCOMPARE(f.sellingColumn(QStringLiteral("ID")), saved + QStringList{QStringLiteral("N-1")});
        // The location New filled in is stored with the row, even though it was never typed.
        QCOMPARE(f.sellingColumn(QStringLiteral("Item Location")).last(), location);
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Update records the buyer as a contact, fills empty sold price,
    // shipping and quantity with "0.00", "0.00" and "1" (the reserve stays
    // as it is), saves and closes.
    void updateSavesAndCloses_data()
    {
        // The four typed texts, in the order reserve, sold, shipping, quantity.
        QTest::addColumn<QStringList>("typed"); // reserve, sold, shipping, quantity
        QTest::addColumn<bool>("buyerKnown");
        QTest::addColumn<QStringList>("saved");
        // With all four boxes empty, the reserve stays null, while sold and shipping are stored as
        // 0 and the quantity as 1.
        QTest::newRow("empty amounts") << QStringList{QString(), QString(), QString(), QString()} << false
                                       << QStringList{QStringLiteral("<null>"), QStringLiteral("0"), QStringLiteral("0"),
                                                      QStringLiteral("1")};
        // A currency sign and a thousands separator are accepted: "$1,200.50" is stored as 1200.5.
        QTest::newRow("typed amounts") << QStringList{QStringLiteral("$1,200.50"), QStringLiteral("12.50"),
                                                      QStringLiteral("3"), QStringLiteral("2")}
                                       << false
                                       << QStringList{QStringLiteral("1200.5"), QStringLiteral("12.5"), QStringLiteral("3"),
                                                      QStringLiteral("2")};
        // The buyer already exists as a contact for another auction. No second contact is added,
        // and the existing one keeps its auction ID.
        QTest::newRow("known buyer") << QStringList{QString(), QString(), QString(), QStringLiteral("4")} << true
                                     << QStringList{QStringLiteral("<null>"), QStringLiteral("0"), QStringLiteral("0"),
                                                    QStringLiteral("4")};
    }

    void updateSavesAndCloses()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, buyerKnown);
        QFETCH(QStringList, saved);
        Fixture f;
        f.addAuctions({QStringLiteral("U1")});
        // The contact line expected when the buyer was already known, unchanged by the save.
        const QString known = QStringLiteral("Bo Reed|bo@example.com|EARLIER");
        if (buyerKnown)
            f.insert(QStringLiteral("Contacts"), {{QStringLiteral("Name"), Value("Bo Reed")},
                                                  {QStringLiteral("Email"), Value("bo@example.com")},
                                                  {QStringLiteral("Auction ID"), Value("EARLIER")}});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            QTest::keyClicks(view.buyerNameTB, QStringLiteral("Bo Reed"));
            QTest::keyClicks(view.buyerEmailTB, QStringLiteral("bo@example.com"));
            // typed[0], the reserve, goes into Text4. The other three texts go into the price,
            // shipping and quantity boxes below.
            QTest::keyClicks(view.Text4, typed[0]);
            QTest::keyClicks(view.soldPriceTB, typed[1]);
            QTest::keyClicks(view.shippingCostTB, typed[2]);
            QTest::keyClicks(view.numberOfItemsTB, typed[3]);
            // The remarks are set directly on the plain-text box and checked in the Remarks column
            // after saving.
            view.Text1->setPlainText(QStringLiteral("Paid by cheque"));
            click(&view, QStringLiteral("cmdUpdate"));
            QVERIFY(!view.isVisible());
        }));
        QStringList values;
        for (const char *column : {"Reserve Price", "Sold Price", "Shipping Cost", "Quantity"})
            values += f.sellingColumn(QString::fromLatin1(column));
        QCOMPARE(values, saved);
        QCOMPARE(f.sellingColumn(QStringLiteral("Remarks")), QStringList{QStringLiteral("Paid by cheque")});
        // An unknown buyer is recorded once, with the ID of the auction just saved.
        QCOMPARE(f.contacts(), buyerKnown ? QStringList{known} : QStringList{QStringLiteral("Bo Reed|bo@example.com|U1")});
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // An amount the row cannot take: Update shows the conversion message and
    // keeps the view open with the edits. Leaving then asks whether to give
    // the edits up: No stays, Yes closes with the row as it was.
    void unsavableAmount_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("discard");
        // Each way of leaving is crossed with each answer, giving four rows.
        for (bool closeBox : {false, true}) {
            const char *by = closeBox ? "close box" : "Done";
            QTest::addRow("%s, keep", by) << closeBox << false;
            QTest::addRow("%s, discard", by) << closeBox << true;
        }
    }

    void unsavableAmount()
    {
        QFETCH(bool, closeBox);
        QFETCH(bool, discard);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());
        // The Yes/No question asked when leaving cannot save the edits.
        const QString question =
            QStringLiteral("The changes to this auction could not be saved. Discard them and close?");

        QVERIFY(showModal(view, [&] {
            // The title is changed as well, to show that edits other than the faulty one are kept
            // in the view and are not stored.
            retype(view.titleTB, QStringLiteral("Edited"));
            // The sold price of a row from addAuctions is empty, so the box holds exactly "ten",
            // which is not an amount.
            QTest::keyClicks(view.soldPriceTB, QStringLiteral("ten"));
            click(&view, QStringLiteral("cmdUpdate"));
            // The failed Update shows the conversion message once, and the view stays open.
            QCOMPARE(f.platform->messageTexts(), QStringList{ConversionMessage});
            QVERIFY(view.isVisible());
            QCOMPARE(view.titleTB->text(), QStringLiteral("Edited"));

            // Recorded messages are cleared so the indexes below count only what leaving shows.
            f.platform->clear();
            // Two answers are queued in the order they are asked. Leaving tries to save and shows
            // the conversion message again, answered with Ok, and then asks the question.
            f.platform->setNextAnswer(MsgAnswer::Ok);
            f.platform->setNextAnswer(discard ? MsgAnswer::Yes : MsgAnswer::No);
            if (closeBox)
                view.close();
            else
                click(&view, QStringLiteral("cmdClose"));
            // Exactly two messages are shown: the conversion message again and the question, in
            // that order.
            QCOMPARE(f.platform->messages.size(), 2);
            QCOMPARE(f.platform->messages[1].text, question);
            QCOMPARE(f.platform->messages[1].buttons, MsgButtons::YesNo);
            // No keeps the view open with the bad text. Yes closes it.
            QCOMPARE(view.isVisible(), !discard);
            if (!discard)
                QCOMPARE(view.soldPriceTB->text(), QStringLiteral("ten"));
        }));
        // In all four cases the stored item is still the one addAuctions wrote, so the edited
        // title was never saved.
        QCOMPARE(f.sellingColumn(QStringLiteral("Item")), QStringList{QStringLiteral("Item A")});
    }

    // Done and the close box save what is pending; Esc neither closes nor saves.
    void leavingSavesPendingEdits()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            // The window must be active, because key events such as Esc go to the focused widget
            // of the active window.
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            view.Text2->setFocus();
            QTest::keyClicks(view.Text2, QStringLiteral("Parcel Co"));
            // Esc must neither close the view nor save. The unsaved text is still absent from the
            // database below.
            QTest::keyClick(view.Text2, Qt::Key_Escape);
            QVERIFY(view.isVisible());
            QCOMPARE(f.sellingColumn(QStringLiteral("Ship Company")), QStringList{QStringLiteral("<null>")});
            // Done saves the pending shipping company, then closes.
            click(&view, QStringLiteral("cmdClose"));
            QVERIFY(!view.isVisible());
        }));
        QCOMPARE(f.sellingColumn(QStringLiteral("Ship Company")), QStringList{QStringLiteral("Parcel Co")});
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // Delete goes to the last row wherever the deleted one stood; deleting
    // the only row says "No More Records" (no full stop) and closes.
    void deleteMovesToTheLastRowOrCloses_data()
    {
        // The rows stored, the row the view starts on, and the IDs expected after the delete.
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("left");
        // Deleting A, the first of A, B and C, leaves B and C, and the view shows C, the last row,
        // not B, which followed A.
        QTest::newRow("first of three") << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")} << 0
                                        << QStringList{QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("the only row") << QStringList{QStringLiteral("A")} << 0 << QStringList();
    }

    void deleteMovesToTheLastRowOrCloses()
    {
        QFETCH(QStringList, saved);
        QFETCH(int, position);
        QFETCH(QStringList, left);
        Fixture f;
        f.addAuctions(saved);
        const auto rs = f.sellingList();
        // The position is set before the view gets the record set, so the view opens on that row.
        rs->setAbsolutePosition(position);
        SellingView view;
        view.datPrimaryRS()->setRecordset(rs);

        QVERIFY(showModal(view, [&] {
            click(&view, QStringLiteral("cmdDelete"));
            if (left.isEmpty()) {
                // Exactly this text is shown, with an Ok button only, and the view closes.
                QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("No More Records")});
                QCOMPARE(f.platform->messages[0].buttons, MsgButtons::Ok);
                QVERIFY(!view.isVisible());
            } else {
                QCOMPARE(f.platform->messageTexts(), QStringList());
                QVERIFY(view.isVisible());
                // The view now shows the last row remaining.
                QCOMPARE(view.idTB->text(), left.last());
            }
        }));
        // Only the deleted row is gone from the database.
        QCOMPARE(f.sellingColumn(QStringLiteral("ID")), left);
    }

    // A row stored by File > New > Seller with its amounts left empty, then
    // opened from the list (which puts zeros into the empty amounts) and
    // deleted, also with a title typed first: no message, the view shows
    // the list's last row, or closes with "No More Records" when no row is
    // left.
    void deleteARowOpenedWithZerosPutIn_data()
    {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("typed"); // into the title box before Delete
        const QStringList ab{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("among others") << ab << QString();
        QTest::newRow("among others, title typed") << ab << QStringLiteral("Lamp");
        QTest::newRow("the only row") << QStringList() << QString();
    }

    void deleteARowOpenedWithZerosPutIn()
    {
        QFETCH(QStringList, others);
        QFETCH(QString, typed);
        Fixture f;
        f.addAuctions(others);
        MainWindow *window = f.loadMainWindow();
        // Data source 1 is the list of all selling auctions, the one the new-seller command adds
        // to.
        RecordSource *list = window->dataSource(1);
        bool created = false;
        // The first opening, through File > New > Seller, types only an ID and leaves with Done.
        // This stores a row whose amounts are empty.
        whenShown(QStringLiteral("frmselling"), [&](QDialog *d) {
            QTest::keyClicks(test::child<QLineEdit>(d, QStringLiteral("idTB")), QStringLiteral("S-NEW"));
            click(d, QStringLiteral("cmdClose"));
        }, &created);
        window->findChild<QAction *>(QStringLiteral("mnuNewSeller"))->trigger();
        QVERIFY(created);
        QCOMPARE(f.sellingColumn(QStringLiteral("ID")), others + QStringList{QStringLiteral("S-NEW")});

        bool ran = false;
        // The second opening, from the list, must show "0.00" in the three amount boxes even
        // though the row stores none.
        whenShown(QStringLiteral("frmselling"), [&](QDialog *d) {
            auto *view = qobject_cast<SellingView *>(d);
            QVERIFY(view);
            QCOMPARE(view->idTB->text(), QStringLiteral("S-NEW"));
            QCOMPARE(amounts(*view), QStringList(3, QStringLiteral("0.00")));
            QTest::keyClicks(view->titleTB, typed);
            // Delete runs with the zeros only in the boxes, and with a typed title in one case.
            // Neither may raise a save error.
            click(view, QStringLiteral("cmdDelete"));
            if (others.isEmpty()) {
                QCOMPARE(f.platform->messageTexts(), QStringList{QStringLiteral("No More Records")});
                QVERIFY(!view->isVisible());
            } else {
                QCOMPARE(f.platform->messageTexts(), QStringList());
                QVERIFY(view->isVisible());
                QCOMPARE(view->idTB->text(), others.last());
                // The list's record set moves together with the view, because the view works on
                // that same record set.
                QCOMPARE(list->recordset()->field(QStringLiteral("ID")).toText(), others.last());
            }
        }, &ran);
        window->openDetailView(list);
        QVERIFY(ran);
        QCOMPARE(f.sellingColumn(QStringLiteral("ID")), others);
        // The zeros the opener put in are never written to the rows that remain.
        QCOMPARE(f.sellingColumn(QStringLiteral("Sold Price")), QStringList(others.size(), QStringLiteral("<null>")));
    }

    // Done on a new row the user typed nothing into stores nothing, whatever
    // the view or its opener put in (the location, zero amounts), also after
    // New on the new row of an empty list; one he typed into is stored with
    // them.
    void doneOnANewRow_data()
    {
        // Whether the view is opened from the menu or from the list, whether New is pressed inside
        // it, and the ID typed.
        QTest::addColumn<bool>("viaMenu"); // File > New > Seller; otherwise the list's double-click on an empty list
        QTest::addColumn<bool>("pressNew");
        QTest::addColumn<QString>("typed"); // into the ID box
        QTest::addColumn<QStringList>("ids");
        // With nothing typed, nothing is stored whichever way the view came up.
        QTest::newRow("menu, nothing typed") << true << false << QString() << QStringList();
        QTest::newRow("empty list, nothing typed") << false << false << QString() << QStringList();
        QTest::newRow("empty list, New, nothing typed") << false << true << QString() << QStringList();
        QTest::newRow("menu, typed") << true << false << QStringLiteral("N1") << QStringList{QStringLiteral("N1")};
        QTest::newRow("empty list, New, typed") << false << true << QStringLiteral("N1")
                                                << QStringList{QStringLiteral("N1")};
    }

    void doneOnANewRow()
    {
        QFETCH(bool, viaMenu);
        QFETCH(bool, pressNew);
        QFETCH(QString, typed);
        QFETCH(QStringList, ids);
        Fixture f;
        MainWindow *window = f.loadMainWindow();
        RecordSource *list = window->dataSource(1);
        bool ran = false;
        whenShown(QStringLiteral("frmselling"), [&](QDialog *d) {
            auto *view = qobject_cast<SellingView *>(d);
            QVERIFY(view);
            if (pressNew)
                click(view, QStringLiteral("cmdAdd"));
            // The user's location is filled in on every path, before anything is typed.
            QCOMPARE(view->locationTB->text(), QStringLiteral("Springfield, IL"));
            QTest::keyClicks(view->idTB, typed);
            click(view, QStringLiteral("cmdClose"));
            QVERIFY(!view->isVisible());
        }, &ran);
        if (viaMenu)
            window->findChild<QAction *>(QStringLiteral("mnuNewSeller"))->trigger();
        else
            window->openDetailView(list);
        QVERIFY(ran);
        QCOMPARE(f.platform->messageTexts(), QStringList());
        // A row is stored only when an ID was typed.
        QCOMPARE(f.sellingColumn(QStringLiteral("ID")), ids);
        // The location is stored only together with a row that was typed into, once per stored
        // row.
        QCOMPARE(f.sellingColumn(QStringLiteral("Item Location")),
                 QStringList(ids.size(), QStringLiteral("Springfield, IL")));
        // Done does not leave the list's record set in Adding mode.
        QCOMPARE(list->recordset()->editMode(), EditMode::None);
    }

    // The view's record source has no events of its own: moving leaves the
    // navigator's caption and the pointer alone, and a data error while
    // moving is the record source's own message, without a prefix.
    void navigatingHasNoEventsOfItsOwn()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            // The caption is taken before moving, so the check after Next shows that moving did
            // not change it.
            const QString caption = view.navigator()->caption();
            // The navigator's own Next button is clicked by name inside the navigator.
            click(view.navigator(), QStringLiteral("Next"));
            QCOMPARE(view.idTB->text(), QStringLiteral("B"));
            QCOMPARE(view.navigator()->caption(), caption);
            // The platform counted no change of the mouse pointer while moving.
            QCOMPARE(f.platform->busyChanges, 0);

            // The text "abc" in the shipping box makes the move back fail. The record source's own
            // message is shown, without a prefix, and the view stays on B.
            QTest::keyClicks(view.shippingCostTB, QStringLiteral("abc"));
            click(view.navigator(), QStringLiteral("Previous"));
            QCOMPARE(f.platform->messageTexts(),
                     QStringList{QStringLiteral("Data type conversion error in field 'Shipping Cost'.")});
            QCOMPARE(view.idTB->text(), QStringLiteral("B"));
            // The box is emptied again before the helper closes the view, so no faulty text is
            // pending when it closes.
            retype(view.shippingCostTB, QString());
        }));
    }

    // GO opens the link as typed.
    void goOpensTheLink()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());
        // A link with quotes and a query part. The exact string must reach the platform without
        // quoting or escaping.
        const QString link = QStringLiteral("https://auction.example/item/9?x='1'");
        QVERIFY(showModal(view, [&] {
            QTest::keyClicks(view.linkTB, link);
            // The button named Command3 is the GO button. Clicking it opens the link but keeps the
            // view open.
            click(&view, QStringLiteral("Command3"));
            QVERIFY(view.isVisible());
        }));
        // The platform records every address it was asked to open. Exactly the typed link is
        // there.
        QCOMPARE(f.platform->opened, QStringList{link});
    }

    // ---- Status bar --------------------------------------------------------

    // A status text longer than its panel (an upload's or a sell form's
    // failure) is cut short, with the whole text in the panel's tooltip; the
    // view keeps its width, so every button stays on it.
    void longStatusTextNeverWidensTheView_data()
    {
        // Which object sends the status text, and to which panel.
        QTest::addColumn<bool>("fromUpload");
        QTest::addColumn<int>("panel");
        QTest::newRow("upload, panel 1") << true << 1;
        QTest::newRow("upload, panel 2") << true << 2;
        QTest::newRow("sell form, panel 2") << false << 2;
    }

    void longStatusTextNeverWidensTheView()
    {
        QFETCH(bool, fromUpload);
        QFETCH(int, panel);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());
        // A fixed prefix followed by a path repeated 12 times, so the text is far wider than the
        // view. This is checked below as more than twice the width.
        const QString failure = QStringLiteral("550 Failed to open file: ")
                                + QStringLiteral("/var/www/images/listing/").repeated(12) + QStringLiteral("top.jpg");

        QVERIFY(showModal(view, [&] {
            // Pending layout events are processed first, so the width read next is the settled
            // one.
            QCoreApplication::processEvents();
            const int width = view.width();
            auto *label = view.findChild<QLabel *>(QStringLiteral("Panel%1").arg(panel));
            QVERIFY(label);
            QVERIFY(view.fontMetrics().horizontalAdvance(failure) > 2 * width);
            // The text is sent twice, so a second long text cannot widen the view either, after
            // the first has already been laid out.
            for (int round = 0; round < 2; ++round) {
                if (fromUpload)
                    Q_EMIT view.upload()->statusText(panel, failure);
                else
                    Q_EMIT view.sellForm()->statusText(panel, failure);
                QCoreApplication::processEvents();
            }
            // The panel's label keeps the whole text, even though it is drawn narrower than the
            // view.
            QCOMPARE(label->text(), failure);
            QCOMPARE(view.width(), width);
            // Both named buttons, Command6 and cmdClose, must lie fully inside the view's
            // rectangle.
            for (const char *name : {"Command6", "cmdClose"}) {
                auto *button = view.findChild<QPushButton *>(QString::fromLatin1(name));
                QVERIFY(view.rect().contains(QRect(button->mapTo(&view, QPoint()), button->size())));
            }
            QVERIFY(label->width() < width);
            // A tooltip event is built at a point inside the label. QTRY_COMPARE waits until the
            // tooltip, which appears asynchronously, shows the full text.
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(label, &help);
            QTRY_COMPARE(QToolTip::text(), failure);
            // The tooltip is hidden so it does not carry over to a later case.
            QToolTip::hideText();
        }));
    }

    // ---- Date pickers ------------------------------------------------------

    // Each "Set" opens its own picker on its own box. A box the picker cannot
    // read is reported and keeps the open-date picker shut; the other three
    // pickers open all the same with what they could preset.
    void setButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("shown");
        // Each Set button paired with the date box it fills and the objectName of its picker
        // window.
        const struct { const char *button, *box, *picker; } rows[] = {
            {"Command1", "openDateTimeTB", "frmSellingOpenCalendar"},
            {"Command2", "closeDateTimeTB", "frmSellingCloseCalendar"},
            {"Command4", "paymentReceivedTB", "frmSellingPaymentReceivedCalendar"},
            {"Command5", "itemShippedTB", "frmSellingItemShippedCalendar"},
        };
        for (const auto &r : rows) {
            // Only Command1, the open-date button, keeps its picker shut on a box it cannot read.
            // Each button gets one readable row and one unreadable row.
            const bool opensAnyway = QByteArray(r.button) != "Command1";
            QTest::addRow("%s", r.button) << QString::fromLatin1(r.button) << QString::fromLatin1(r.box)
                                          << QString::fromLatin1(r.picker) << false << true;
            QTest::addRow("%s, unreadable box", r.button) << QString::fromLatin1(r.button) << QString::fromLatin1(r.box)
                                                          << QString::fromLatin1(r.picker) << true << opensAnyway;
        }
    }

    void setButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, picker);
        QFETCH(bool, unreadable);
        QFETCH(bool, shown);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());
        auto *target = view.findChild<QLineEdit *>(box);
        QVERIFY(target);

        QVERIFY(showModal(view, [&] {
            // The readable text is a plain month/day/year date. The word "sometime" cannot be read
            // as a date.
            target->setText(unreadable ? QStringLiteral("sometime") : QStringLiteral("7/22/1998"));
            bool ran = false;
            // In the picker, Command1 accepts what the picker was preset with.
            whenShown(picker, [&](QDialog *d) { click(d, QStringLiteral("Command1")); }, &ran);
            click(&view, button);
            QCOMPARE(ran, shown);
            // A picker may add a time after the date, so only the start of the box is compared.
            if (!unreadable)
                QVERIFY2(target->text().startsWith(QStringLiteral("7/22/1998")), qPrintable(target->text()));
            else if (!shown)
                QCOMPARE(target->text(), QStringLiteral("sometime"));
            // The box is emptied before the helper closes the view, so no unreadable date is
            // pending then.
            target->clear();
        }));
    }

    // ---- Opened by the main window -----------------------------------------

    // The grids and the menu hand over the list's row; both fill empty
    // amounts with "0.00" and the total. Only the grids paint the colour
    // button (when the stored colour is a number) and fill an empty
    // location; an empty list starts a new row.
    void openedFromTheMainWindow_data()
    {
        // Which list opens the view, whether the grid or the menu opens it, whether the list has a
        // row, the stored colour and location, and what the view should show.
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("fromGrid");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("bgColor");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("boxes"); // sold, shipping, quantity
        QTest::addColumn<QString>("total");
        // -1 means the button is unpainted. No case stores -1 as a colour, so -1 cannot be
        // mistaken for a real one.
        QTest::addColumn<int>("painted"); // -1: plain (no row stores -1)
        QTest::addColumn<QString>("shownLocation");
        const QStringList zeros{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")};
        const QStringList typed{QStringLiteral("12.5"), QStringLiteral("3"), QStringLiteral("2")};
        // A stored "255" paints the button with 255, and the empty location is filled from the
        // preferences.
        QTest::newRow("grid, painted, located") << 1 << true << true << QStringLiteral("255") << QString() << typed
                                                << QStringLiteral("28") << 255 << QStringLiteral("Springfield, IL");
        // List 3 holds rows closing within the day, which is why the row below closes an hour
        // after Now. A negative stored number paints with the same 32-bit value: -2147483648 + 15
        // has the same bits as the hex constant. The stored location is kept.
        QTest::newRow("ending-today grid, negative colour") << 3 << true << true << QStringLiteral("-2147483633")
                                                            << QStringLiteral("Depot") << typed << QStringLiteral("28")
                                                            << int(0x8000000F) << QStringLiteral("Depot");
        // A colour that is not a number leaves the button plain, but the grid still fills the
        // empty location.
        QTest::newRow("grid, colour not a number") << 1 << true << true << QStringLiteral("red") << QString() << typed
                                                   << QStringLiteral("28") << -1 << QStringLiteral("Springfield, IL");
        QTest::newRow("grid, no colour") << 1 << true << true << QString() << QString() << typed
                                         << QStringLiteral("28") << -1 << QStringLiteral("Springfield, IL");
        // From the menu, neither painting nor location filling happens, even with a numeric
        // colour.
        QTest::newRow("menu, neither") << 1 << false << true << QStringLiteral("255") << QString() << typed
                                       << QStringLiteral("28") << -1 << QString();
        // An empty list starts a new row. The amounts show zeros and the total shows "0", and the
        // grid still fills the location.
        QTest::newRow("grid, empty list") << 1 << true << false << QString() << QString() << zeros
                                          << QStringLiteral("0") << -1 << QStringLiteral("Springfield, IL");
        QTest::newRow("menu, empty list") << 1 << false << false << QString() << QString() << zeros
                                          << QStringLiteral("0") << -1 << QString();
    }

    void openedFromTheMainWindow()
    {
        QFETCH(int, list);
        QFETCH(bool, fromGrid);
        QFETCH(bool, hasRow);
        QFETCH(QString, bgColor);
        QFETCH(QString, location);
        QFETCH(QStringList, boxes);
        QFETCH(QString, total);
        QFETCH(int, painted);
        QFETCH(QString, shownLocation);
        Fixture f;
        // An empty table text stands for a null column value.
        const auto text = [](const QString &t) { return t.isEmpty() ? Value::null() : Value(t); };
        if (hasRow)
            f.insert(QStringLiteral("selling"), {{QStringLiteral("ID"), Value("T1")},
                                                 {QStringLiteral("Close Date"), Value(Now.addSecs(3600))},
                                                 {QStringLiteral("Quantity"), Value(2)},
                                                 {QStringLiteral("Sold Price"), Value(*Money::parse("12.50"))},
                                                 {QStringLiteral("Shipping Cost"), Value(Money::fromWhole(3))},
                                                 {QStringLiteral("Ad BGColor"), text(bgColor)},
                                                 {QStringLiteral("Item Location"), text(location)}});
        MainWindow *window = f.loadMainWindow();
        RecordSource *source = window->dataSource(list);

        bool ran = false;
        whenShown(QStringLiteral("frmselling"), [&](QDialog *d) {
            auto *view = qobject_cast<SellingView *>(d);
            QVERIFY(view);
            // The view works on the list's own record set, not on a copy.
            QCOMPARE(view->datPrimaryRS()->recordset(), source->recordset());
            QCOMPARE(amounts(*view), boxes);
            QCOMPARE(view->totalL->text(), total);
            QCOMPARE(view->locationTB->text(), shownLocation);
            QPushButton *face = view->studio()->Command7;
            if (painted != -1) {
                // faceColor holds the number the button was painted with. It is empty when the
                // button was not painted.
                QCOMPARE(view->studio()->faceColor(), std::optional<qint32>(painted));
                QCOMPARE(face->palette().color(QPalette::Button), colorFromValue(painted));
            } else {
                QCOMPARE(view->studio()->faceColor(), std::nullopt);
                QCOMPARE(face->palette().color(QPalette::Button), plainButtonFace());
            }
            QCOMPARE(view->studio()->bgcolorL->text(), bgColor);
            // Update writes the row, so the checks below see which filled-in values were actually
            // stored.
            click(view, QStringLiteral("cmdUpdate"));
        }, &ran);
        window->openDetailView(source, fromGrid ? MainWindow::DetailOrigin::Grid : MainWindow::DetailOrigin::Menu);
        QVERIFY(ran);
        QCOMPARE(f.platform->messageTexts(), QStringList());
        // A location filled in by the grid is stored with the row. Without one, the column stays
        // null.
        QCOMPARE(f.sellingColumn(QStringLiteral("Item Location")),
                 QStringList{shownLocation.isEmpty() ? QStringLiteral("<null>") : shownLocation});
        // A new row from an empty list is stored with quantity 0: the opener put zeros in the box,
        // so Update's default of 1 never applies.
        QCOMPARE(f.sellingColumn(QStringLiteral("Quantity")), QStringList{hasRow ? QStringLiteral("2") : QStringLiteral("0")});
    }

    // ---- Commands ----------------------------------------------------------

    // "&New" > "&Seller" and the chooser's seller choice open the view on a
    // new row of the list of all selling auctions, with the user's location.
    void newSellerAuctionCommands_data()
    {
        QTest::addColumn<bool>("viaChooser");
        QTest::newRow("menu") << false;
        QTest::newRow("chooser") << true;
    }

    void newSellerAuctionCommands()
    {
        QFETCH(bool, viaChooser);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        MainWindow *window = f.loadMainWindow();

        bool ran = false;
        whenShown(QStringLiteral("frmselling"), [&](QDialog *d) {
            auto *view = qobject_cast<SellingView *>(d);
            QVERIFY(view);
            // The new row is added to the list of all selling auctions, data source 1.
            QCOMPARE(view->datPrimaryRS()->recordset(), window->dataSource(1)->recordset());
            QCOMPARE(view->datPrimaryRS()->recordset()->editMode(), EditMode::Adding);
            QCOMPARE(view->locationTB->text(), QStringLiteral("Springfield, IL"));
            QCOMPARE(view->idTB->text(), QString());
            QTest::keyClicks(view->idTB, QStringLiteral("NEW"));
            click(view, QStringLiteral("cmdUpdate"));
        }, &ran);
        // In the chooser path, the chooser window is itself modal. Its hook is queued next to the
        // view's hook before chooseNewAuction runs, and the view opens after the choice.
        if (viaChooser) {
            bool chooserRan = false;
            whenShown(QStringLiteral("frmNewAuctionOption"), [&](QDialog *chooser) {
                // The seller choice is checked before the chooser's Command1 confirms it.
                test::child<QRadioButton>(chooser, QStringLiteral("optSellerAuction"))->setChecked(true);
                click(chooser, QStringLiteral("Command1"));
            }, &chooserRan);
            window->commands()->chooseNewAuction();
            QVERIFY(chooserRan);
        } else {
            window->findChild<QAction *>(QStringLiteral("mnuNewSeller"))->trigger();
        }
        QVERIFY(ran);
        // The new row is stored after A. A's null location below shows the view's location went
        // only to the new row.
        QCOMPARE(f.sellingColumn(QStringLiteral("ID")), (QStringList{QStringLiteral("A"), QStringLiteral("NEW")}));
        QCOMPARE(f.sellingColumn(QStringLiteral("Item Location")),
                 (QStringList{QStringLiteral("<null>"), QStringLiteral("Springfield, IL")}));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // ---- Costs and net -------------------------------------------------------

    // The costs window edits what the row keeps: nothing is written on OK,
    // all of it with the row, whichever way the row is saved; a view opened
    // later shows the costs as kept. The net follows at once.
    void costsSavedWithTheRow_data()
    {
        // How the row is saved after the costs are typed: Update, moving to the next row, or Done.
        QTest::addColumn<QString>("savedBy");
        QTest::newRow("Update") << "Update";
        QTest::newRow("moving to the next row") << "next row";
        QTest::newRow("Done") << "Done";
    }

    void costsSavedWithTheRow()
    {
        QFETCH(QString, savedBy);
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        // Both rows get price 50 and shipping 5, so a net with no costs is 55.
        f.db->execute(QStringLiteral("UPDATE selling SET [Sold Price] = 50, [Shipping Cost] = 5"));
        // The home currency is set before the view loads, so nets show in USD.
        MoneySettings::write(*f.db, {QStringLiteral("USD"), std::nullopt});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());
        // The costs expected once saved. Fees typed into the boxes turn the fee source to "hand",
        // and the linked purchase and currency stay empty.
        const QString typed = QStringLiteral("4.5|1.75|6|0.8|12|hand||");

        QVERIFY(showModal(view, [&] {
            QCOMPARE(netShown(view), QStringLiteral("55.00 USD|"));
            QVERIFY(inSaleCosts(view, [&](QDialog *d) {
                // The amounts are typed in several forms. A leading point (".80") and a currency
                // sign ("$12") are both accepted as amounts.
                retype(costBox(d, "txtSiteFees"), QStringLiteral("4.50"));
                retype(costBox(d, "txtPaymentFees"), QStringLiteral("1.75"));
                retype(costBox(d, "txtPostagePaid"), QStringLiteral("6"));
                retype(costBox(d, "txtPacking"), QStringLiteral(".80"));
                retype(costBox(d, "txtItemCost"), QStringLiteral("$12"));
                click(d, QStringLiteral("cmdOK"));
                QVERIFY(!d->isVisible());
            }));
            // OK in the costs window writes nothing. The stored costs still equal a default
            // SaleCosts.
            QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("A"))), costsText(SaleCosts()));
            // The net follows at once: 55 minus 4.50 + 1.75 + 6 + 0.80 + 12 = 25.05 gives 29.95.
            QCOMPARE(netShown(view), QStringLiteral("29.95 USD|"));
            // The costs count as an edit of the row, so each way of saving below writes them.
            QVERIFY(view.datPrimaryRS()->isEdited());
            if (savedBy == u"Update")
                click(&view, QStringLiteral("cmdUpdate"));
            else if (savedBy == u"next row") {
                // Moving to B saves A first. B shows its own net of 55, with no costs, and moving
                // back shows A's stored 29.95.
                view.datPrimaryRS()->navigate(RecordAction::MoveNext);
                // The next row's own costs, none.
                QCOMPARE(view.idTB->text(), QStringLiteral("B"));
                QCOMPARE(netShown(view), QStringLiteral("55.00 USD|"));
                view.datPrimaryRS()->navigate(RecordAction::MovePrevious);
                QCOMPARE(netShown(view), QStringLiteral("29.95 USD|"));
            } else
                click(&view, QStringLiteral("cmdClose"));
        }));
        // A's costs are stored exactly as typed, and B's stay at their defaults.
        QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("A"))), typed);
        QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("B"))), costsText(SaleCosts()));
        QCOMPARE(f.platform->messageTexts(), QStringList());

        // A second view reads the kept costs back. The boxes show two decimals, and the currency
        // and rate boxes stay empty for the home currency.
        SellingView again;
        again.datPrimaryRS()->setRecordset(f.sellingList());
        QVERIFY(showModal(again, [&] {
            QCOMPARE(netShown(again), QStringLiteral("29.95 USD|"));
            QVERIFY(inSaleCosts(again, [&](QDialog *d) {
                QStringList shown;
                for (const char *box : {"txtSiteFees", "txtPaymentFees", "txtPostagePaid", "txtPacking", "txtItemCost",
                                        "txtCurrency", "txtRate"})
                    shown << costBox(d, box)->text();
                QCOMPARE(shown, (QStringList{"4.50", "1.75", "6.00", "0.80", "12.00", "", ""}));
                QCOMPARE(test::child<QLabel>(d, QStringLiteral("lblFeeSource"))->text(),
                         QStringLiteral("Typed by hand: the fee rule no longer fills them."));
            }));
            // Shown, not edited: leaving writes nothing.
            QVERIFY(!again.datPrimaryRS()->isEdited());
        }));
    }

    // The net follows the price and shipping as they are typed, before
    // they are saved; a sale in another currency shows it in the home
    // currency too, to the cent, with its rate. What is not an amount
    // shows no net.
    void netFollowsTheBoxes_data()
    {
        // The sale's currency as "code@rate", empty for the home currency, followed by the nets
        // expected before and after typing.
        QTest::addColumn<QString>("currency"); // code@rate, empty for home
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QString>("typed");
        // Stored: 50 + 5 − 10 fees = 45.00. Typed: 40 + 2.5 − 10 = 32.50.
        QTest::newRow("home") << "" << "45.00 USD|" << "40" << "2.5" << "32.50 USD|";
        // 90 GBP x 1.2718 = 114.462 USD.
        QTest::newRow("another currency") << "GBP@1.2718" << "45.00 GBP|\u2248 57.23 USD at 1.2718" << "100" << ""
                                          << "90.00 GBP|\u2248 114.46 USD at 1.2718";
        // A price that is not an amount empties both labels, leaving "|".
        QTest::newRow("price not an amount") << "" << "45.00 USD|" << "ten" << "2.5" << "|";
        QTest::newRow("shipping not an amount") << "GBP@1.2718" << "45.00 GBP|\u2248 57.23 USD at 1.2718" << "10"
                                                << "1..2" << "|";
    }

    void netFollowsTheBoxes()
    {
        QFETCH(QString, currency);
        QFETCH(QString, stored);
        QFETCH(QString, price);
        QFETCH(QString, shipping);
        QFETCH(QString, typed);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        f.db->execute(QStringLiteral("UPDATE selling SET [Sold Price] = 50, [Shipping Cost] = 5"));
        MoneySettings::write(*f.db, {QStringLiteral("USD"), std::nullopt});
        SaleCosts costs;
        // Site fees of 10, so the net differs from price plus shipping.
        costs.siteFees = Money::fromWhole(10);
        if (!currency.isEmpty())
            costs.currency = {currency.section(u'@', 0, 0), *ExchangeRate::parse(currency.section(u'@', 1))};
        SaleCosts::write(*f.db, QStringLiteral("A"), costs);
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            QCOMPARE(netShown(view), stored);
            retype(view.soldPriceTB, price);
            retype(view.shippingCostTB, shipping);
            QCOMPARE(netShown(view), typed);
            // Discarding the pending edits brings the stored net back. This shows the net follows
            // the record source, not only the boxes.
            view.datPrimaryRS()->discardPendingEdits();
            QCOMPARE(netShown(view), stored);
        }));
    }

    // A sale saved as paid for the first time gets its fees from its site's
    // rule for the day it closed, with its price and shipping as saved;
    // fees typed by hand, a site without a rule, or a sale paid before keep
    // the fees as they were.
    void feesFilledWhenMarkedPaid_data()
    {
        // The site named on the row, the kept cost state, an earlier payment date, a price typed
        // in the same save, and the fees expected afterwards as "site|payment".
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<bool>("withCosts");
        QTest::addColumn<QString>("paidBefore");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("fees");
        // 10 % of 100 + 0.30; 3 % of 110 + 0.30.
        QTest::newRow("by the rule") << "Bidly" << false << true << "" << "" << "10.3|3.6";
        QTest::newRow("no costs kept yet") << "Bidly" << false << false << "" << "" << "10.3|3.6";
        // The site name matches the rule's site whatever its letter case.
        QTest::newRow("site typed in another case") << "bidly" << false << true << "" << "" << "10.3|3.6";
        // A price of 200 typed in the same save is used: 20 + 0.30 = 20.30, and 3% of 210 + 0.30 =
        // 6.60.
        QTest::newRow("price changed in the same save") << "Bidly" << false << true << "" << "200" << "20.3|6.6";
        QTest::newRow("fees typed by hand") << "Bidly" << true << true << "" << "" << "1|1";
        QTest::newRow("a site without a rule") << "Gavel Hall" << false << true << "" << "" << "1|1";
        QTest::newRow("paid before") << "Bidly" << false << true << "2024-05-17 00:00:00" << "" << "1|1";
    }

    void feesFilledWhenMarkedPaid()
    {
        QFETCH(QString, site);
        QFETCH(bool, byHand);
        QFETCH(bool, withCosts);
        QFETCH(QString, paidBefore);
        QFETCH(QString, price);
        QFETCH(QString, fees);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        // The site and an earlier payment date are set with bound parameters. An empty date
        // becomes null.
        f.db->execute(QStringLiteral("UPDATE selling SET [Sold Price] = 100, [Shipping Cost] = 10, [Auctioneer] = :site, "
                                     "[Payment Received Date] = :paid"),
                      {{QStringLiteral("site"), Value(site)},
                       {QStringLiteral("paid"), paidBefore.isEmpty() ? Value::null() : Value(paidBefore)}});
        FeeRule rule;
        rule.site = QStringLiteral("Bidly");
        rule.from = QDate(2024, 1, 1);
        rule.percent = Money::fromWhole(10);
        rule.fixed = *Money::parse(QStringLiteral("0.30"));
        rule.paymentPercent = Money::fromWhole(3);
        rule.paymentFixed = *Money::parse(QStringLiteral("0.30"));
        // Closed on the 16th: this one does not hold yet.
        FeeRule later = rule;
        later.from = QDate(2024, 5, 17);
        later.percent = Money::fromWhole(50);
        FeeRules::save(*f.db, {rule, later});
        SaleCosts kept;
        // Kept fees of 1 each, plus packing of 2, so a case that must keep the fees, or the other
        // costs, can tell.
        kept.siteFees = kept.paymentFees = Money::fromWhole(1);
        kept.feesByHand = byHand;
        kept.packing = Money::fromWhole(2);
        // Without kept costs the sale has no costs row at all, and the rule still fills the fees.
        if (withCosts)
            SaleCosts::write(*f.db, QStringLiteral("A"), kept);
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            // The payment date is set while the row had none, which marks the sale paid for the
            // first time.
            view.paymentReceivedTB->setText(QStringLiteral("5/20/2024"));
            if (!price.isEmpty())
                retype(view.soldPriceTB, price);
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        QCOMPARE(f.sellingColumn(QStringLiteral("Payment Received Date")), QStringList{QStringLiteral("5/20/2024")});
        const SaleCosts saved = SaleCosts::read(*f.db, QStringLiteral("A"));
        // When nothing was kept and the fees were not filled, nothing at all is written.
        if (!withCosts && fees == u"1|1")
            QCOMPARE(saved, SaleCosts());
        else
            QCOMPARE(saved.siteFees.toPlainText() + u'|' + saved.paymentFees.toPlainText(), fees);
        if (withCosts) {
            // Filling the fees leaves the other kept costs and the by-hand mark as they were.
            QCOMPARE(saved.packing, kept.packing);
            QCOMPARE(saved.feesByHand, byHand);
        }
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // "Fill from fee rule" fills the fees from the boxes of the view as
    // they are typed, and makes them the rule's again; a site without a rule
    // is told so and the fees stay.
    void fillFromFeeRule_data()
    {
        // The site typed on the view, the fee boxes expected after Fill, the costs kept after
        // saving, and any message shown.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("messages");
        // Price 200 and shipping 10 as typed: 20.30 and 3% of 210 + 0.30 = 6.60. The source goes
        // back to "rule".
        QTest::newRow("rule") << "Bidly" << "20.30|6.60" << "20.3|6.6|0|0|0|rule||" << QStringList();
        // No rule for the site: the message names it, the typed 9 stays, and the source stays
        // "hand".
        QTest::newRow("no rule") << "Gavel Hall" << "9|0.00" << "9|0|0|0|0|hand||"
                                 << QStringList{QStringLiteral("There is no fee rule for 'Gavel Hall' on the day this "
                                                               "sale closed or was paid.")};
    }

    void fillFromFeeRule()
    {
        QFETCH(QString, site);
        QFETCH(QString, boxes);
        QFETCH(QString, kept);
        QFETCH(QStringList, messages);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        FeeRule rule;
        rule.site = QStringLiteral("Bidly");
        rule.from = QDate(2024, 1, 1);
        rule.percent = Money::fromWhole(10);
        rule.fixed = *Money::parse(QStringLiteral("0.30"));
        rule.paymentPercent = Money::fromWhole(3);
        rule.paymentFixed = *Money::parse(QStringLiteral("0.30"));
        FeeRules::save(*f.db, {rule});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            // The site goes into Text7, and price and shipping are typed but not saved. Fill must
            // use these unsaved values.
            retype(view.Text7, site);
            retype(view.soldPriceTB, QStringLiteral("200"));
            retype(view.shippingCostTB, QStringLiteral("10"));
            QVERIFY(inSaleCosts(view, [&](QDialog *d) {
                // Typing a fee turns the fee source to "hand", and the label says so before Fill
                // is pressed.
                retype(costBox(d, "txtSiteFees"), QStringLiteral("9"));
                QCOMPARE(test::child<QLabel>(d, QStringLiteral("lblFeeSource"))->text(),
                         QStringLiteral("Typed by hand: the fee rule no longer fills them."));
                click(d, QStringLiteral("cmdFillFees"));
                QCOMPARE(costBox(d, "txtSiteFees")->text() + u'|' + costBox(d, "txtPaymentFees")->text(), boxes);
                click(d, QStringLiteral("cmdOK"));
            }));
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        // What the save kept, including whether the fees are "rule" or "hand".
        QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("A"))), kept);
        QCOMPARE(f.platform->messageTexts(), messages);
    }

    // Linking the purchase a sale resells fills its item cost with all the
    // purchase cost, in the sale's currency: a EUR purchase of 100 + 12.50
    // shipping + 19 tax + 3.30 payment fees = 134.80 EUR at 1.0853 is
    // 146.2984 USD, which at 1.2718 to the pound is 115.0326 GBP. The link,
    // the cost and the currency are kept with the row, and the rate used is
    // remembered for the next sale in pounds.
    void resoldPurchaseFillsItemCost_data()
    {
        // Whether the purchase ID is typed or chosen, and whether the currency is named before or
        // after the link.
        QTest::addColumn<bool>("typeId");
        QTest::addColumn<bool>("currencyFirst");
        QTest::newRow("chosen from the list") << false << true;
        QTest::newRow("ID typed") << true << true;
        // The cost filled follows the currency named after the link.
        QTest::newRow("currency named after the link") << false << false;
    }

    void resoldPurchaseFillsItemCost()
    {
        QFETCH(bool, typeId);
        QFETCH(bool, currencyFirst);
        Fixture f;
        f.addAuctions({QStringLiteral("S1")});
        // Home currency USD. The purchase's EUR cost is converted through it.
        MoneySettings::write(*f.db, {QStringLiteral("USD"), std::nullopt});
        // B0 is a second purchase, so the list offers more than the one that gets linked.
        f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("B0")}, {QStringLiteral("Item"), Value("Vase")}});
        f.insert(QStringLiteral("buying"), {{QStringLiteral("ID"), Value("B1")},
                                            {QStringLiteral("Item"), Value("Lamp")},
                                            {QStringLiteral("Close Date"), Value(Now)},
                                            {QStringLiteral("bid"), Value(Money::fromWhole(100))},
                                            {QStringLiteral("Shipping Cost"), Value(*Money::parse(QStringLiteral("12.5")))}});
        // B1's costs: tax 19, payment fees 3.30, kept in EUR at 1.0853.
        f.db->execute(QStringLiteral("INSERT INTO buyingCosts ([ID], [Tax], [Payment Fees], [Currency], [Rate]) "
                                     "VALUES ('B1', 19, 3.3, 'EUR', '1.0853')"));
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            QVERIFY(inSaleCosts(view, [&](QDialog *d) {
                const auto nameCurrency = [&] {
                    // The code is typed in lower case. It is kept as "GBP".
                    retype(costBox(d, "txtCurrency"), QStringLiteral("gbp"));
                    retype(costBox(d, "txtRate"), QStringLiteral("1.2718"));
                };
                if (currencyFirst)
                    nameCurrency();
                auto *purchases = test::child<QComboBox>(d, QStringLiteral("cboBoughtId"));
                QCOMPARE(purchases->itemText(1), QStringLiteral("B1 - Lamp"));
                if (typeId) {
                    // The window must be active so the Tab below moves focus and commits the typed
                    // ID.
                    d->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(d));
                    purchases->setFocus();
                    retype(purchases->lineEdit(), QStringLiteral("B1"));
                    // Tab leaves the combo's line edit, which makes the view take the typed ID as
                    // the chosen purchase.
                    QTest::keyClick(purchases->lineEdit(), Qt::Key_Tab);
                } else {
                    purchases->setCurrentIndex(1);
                    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a
                    // user's choice would send it.
                    Q_EMIT purchases->activated(1);
                }
                if (!currencyFirst) {
                    // Before a currency is named, the cost is in USD: 134.80 × 1.0853 = 146.29844,
                    // shown as 146.2984.
                    QCOMPARE(costBox(d, "txtItemCost")->text(), QStringLiteral("146.2984"));
                    nameCurrency();
                }
                // 146.2984 ÷ 1.2718 = 115.0326 GBP. This holds whichever order the link and the
                // currency came in.
                QCOMPARE(costBox(d, "txtItemCost")->text(), QStringLiteral("115.0326"));
                click(d, QStringLiteral("cmdOK"));
            }));
            // With no price, the net is the cost negated. −115.0326 × 1.2718 is about −146.30 USD.
            QCOMPARE(netShown(view), QStringLiteral("-115.0326 GBP|\u2248 -146.30 USD at 1.2718"));
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("S1"))),
                 QStringLiteral("0|0|0|0|115.0326|rule|B1|GBP@1.2718"));
        // The rate typed is remembered as the last one used for GBP.
        QCOMPARE(CurrencyRates::lastUsed(*f.db, QStringLiteral("GBP")), ExchangeRate::parse(QStringLiteral("1.2718")));
        QCOMPARE(f.platform->messageTexts(), QStringList());
    }

    // The rate remembered for a currency is the one last entered for a sale:
    // saving an older sale again, for other costs or its fees when it is
    // paid, leaves it alone.
    void rememberedRateIsTheLastEntered_data()
    {
        // An empty rate opens the costs window and changes only the packing. "-" skips the window
        // and marks the sale paid instead. Any other text is typed as the rate.
        QTest::addColumn<QString>("rate"); // typed in the costs window; empty: not opened
        QTest::addColumn<QString>("remembered");
        QTest::newRow("other costs changed") << "" << "1.09";
        QTest::newRow("marked paid, fees filled") << "-" << "1.09";
        QTest::newRow("rate entered") << "1.07" << "1.07";
    }

    void rememberedRateIsTheLastEntered()
    {
        QFETCH(QString, rate);
        QFETCH(QString, remembered);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        // Price 100, the site with a rule and a 10% rule, so marking the sale paid fills the fees
        // and the row is written.
        f.db->execute(QStringLiteral("UPDATE selling SET [Sold Price] = 100, [Auctioneer] = 'Bidly'"));
        FeeRule rule;
        rule.site = QStringLiteral("Bidly");
        rule.from = QDate(2024, 1, 1);
        rule.percent = Money::fromWhole(10);
        FeeRules::save(*f.db, {rule});
        SaleCosts kept;
        // The sale keeps its own rate, 1.05, which differs from the remembered 1.09. A save that
        // passed the sale's rate on would show here.
        kept.currency = {QStringLiteral("EUR"), *ExchangeRate::parse(QStringLiteral("1.05"))};
        SaleCosts::write(*f.db, QStringLiteral("A"), kept);
        CurrencyRates::remember(*f.db, {QStringLiteral("EUR"), *ExchangeRate::parse(QStringLiteral("1.09"))});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            if (rate == u"-") {
                view.paymentReceivedTB->setText(QStringLiteral("5/20/2024"));
            } else {
                QVERIFY(inSaleCosts(view, [&](QDialog *d) {
                    retype(costBox(d, "txtPacking"), QStringLiteral("1"));
                    if (!rate.isEmpty())
                        retype(costBox(d, "txtRate"), rate);
                    click(d, QStringLiteral("cmdOK"));
                }));
            }
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        const SaleCosts saved = SaleCosts::read(*f.db, QStringLiteral("A"));
        // Something in the costs did change on every path: the packing or the fees.
        QVERIFY(saved != kept);
        // The sale's rate changes only when one was typed. Otherwise it stays at its own 1.05.
        QCOMPARE(saved.currency.rate.toText(), rate.isEmpty() || rate == u"-" ? QStringLiteral("1.05") : rate);
        // Only a typed rate replaces the remembered one.
        QCOMPARE(CurrencyRates::lastUsed(*f.db, QStringLiteral("EUR"))->toText(), remembered);
    }

    // What the costs window cannot keep is refused with the reason, and the
    // window stays open with what was typed.
    void costsRefused_data()
    {
        // The box to fill, the text that cannot be kept, and the reason shown.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount") << "txtPacking" << "two" << "'Packing' is not an amount.";
        // "E1" is not three letters. "CHF" without a rate gets a message that names the home
        // currency.
        QTest::newRow("currency code") << "txtCurrency" << "E1" << "A currency is named by its three-letter code, such as EUR.";
        QTest::newRow("no rate") << "txtCurrency" << "CHF"
                                 << "Type the rate of CHF: what one CHF is worth in USD, such as 1.0853.";
        QTest::newRow("unknown purchase") << "cboBoughtId" << "B9" << "No buying auction has the ID 'B9'.";
    }

    void costsRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        MoneySettings::write(*f.db, {QStringLiteral("USD"), std::nullopt});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            QVERIFY(inSaleCosts(view, [&](QDialog *d) {
                // cboBoughtId is filled through its edit text. The other named boxes are typed
                // into as line edits.
                if (auto *combo = test::child<QComboBox>(d, box))
                    combo->setEditText(text);
                else
                    retype(costBox(d, qPrintable(box)), text);
                click(d, QStringLiteral("cmdOK"));
                // The window stays open with the text after the refusal.
                QVERIFY(d->isVisible());
                QCOMPARE(f.platform->messageTexts(), QStringList{message});
            }));
            // A refused OK does not mark the row as edited.
            QVERIFY(!view.datPrimaryRS()->isEdited());
        }));
        // Nothing reached the database.
        QCOMPARE(SaleCosts::read(*f.db, QStringLiteral("A")), SaleCosts());
    }

    // The costs window runs its own event loop, in which the lists may be
    // read again under the view (the computer's zone changed, say). What was
    // typed belongs to the auction it was opened for: it is not given to
    // the one shown afterwards, and the user is told.
    void costsNotGivenToAnotherRow()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());
        QVERIFY(showModal(view, [&] {
            QVERIFY(inSaleCosts(view, [&](QDialog *d) {
                retype(costBox(d, "txtPostagePaid"), QStringLiteral("6"));
                // The row changes while the costs window's own loop runs, as a reload of the lists
                // would do.
                view.datPrimaryRS()->navigate(RecordAction::MoveNext);
                // OK after the move must give the typed postage to neither A nor B.
                click(d, QStringLiteral("cmdOK"));
            }));
            QCOMPARE(view.idTB->text(), QStringLiteral("B"));
            // B is shown unedited, so Done writes nothing to it.
            QVERIFY(!view.datPrimaryRS()->isEdited());
            click(&view, QStringLiteral("cmdClose"));
        }));
        QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("A"))), costsText(SaleCosts()));
        QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("B"))), costsText(SaleCosts()));
        // Exactly one message, which names A as the auction whose costs were open.
        QCOMPARE(f.platform->messageTexts().size(), 1);
        QVERIFY(f.platform->messageTexts().first().contains(QStringLiteral("costs of A were open")));
    }

    // A row that cannot be saved keeps its costs with its other edits; they
    // are saved with it once it can be.
    void failedSaveKeepsTheCosts()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            QVERIFY(inSaleCosts(view, [&](QDialog *d) {
                // The packing is typed and OK is pressed. It stays pending with the row.
                retype(costBox(d, "txtPacking"), QStringLiteral("2"));
                click(d, QStringLiteral("cmdOK"));
            }));
            // A sold price that is not an amount makes the next Update fail.
            retype(view.soldPriceTB, QStringLiteral("ten"));
            click(&view, QStringLiteral("cmdUpdate"));
            QCOMPARE(f.platform->messageTexts(), QStringList{ConversionMessage});
            // The failed save wrote none of the costs.
            QCOMPARE(SaleCosts::read(*f.db, QStringLiteral("A")), SaleCosts());
            // Reopening the window shows the pending packing, so the costs were kept with the
            // failed edits.
            QVERIFY(inSaleCosts(view, [&](QDialog *d) { QCOMPARE(costBox(d, "txtPacking")->text(), QStringLiteral("2.00")); }));
            // Once the price is an amount, Update saves the row and its costs together and closes.
            retype(view.soldPriceTB, QStringLiteral("10"));
            click(&view, QStringLiteral("cmdUpdate"));
            QVERIFY(!view.isVisible());
        }));
        // Only the packing of 2 is stored, with the fees still "rule".
        QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("A"))), QStringLiteral("0|0|0|2|0|rule||"));
    }

    // A new row has nowhere to keep costs until it has an ID: the button
    // says so; with an ID typed, the costs are saved with the new row.
    void costsOfANewRowNeedAnId()
    {
        Fixture f;
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            // New gives a row without an ID.
            click(&view, QStringLiteral("cmdAdd"));
            // Guarded so that a window opened after all fails the case
            // instead of hanging it; the guard is dropped once it is not.
            const auto timers = [] { return qApp->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly); };
            // The application's timers are taken before the hook is queued, so the one the hook
            // adds can be told apart.
            const auto before = timers();
            bool opened = false;
            // A hook is queued although the window must not open, so an unexpected window would be
            // caught.
            whenShown(QStringLiteral("frmSaleCosts"), [](QDialog *) {}, &opened);
            click(&view, QStringLiteral("cmdSaleCosts"));
            QVERIFY(!opened);
            // Since no window came, the guard timer the hook left is deleted, so it cannot fail a
            // later step.
            for (QTimer *timer : timers()) {
                if (!before.contains(timer))
                    delete timer;
            }
            QCOMPARE(f.platform->messageTexts(),
                     QStringList{QStringLiteral("Give this auction an ID first: its costs are kept with its ID.")});
            // Once an ID is typed, the costs window opens for the new row.
            QTest::keyClicks(view.idTB, QStringLiteral("N1"));
            QVERIFY(inSaleCosts(view, [&](QDialog *d) {
                retype(costBox(d, "txtPostagePaid"), QStringLiteral("3.2"));
                click(d, QStringLiteral("cmdOK"));
            }));
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        QCOMPARE(f.sellingColumn(QStringLiteral("ID")), QStringList{QStringLiteral("N1")});
        // The new row and its postage are stored together under the ID.
        QCOMPARE(costsText(SaleCosts::read(*f.db, QStringLiteral("N1"))), QStringLiteral("0|0|3.2|0|0|rule||"));
    }

    // The net and its button come after every control the view had before:
    // Tab goes through those as it always did.
    void costsButtonIsLastInTheTabOrder()
    {
        Fixture f;
        SellingView view;
        // No record set is needed: the tab order is fixed when the view is built, with
        // cmdSaleCosts last.
        QCOMPARE(lastTabStop(&view), test::child(&view, QStringLiteral("cmdSaleCosts")));
    }

    // "&Detail Form" > "&Selling" opens the current selling row as the menu
    // does: no painting, no location; "&Theme Editor" opens the editor
    // modeless.
    void viewMenuCommands()
    {
        Fixture f;
        // The row stores a colour but no location, so painting or filling would show.
        f.insert(QStringLiteral("selling"), {{QStringLiteral("ID"), Value("M1")},
                                             {QStringLiteral("Ad BGColor"), Value("255")}});
        MainWindow *window = f.loadMainWindow();

        bool ran = false;
        whenShown(QStringLiteral("frmselling"), [&](QDialog *d) {
            auto *view = qobject_cast<SellingView *>(d);
            QVERIFY(view);
            QCOMPARE(view->idTB->text(), QStringLiteral("M1"));
            QCOMPARE(view->locationTB->text(), QString());
            QCOMPARE(view->studio()->faceColor(), std::nullopt);
            click(view, QStringLiteral("cmdClose"));
        }, &ran);
        // The selling detail command opens the current row as the menu does.
        window->findChild<QAction *>(QStringLiteral("mnuViewDataselling"))->trigger();
        QVERIFY(ran);

        // The theme editor command returns at once. The editor is reached through its
        // open-instance accessor.
        window->findChild<QAction *>(QStringLiteral("mnuThemeEditor"))->trigger();
        ThemeEditor *editor = ThemeEditor::openInstance();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        // The editor is not modal, and no modal window is active afterwards. cleanup closes it.
        QVERIFY(!editor->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

// QTEST_MAIN creates the QApplication and runs each slot with cleanup after it. The moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(SellingViewTest)
#include "tst_sellingview.moc"
