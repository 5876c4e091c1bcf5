// The sales' tracking numbers and the carriers: the number kept with its
// sale through the selling view (saved, shown again, given up, following a
// renamed or deleted sale), the Track button's page or message, the
// carriers' addresses, and frmCarriers from Tools > Carriers....
//
// Windows are shown modally as the program shows them and driven by
// objectName on the delivered database of a fresh application folder, with
// recorded message boxes and shell opens.

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestData.h"

#include "auctions/Carriers.h"
#include "auctions/CarriersWindow.h"
#include "auctions/SaleTracking.h"
#include "auctions/SellingView.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "main/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QtTest>

using namespace gavelry;

namespace {

// Fixed clock for every fixture, so the Close Dates written by addAuctions, and so the order
// sellingList shows them in, do not depend on when the tests run.
const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0));

// Wraps MainWindowFixture at the fixed time Now and adds helpers that write auctions and read back
// what the selling and sellingTracking tables hold, so tests check the stored result rather than
// only the widgets.
struct Fixture : test::MainWindowFixture
{
    Fixture()
        : MainWindowFixture(Now)
    {
    }

    // Selling auctions closing on the following days, in the order given,
    // each shipped with `shipCompany`.
    void addAuctions(const QStringList &ids, const QString &shipCompany = QString())
    {
        // day starts at 1 and grows per ID, so with {"A", "B"} A closes at Now plus one day and B
        // at Now plus two, and sellingList shows A first.
        int day = 1;
        for (const QString &id : ids)
            test::insertRow(*db, QStringLiteral("selling"),
                            {{QStringLiteral("ID"), Value(id)},
                             {QStringLiteral("Item"), Value(QStringLiteral("Item ") + id)},
                             {QStringLiteral("Ship Company"), Value(shipCompany)},
                             {QStringLiteral("Close Date"), Value(Now.addDays(day++))}});
    }

    // Ordered by Close Date, so a view given this record set opens on the first ID passed to
    // addAuctions; the tests that navigate with MoveNext and MovePrevious rely on that order.
    std::shared_ptr<RecordSet> sellingList()
    {
        return db->openRecordSet(QStringLiteral("select * from selling ORDER BY [Close Date]"));
    }

    // Every kept number as "ID=number", by ID.
    QStringList kept()
    {
        QStringList numbers;
        // Read from the table at the moment of the call, so it shows what the view has written so
        // far and nothing still pending in its boxes; ORDER BY [ID] makes the expected lists
        // sorted, e.g. "A2" before "B2".
        const auto rows = db->openRecordSet(QStringLiteral("SELECT [ID], [Tracking Number] FROM sellingTracking "
                                                           "ORDER BY [ID]"),
                                            RecordSetType::Snapshot)
                              ->getRows();
        for (const auto &row : rows)
            numbers << row[0].displayText() + u'=' + row[1].displayText();
        return numbers;
    }

    QStringList ids()
    {
        QStringList values;
        // rowid order, so a row added through New comes after the rows addAuctions wrote, as
        // newRowKeepsItsNumber expects.
        for (const auto &row : db->openRecordSet(QStringLiteral("SELECT [ID] FROM selling ORDER BY rowid"),
                                                 RecordSetType::Snapshot)
                                   ->getRows())
            values << row[0].displayText();
        return values;
    }
};

// Shows the view modally, as its openers do, runs `action` once it is up and
// closes whatever the action leaves open without saving. False when the
// window never came up.
bool showModal(QDialog &dialog, const std::function<void()> &action)
{
    // Set only inside the callback, so it stays false if exec returns without the dialog having
    // come up modally.
    bool ran = false;
    // QPointer becomes null if the dialog is destroyed during the action, so the closing step
    // below never touches a deleted widget.
    QPointer<QDialog> guard(&dialog);
    // The handler is registered before exec because exec blocks until the dialog closes. It is
    // found by objectName, and ran is true only when the widget that came up is this very dialog,
    // so another modal with the same name counts as not shown.
    test::onNextModal(dialog.objectName(), [&](QWidget *w) {
        ran = w == guard;
        action();
        // Actions that close the view themselves, such as Done or a discarded close, leave it
        // hidden, so done() is called only while it is still up; it ends exec and the test goes
        // on.
        if (guard && guard->isVisible())
            guard->done(QDialog::Rejected);
    });
    // Runs the dialog's own event loop until the action or the step above ends it.
    dialog.exec();
    return ran;
}

void click(QWidget *window, const QString &name)
{
    // QVERIFY2 returns from this helper only, so a missing or disabled button fails the test
    // without a click while the caller carries on.
    auto *button = window->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(QStringLiteral("no button ") + name));
    // A disabled button would ignore the click without a sign, so this turns that into a failure
    // naming the button.
    QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("disabled button ") + name));
    QTest::mouseClick(button, Qt::LeftButton);
}

void retype(QLineEdit *box, const QString &text)
{
    // Clears by keys and then types, so the change reaches the box as a user's would; an empty
    // text leaves the box cleared.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

QLineEdit *numberBox(SellingView &view)
{
    // Null when the view has no such child; numberSavedWithTheRow checks for it before using it.
    return test::child<QLineEdit>(&view, QStringLiteral("txtTrackingNumber"));
}

// frmCarriers driven by its controls' names.
struct CarriersTable
{
    // Shown without exec, unlike the menu path, so a test can click it directly and still read its
    // state after a close.
    CarriersTable() { window.show(); }
    // Looked up on each call rather than stored.
    QTableWidget *grid() const { return window.findChild<QTableWidget *>(QStringLiteral("grdCarriers")); }
    // What the user typed in a cell. A box that Add left open is closed
    // first, or it would write its own text over this.
    void type(int row, int column, const QString &text) const
    {
        grid()->setCurrentCell(-1, -1);
        // The cell must exist: row and column must lie inside the grid, as row 7 does once Add has
        // appended it.
        grid()->item(row, column)->setText(text);
    }
    QString cell(int row, int column) const { return grid()->item(row, column)->text(); }
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < grid()->rowCount(); ++row)
            shown << cell(row, CarriersWindow::Name);
        return shown;
    }

    // Created without a parent and owned by the struct, so it goes with the table.
    CarriersWindow window{nullptr};
};

// Names in the order Carriers::load returns them; the tests compare them with Delivered.
QStringList carrierNames(Database &db)
{
    QStringList names;
    for (const Carrier &carrier : Carriers::load(db))
        names << carrier.name;
    return names;
}

// By name, case ignored.
const QStringList Delivered{"Canada Post", "Deutsche Post", "DHL", "FedEx", "Royal Mail", "UPS", "USPS"};

} // namespace

// Each slot builds its own Fixture, so no data passes between tests; QtTest calls each *_data
// function to run the slot of the same name once per row.
class TrackingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, failed ones included, so a modal left open by a failing
    // action cannot block the next test.
    void cleanup() { test::closeAllModals(); }

    // ---- The number kept with its sale -------------------------------------

    // Typed, the number is saved with the row whichever way the row is
    // saved; each row shows its own; a view opened later shows it, and
    // merely shown it is no edit.
    void numberSavedWithTheRow_data()
    {
        // savedBy picks how the typed number gets saved: the Update button, moving to the next row
        // and back, or Done (cmdClose).
        QTest::addColumn<QString>("savedBy");
        QTest::newRow("Update") << "Update";
        QTest::newRow("moving to the next row") << "next row";
        QTest::newRow("Done") << "Done";
    }

    void numberSavedWithTheRow()
    {
        QFETCH(QString, savedBy);
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        // B has a number beforehand, so the test can tell that typing into A leaves B's row alone
        // and that B's number shows when the view moves to B.
        SaleTracking::write(*f.db, QStringLiteral("B"), QStringLiteral("B-OLD"));
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        // A failed check inside the action returns from the lambda only; showModal then still
        // closes the view.
        QVERIFY(showModal(view, [&] {
            QVERIFY(numberBox(view));
            // A has no kept number, so the box starts empty, and filling it on arrival does not
            // count as an edit.
            QCOMPARE(numberBox(view)->text(), QString());
            QVERIFY(!view.datPrimaryRS()->isEdited());
            QTest::keyClicks(numberBox(view), QStringLiteral("1Z999AA10123456784"));
            QVERIFY(view.datPrimaryRS()->isEdited());
            // Typing marks the record edited but writes nothing yet: sellingTracking still holds
            // only B's row.
            QCOMPARE(f.kept(), QStringList{"B=B-OLD"});
            if (savedBy == u"Update") {
                click(&view, QStringLiteral("cmdUpdate"));
            } else if (savedBy == u"next row") {
                // Moving to B saves A's pending number; moving back shows A's number again, now as
                // stored.
                view.datPrimaryRS()->navigate(RecordAction::MoveNext);
                QCOMPARE(view.idTB->text(), QStringLiteral("B"));
                QCOMPARE(numberBox(view)->text(), QStringLiteral("B-OLD"));
                view.datPrimaryRS()->navigate(RecordAction::MovePrevious);
                QCOMPARE(numberBox(view)->text(), QStringLiteral("1Z999AA10123456784"));
            } else {
                // cmdClose is Done: it saves the pending edit before closing, as the check after
                // exec shows.
                click(&view, QStringLiteral("cmdClose"));
            }
        }));
        // Whichever path was taken, A's number is stored, B's is untouched and no message box
        // appeared.
        QCOMPARE(f.kept(), (QStringList{"A=1Z999AA10123456784", "B=B-OLD"}));
        QCOMPARE(f.platform->messageTexts(), QStringList());

        // A new view reads the number from the table, not from the first view's boxes, and loading
        // it leaves the record unedited.
        SellingView again;
        again.datPrimaryRS()->setRecordset(f.sellingList());
        QVERIFY(showModal(again, [&] {
            QCOMPARE(numberBox(again)->text(), QStringLiteral("1Z999AA10123456784"));
            QVERIFY(!again.datPrimaryRS()->isEdited());
        }));
    }

    // A renamed sale keeps its number, also when the number is changed in
    // the same save; a number emptied keeps none; a deleted sale takes its
    // number with it.
    void numberFollowsTheSale()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A"), QStringLiteral("B")});
        SaleTracking::write(*f.db, QStringLiteral("A"), QStringLiteral("NA"));
        SaleTracking::write(*f.db, QStringLiteral("B"), QStringLiteral("NB"));
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            // Renaming A to A2 and moving on must carry the kept row over to the new ID.
            retype(view.idTB, QStringLiteral("A2"));
            view.datPrimaryRS()->navigate(RecordAction::MoveNext);
            QCOMPARE(f.kept(), (QStringList{"A2=NA", "B=NB"}));
            // ID and number change in one save; the result is a single row B2=NB2, with nothing
            // left under B.
            retype(view.idTB, QStringLiteral("B2"));
            retype(numberBox(view), QStringLiteral("NB2"));
            view.datPrimaryRS()->navigate(RecordAction::MovePrevious);
            QCOMPARE(f.kept(), (QStringList{"A2=NA", "B2=NB2"}));
            QCOMPARE(numberBox(view)->text(), QStringLiteral("NA"));
            // Two blanks count as no number: on save A2's row is removed instead of being stored
            // blank.
            retype(numberBox(view), QStringLiteral("  "));
            view.datPrimaryRS()->navigate(RecordAction::MoveNext);
            QCOMPARE(f.kept(), QStringList{"B2=NB2"});
            // Deleting B2 removes its kept row too; the view then shows A2, whose number was
            // emptied above.
            click(&view, QStringLiteral("cmdDelete"));
            QCOMPARE(view.idTB->text(), QStringLiteral("A2"));
            QCOMPARE(numberBox(view)->text(), QString());
        }));
        QCOMPARE(f.ids(), QStringList{"A2"});
        QCOMPARE(f.kept(), QStringList());
    }

    // New shows no number; one typed into the new row is kept under the ID
    // typed with it.
    void newRowKeepsItsNumber()
    {
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        SaleTracking::write(*f.db, QStringLiteral("A"), QStringLiteral("NA"));
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            QCOMPARE(numberBox(view)->text(), QStringLiteral("NA"));
            // Add must clear the box instead of carrying A's NA over to the new row.
            click(&view, QStringLiteral("cmdAdd"));
            QCOMPARE(numberBox(view)->text(), QString());
            // The ID is typed before Update, so the number is stored under N1.
            QTest::keyClicks(view.idTB, QStringLiteral("N1"));
            QTest::keyClicks(numberBox(view), QStringLiteral("940010"));
            click(&view, QStringLiteral("cmdUpdate"));
        }));
        QCOMPARE(f.ids(), (QStringList{"A", "N1"}));
        // The new row adds an entry; A's stays as it was.
        QCOMPARE(f.kept(), (QStringList{"A=NA", "N1=940010"}));
    }

    // A row that cannot be saved keeps the number typed with its other
    // edits; giving the edits up gives it up too, keeping them saves it once
    // the row can be saved.
    void unsavedRowAndTheNumber_data()
    {
        // discard chooses the answer to the question asked on close; kept is what sellingTracking
        // must hold once the view is gone.
        QTest::addColumn<bool>("discard");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("discarded") << true << QStringList{"A=NA"};
        QTest::newRow("put right and saved") << false << QStringList{"A=NEW"};
    }

    void unsavedRowAndTheNumber()
    {
        QFETCH(bool, discard);
        QFETCH(QStringList, kept);
        Fixture f;
        f.addAuctions({QStringLiteral("A")});
        SaleTracking::write(*f.db, QStringLiteral("A"), QStringLiteral("NA"));
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            retype(numberBox(view), QStringLiteral("NEW"));
            // "ten" makes the row impossible to save, so Close cannot save it; the number typed
            // just before stays pending with it.
            retype(view.soldPriceTB, QStringLiteral("ten"));
            // Two answers queued in the order the view asks: Ok for the first message, then Yes to
            // give the edits up or No to stay.
            f.platform->setNextAnswer(MsgAnswer::Ok);
            f.platform->setNextAnswer(discard ? MsgAnswer::Yes : MsgAnswer::No);
            click(&view, QStringLiteral("cmdClose"));
            // Neither answer writes the number while the row is refused.
            QCOMPARE(f.kept(), QStringList{"A=NA"});
            if (discard) {
                QVERIFY(!view.isVisible());
                // Giving the edits up puts the stored number NA back in the box.
                QCOMPARE(numberBox(view)->text(), QStringLiteral("NA"));
                return;
            }
            QVERIFY(view.isVisible());
            QCOMPARE(numberBox(view)->text(), QStringLiteral("NEW"));
            // With a valid price the same pending edits, number included, save on the next close.
            retype(view.soldPriceTB, QStringLiteral("10"));
            click(&view, QStringLiteral("cmdClose"));
            QVERIFY(!view.isVisible());
        }));
        QCOMPARE(f.kept(), kept);
    }

    // Tab goes from Ship Company to the box, then to its button.
    void boxFollowsShipCompany()
    {
        Fixture f;
        SellingView view;
        // Text2 is the Ship Company box.
        QCOMPARE(view.Text2->nextInFocusChain(), numberBox(view));
        QCOMPARE(numberBox(view)->nextInFocusChain(), test::child(&view, QStringLiteral("cmdTrack")));
    }

    // Ship Company offers the carriers by name, whatever the case typed.
    void shipCompanyOffersTheCarriers()
    {
        Fixture f;
        // An extra carrier sharing the prefix "deu" with a delivered one, so the completer must
        // list both, by name, for a prefix typed in lower case.
        test::insertRow(*f.db, QStringLiteral("carriers"),
                        {{QStringLiteral("Carrier"), Value("Deutsche Bahn")},
                         {QStringLiteral("Tracking URL"), Value("https://db.example/{number}")}});
        SellingView view;
        QCompleter *completer = view.Text2->completer();
        QVERIFY(completer);
        QStringList offered;
        completer->setCompletionPrefix(QStringLiteral("deu"));
        // setCurrentRow returns false past the last completion, which ends the loop.
        for (int row = 0; completer->setCurrentRow(row); ++row)
            offered << completer->currentCompletion();
        QCOMPARE(offered, (QStringList{"Deutsche Bahn", "Deutsche Post"}));
    }

    // ---- Track -------------------------------------------------------------

    // Track opens the tracking page of the carrier the Ship Company box
    // names (case and blanks ignored), for the number as typed: trimmed and
    // percent-encoded. Without a number or a known carrier, or with an
    // address that is no web page, it says why and opens nothing. Nothing
    // typed is saved by it.
    void trackOpensTheCarriersPage_data()
    {
        QTest::addColumn<QString>("shipCompany");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("address"); // of a carrier "Own", when not empty
        // Expected page, or empty when nothing may be opened.
        QTest::addColumn<QString>("opened");
        // Expected message text, or empty when none may appear.
        QTest::addColumn<QString>("message");

        // Ends the messages about an address that is itself unusable; the last row, where only the
        // number is at fault, has none.
        const QString noAddress = QStringLiteral(" Change it under Tools > Carriers.");
        QTest::newRow("plain") << "UPS" << "1Z999AA10123456784" << ""
                               << "https://www.ups.com/track?tracknum=1Z999AA10123456784" << "";
        // The ends are trimmed and the rest percent-encoded: the inner blank becomes %20, '/' %2F,
        // '#' %23, and é its UTF-8 bytes %C3%A9.
        QTest::newRow("blanks and special characters")
            << "UPS" << "  1Z 99/9#A&B?=é+%  " << ""
            << "https://www.ups.com/track?tracknum=1Z%2099%2F9%23A%26B%3F%3D%C3%A9%2B%25" << "";
        QTest::newRow("carrier in another case, with blanks")
            << "  royal MAIL " << "AB123456789GB" << ""
            << "https://www.royalmail.com/track-your-item#/tracking-results/AB123456789GB" << "";
        // Every {number} is replaced, and an address whose scheme is in capitals is accepted and
        // opened as written.
        QTest::newRow("number twice in the address")
            << "own" << "7 7" << "HTTP://track.example/{number}?again={number}"
            << "HTTP://track.example/7%207?again=7%207" << "";
        QTest::newRow("no number") << "UPS" << "   " << "" << ""
                                   << "There is no tracking number for this sale.";
        QTest::newRow("no carrier typed") << " " << "123" << "" << ""
                                          << "Type the carrier in the Ship Company box first: its tracking page is "
                                             "found by its name.";
        QTest::newRow("unknown carrier") << " Parcelforce " << "123" << "" << ""
                                         << "There is no carrier called 'Parcelforce'. Add it with its tracking "
                                            "address under Tools > Carriers.";
        // Only http and https addresses are opened; javascript and file ones are refused before
        // any number goes in.
        QTest::newRow("javascript address")
            << "Own" << "123" << "javascript:alert('{number}')" << ""
            << "The tracking address of Own cannot be opened. A tracking address must start with http:// or "
               "https://." + noAddress;
        QTest::newRow("file address")
            << "Own" << "123" << "file:///etc/passwd?{number}" << ""
            << "The tracking address of Own cannot be opened. A tracking address must start with http:// or "
               "https://." + noAddress;
        QTest::newRow("no {number}")
            << "Own" << "123" << "https://track.example/" << ""
            << "The tracking address of Own cannot be opened. A tracking address must hold {number} where the "
               "tracking number goes." + noAddress;
        QTest::newRow("no host")
            << "Own" << "123" << "https:///track/{number}" << ""
            << "The tracking address of Own cannot be opened. 'https:///track/{number}' is not a web address."
                   + noAddress;
        // The address passes its own checks, but with "a b" in place of {number} there is no valid
        // host, so the message blames the number and has no noAddress ending.
        QTest::newRow("number as the host")
            << "Own" << "a b" << "https://{number}/" << ""
            << "The tracking number 'a b' does not make a web address with the tracking address of Own.";
    }

    void trackOpensTheCarriersPage()
    {
        QFETCH(QString, shipCompany);
        QFETCH(QString, number);
        QFETCH(QString, address);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        Fixture f;
        // The stored sale is shipped with DHL and numbered SAVED, so what Track uses in each row
        // must come from the boxes set below.
        f.addAuctions({QStringLiteral("A")}, QStringLiteral("DHL"));
        SaleTracking::write(*f.db, QStringLiteral("A"), QStringLiteral("SAVED"));
        // Own is added only for rows that give an address.
        if (!address.isEmpty())
            test::insertRow(*f.db, QStringLiteral("carriers"),
                            {{QStringLiteral("Carrier"), Value("Own")}, {QStringLiteral("Tracking URL"), Value(address)}});
        SellingView view;
        view.datPrimaryRS()->setRecordset(f.sellingList());

        QVERIFY(showModal(view, [&] {
            // What the boxes show, edits not saved.
            view.Text2->setText(shipCompany);
            numberBox(view)->setText(number);
            click(&view, QStringLiteral("cmdTrack"));
            // Track leaves the view open and its edits pending; they are dropped so the close
            // saves nothing, and SAVED must remain.
            QVERIFY(view.isVisible());
            QVERIFY(view.datPrimaryRS()->isEdited());
            view.datPrimaryRS()->discardPendingEdits();
        }));
        // opened records the shell opens.
        QCOMPARE(f.platform->opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(f.platform->messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Refusals are shown with the exclamation icon.
        if (!message.isEmpty())
            QCOMPARE(f.platform->messages[0].icon, MsgIcon::Exclamation);
        QCOMPARE(f.kept(), QStringList{"A=SAVED"});
    }

    // The carriers that come with the program have addresses Track opens.
    void deliveredAddressesAreWebPages()
    {
        Fixture f;
        // For each delivered carrier the stored address passes addressProblem, and trackingPage
        // only puts X1 in place of {number}, as X1 needs no encoding.
        const QVector<Carrier> carriers = Carriers::load(*f.db);
        QCOMPARE(carrierNames(*f.db), Delivered);
        for (const Carrier &carrier : carriers) {
            QCOMPARE(Carriers::addressProblem(carrier.trackingUrl), QString());
            const TrackingPage page = Carriers::trackingPage(carriers, carrier.name, QStringLiteral("X1"));
            QCOMPARE(page.refusal, QString());
            QCOMPARE(page.url, QString(carrier.trackingUrl).replace(QStringLiteral("{number}"), QStringLiteral("X1")));
        }
    }

    // ---- frmCarriers ---------------------------------------------------------

    // Tools > Carriers...: the carriers shown by name; one added, one's
    // address changed, one deleted, saved at once.
    void editedFromTheToolsMenu()
    {
        Fixture f;
        // The main window is loaded so the Tools menu command exists.
        f.loadMainWindow();
        QStringList shown;
        test::onNextModal(QStringLiteral("frmCarriers"), [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Carriers"));
            auto *grid = test::child<QTableWidget>(w, QStringLiteral("grdCarriers"));
            QVERIFY(grid);
            for (int row = 0; row < grid->rowCount(); ++row)
                shown << grid->item(row, CarriersWindow::Name)->text();
            // Row 2 is DHL in Delivered's order.
            QCOMPARE(grid->item(2, CarriersWindow::Address)->text(),
                     QStringLiteral("https://www.dhl.com/global-en/home/tracking/tracking-express.html?tracking-id={number}"));

            // Add appends row 7 and makes it current, leaving an editor open there, so the current
            // cell is cleared before the cells are set.
            click(w, QStringLiteral("cmdAdd"));
            QCOMPARE(grid->rowCount(), 8);
            QCOMPARE(grid->currentRow(), 7);
            grid->setCurrentCell(-1, -1);
            grid->item(7, CarriersWindow::Name)->setText(QStringLiteral(" Parcelforce "));
            grid->item(7, CarriersWindow::Address)->setText(QStringLiteral("https://www.parcelforce.com/track-trace?trackNumber={number}"));
            // Row 5 is UPS.
            grid->item(5, CarriersWindow::Address)->setText(QStringLiteral("https://ups.example/t/{number}"));
            // Delete acts on the current row, here DHL at row 2.
            grid->setCurrentCell(2, CarriersWindow::Name);
            click(w, QStringLiteral("cmdDelete"));
            // Save writes all three changes together; no message means none was refused.
            click(w, QStringLiteral("cmdSave"));
            QCOMPARE(f.platform->messageTexts(), QStringList());
            click(w, QStringLiteral("cmdClose"));
            QVERIFY(!w->isVisible());
        });
        auto *command = f.window->findChild<QAction *>(QStringLiteral("mnuToolsCarriers"));
        QVERIFY(command);
        command->trigger();

        QCOMPARE(shown, Delivered);
        QCOMPARE(f.platform->messageTexts(), QStringList());
        // Parcelforce is stored trimmed and listed by name; DHL is gone.
        QCOMPARE(carrierNames(*f.db), (QStringList{"Canada Post", "Deutsche Post", "FedEx", "Parcelforce",
                                                   "Royal Mail", "UPS", "USPS"}));
        // find ignores case: "ups" finds UPS, whose new address was saved.
        const auto ups = Carriers::find(Carriers::load(*f.db), QStringLiteral("ups"));
        QVERIFY(ups);
        QCOMPARE(ups->trackingUrl, QStringLiteral("https://ups.example/t/{number}"));
    }

    // Save refuses a carrier it cannot keep, saying which row and what is
    // wrong, and keeps what was typed; the carriers in the file stay as
    // they were. Put right, the same table saves.
    void saveRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        // Where Save must put the current cell: the column at fault in row 7.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        // Ends the refusals about an address only.
        const QString example = QStringLiteral(" For example: https://www.example.com/track?number={number}");
        QTest::newRow("no name") << "" << "https://a.example/{number}" << int(CarriersWindow::Name)
                                 << "Row 8: type the carrier's name, as the Ship Company box gives it.";
        QTest::newRow("blank name") << "   " << "https://a.example/{number}" << int(CarriersWindow::Name)
                                    << "Row 8: type the carrier's name, as the Ship Company box gives it.";
        // " usps " is trimmed and compared case ignored, so it clashes with USPS at index 6;
        // messages count rows from 1, so index 7 is Row 8.
        QTest::newRow("name given twice") << " usps " << "https://a.example/{number}" << int(CarriersWindow::Name)
                                          << "Row 8: usps is already in row 7. A carrier has one tracking address: "
                                             "change the name, or delete one of them.";
        QTest::newRow("no {number}") << "Own" << "https://a.example/track" << int(CarriersWindow::Address)
                                     << "Row 8: A tracking address must hold {number} where the tracking number "
                                        "goes." + example;
        QTest::newRow("javascript") << "Own" << "javascript:alert({number})" << int(CarriersWindow::Address)
                                    << "Row 8: A tracking address must start with http:// or https://." + example;
        QTest::newRow("file") << "Own" << "file:///tmp/{number}" << int(CarriersWindow::Address)
                              << "Row 8: A tracking address must start with http:// or https://." + example;
        QTest::newRow("ftp") << "Own" << "ftp://a.example/{number}" << int(CarriersWindow::Address)
                             << "Row 8: A tracking address must start with http:// or https://." + example;
        QTest::newRow("no host") << "Own" << "http:///{number}" << int(CarriersWindow::Address)
                                 << "Row 8: 'http:///{number}' is not a web address." + example;
    }

    void saveRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(int, column);
        QFETCH(QString, message);
        Fixture f;
        CarriersTable table;
        // Add appends index 7, after the seven delivered carriers.
        click(&table.window, QStringLiteral("cmdAdd"));
        table.type(7, CarriersWindow::Name, name);
        table.type(7, CarriersWindow::Address, address);
        // The current cell is moved away so the checks below show that Save moves it to the cell
        // at fault.
        table.grid()->setCurrentCell(0, 0);

        click(&table.window, QStringLiteral("cmdSave"));
        QCOMPARE(f.platform->messageTexts(), QStringList{message});
        QCOMPARE(f.platform->messages.value(0).icon, MsgIcon::Exclamation);
        QCOMPARE(table.grid()->currentRow(), 7);
        QCOMPARE(table.grid()->currentColumn(), column);
        QCOMPARE(table.cell(7, CarriersWindow::Name), name);
        QCOMPARE(table.cell(7, CarriersWindow::Address), address);
        // A refused save writes nothing to the database.
        QCOMPARE(carrierNames(*f.db), Delivered);

        // Typed over in the same table; this Save adds no second message, and the database then
        // holds eight carriers, Own among them, found as "OWN".
        table.type(7, CarriersWindow::Name, QStringLiteral("Own"));
        table.type(7, CarriersWindow::Address, QStringLiteral("https://a.example/{number}"));
        click(&table.window, QStringLiteral("cmdSave"));
        QCOMPARE(f.platform->messageTexts().size(), 1);
        QCOMPARE(carrierNames(*f.db).size(), 8);
        QVERIFY(Carriers::find(Carriers::load(*f.db), QStringLiteral("OWN")));
    }

    // Closing with changes not saved asks; Yes saves them (and a refused
    // save keeps the window open), No drops them. Without changes it just
    // closes.
    void closeAsksAboutChanges_data()
    {
        QTest::addColumn<QString>("typed"); // into UPS's address; empty: nothing typed
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        // UPS's delivered address, which stays stored when nothing is saved.
        const QString ups = QStringLiteral("https://www.ups.com/track?tracknum={number}");
        const QString ask = QStringLiteral("Save the changes to the carriers?");
        QTest::newRow("nothing typed") << "" << true << QStringList() << true << ups;
        QTest::newRow("yes") << "https://u.example/{number}" << true << QStringList{ask} << true
                             << "https://u.example/{number}";
        QTest::newRow("no") << "https://u.example/{number}" << false << QStringList{ask} << true << ups;
        // Yes with an address lacking {number}: the question, then a refusal naming Row 6 (UPS at
        // index 5); the window stays up and nothing is stored.
        QTest::newRow("yes, refused") << "https://u.example/" << true
                                      << QStringList{ask, "Row 6: A tracking address must hold {number} where the "
                                                          "tracking number goes. For example: "
                                                          "https://www.example.com/track?number={number}"}
                                      << false << ups;
    }

    void closeAsksAboutChanges()
    {
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        QFETCH(QStringList, messages);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        Fixture f;
        CarriersTable table;
        // Guards the row index the test types into.
        QCOMPARE(table.cell(5, CarriersWindow::Name), QStringLiteral("UPS"));
        if (!typed.isEmpty())
            table.type(5, CarriersWindow::Address, typed);
        // Queued even when nothing is typed; the first row expects no message then, so the answer
        // goes unused.
        f.platform->setNextAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        click(&table.window, QStringLiteral("cmdClose"));
        QCOMPARE(f.platform->messageTexts(), messages);
        QCOMPARE(table.window.isVisible(), !closed);
        // The result of find is used without a check; UPS is never deleted in these rows.
        QCOMPARE(Carriers::find(Carriers::load(*f.db), QStringLiteral("UPS"))->trackingUrl, stored);
    }

    // The window is opened once: asking again while it is open brings it
    // to the front instead of stacking a second one.
    void oneWindowAtATime()
    {
        Fixture f;
        f.loadMainWindow();
        // Stays -1 if the handler never ran.
        int open = -1;
        test::onNextModal(QStringLiteral("frmCarriers"), [&](QWidget *w) {
            // A second request while the first window is modal; the count below must then find a
            // single visible frmCarriers.
            CarriersWindow::showModal(f.window.get());
            open = 0;
            for (QWidget *top : QApplication::topLevelWidgets())
                open += top->objectName() == u"frmCarriers" && top->isVisible();
            // Nothing was changed, so Close just closes, ending the first window's modal loop and
            // letting the showModal call below return.
            click(w, QStringLiteral("cmdClose"));
        });
        CarriersWindow::showModal(f.window.get());
        QCOMPARE(open, 1);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TrackingTest)
#include "tst_tracking.moc"
