// One invoice per buyer on the running main window, by objectName: the
// selling list's right-click menu, frmInvoice with its shipping rules, the
// invoice made, shown and sent (the letter holding the PDF), frmInvoices,
// and the Invoices page of the preferences.
#include "support/MailReader.h"
#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/SmtpServer.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/settings/AppContext.h"
#include "core/settings/UserPreferences.h"
#include "core/ui/PreferencesDialog.h"
#include "core/ui/grid/DataGrid.h"
#include "invoices/InvoiceSettings.h"
#include "invoices/InvoiceStore.h"
#include "invoices/InvoiceWindow.h"
#include "invoices/InvoicesWindow.h"
#include "mail/MailComposer.h"
#include "net/CurlMulti.h"
#include "main/MainWindow.h"
#include "reports/ReportData.h"
#include "reports/ui/ReportWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace gavelry;

namespace {

const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0));

Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

struct Fixture : test::MainWindowFixture
{
    Fixture()
        : MainWindowFixture(Now)
    {
        // These userinfo columns are what frmInvoice and the Invoices preferences page read back:
        // the seller's name and address, the payment instructions, the default shipping rule and
        // the per-item amount.
        db->execute(QStringLiteral(
            "UPDATE userinfo SET [First Name] = 'Sam', [Last Name] = 'Seller', [Email] = 'sam@shop.example', "
            "[PaymentInstructions] = 'Pay within 14 days.', [ShippingRule] = 'highest plus', "
            "[ShippingPerItem] = 1.5"));
        // In the list of all sales, by closing date: A1, A2, B1, A3.
        addSale("A1", "Ann Lee", "ann@example.com", "10.00", "4.00", "2026-12-01 10:00:00");
        // A1 and A2 are Ann's unpaid sales. Their items total 10.00 + 2.51 = 12.51. Under highest
        // plus at 1.50, shipping is the highest, 6.50, plus 1.50 for the second item, which makes
        // 8.00. The invoice total is therefore 20.51.
        addSale("A2", "Ann Lee", "ann@example.com", "2.51", "6.50", "2026-12-02 10:00:00");
        addSale("B1", "Bob Roe", "bob@example.com", "7.00", "3.00", "2026-12-03 10:00:00");
        // A3 has a payment date, so it is the paid sale that "all unpaid of buyer" leaves out even
        // though it is Ann's.
        addSale("A3", "Ann Lee", "ann@example.com", "1.00", "2.00", "2026-12-04 10:00:00", "2026-12-10 09:00:00");
        // Only Ann has a contact row. lblBuyer joins its name, address, city and email, one per
        // line.
        test::insertRow(*db, QStringLiteral("Contacts"),
                        {{QStringLiteral("Name"), Value(QStringLiteral("Ann Lee"))},
                         {QStringLiteral("Email"), Value(QStringLiteral("ann@example.com"))},
                         {QStringLiteral("Address"), Value(QStringLiteral("5 Oak Lane"))},
                         {QStringLiteral("City"), Value(QStringLiteral("Portland"))}});
        loadMainWindow();
        window->show();
        // The window must be exposed before select() clicks land on the grid. A failure here
        // returns only from the constructor.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Closes every visible top-level window except the main one and deletes the open mail
    // composer. Invoice, report and composer windows left by one case are then not seen by the
    // next.
    ~Fixture()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != window.get() && w->isVisible())
                w->close();
        }
        if (MailComposer *composer = MailComposer::openInstance())
            delete composer;
    }

    // Every sale has quantity 1 and item "Item <id>". When paid is left null, the payment date is
    // stored null, which is how a sale stays unpaid.
    void addSale(const char *id, const char *name, const char *email, const char *price, const char *shipping,
                 const char *close, const char *paid = nullptr)
    {
        test::insertRow(*db, QStringLiteral("selling"),
                        {{QStringLiteral("ID"), Value(id)},
                         {QStringLiteral("Item"), Value(QStringLiteral("Item ") + QString::fromLatin1(id))},
                         {QStringLiteral("Buyer Name"), Value(name)},
                         {QStringLiteral("Buyer Email"), Value(email)},
                         {QStringLiteral("Sold Price"), Value(money(price))},
                         {QStringLiteral("Shipping Cost"), Value(money(shipping))},
                         {QStringLiteral("Quantity"), Value(1)},
                         {QStringLiteral("Close Date"), Value(close)},
                         {QStringLiteral("Payment Received Date"), paid ? Value(paid) : Value::null()}});
    }

    // The main window's list of all sales, looked up by objectName on each call.
    DataGrid *sales() const { return test::child<DataGrid>(window.get(), QStringLiteral("DBGrid1")); }

    // Selects these lines of the list of all sales, as Ctrl-clicks do.
    void select(const QList<int> &rows)
    {
        // Each line is clicked at the centre of its first cell.
        auto *view = sales()->findChild<QTableView *>();
        // The first click has no modifier, so it replaces any earlier selection. The later clicks
        // add to it with Ctrl. For example, {0, 1} selects A1 and then adds A2.
        for (int i = 0; i < rows.size(); ++i) {
            const QRect line = view->visualRect(view->model()->index(rows[i], 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              line.center());
        }
        // The grid must report exactly the asked rows in this order. A failure returns only from
        // this helper.
        QCOMPARE(sales()->selectedRows(), rows);
    }

    // Fires an item of the sales list's right-click menu by its objectName, after checking that it
    // exists and is enabled for the current selection.
    void trigger(const QString &item)
    {
        auto *action = sales()->findChild<QAction *>(item);
        QVERIFY2(action, qPrintable(item));
        QVERIFY(action->isEnabled());
        action->trigger();
    }

    // Only visible InvoiceWindows are counted, so a closed window that has not yet been deleted is
    // passed over.
    static QList<InvoiceWindow *> invoiceWindows()
    {
        QList<InvoiceWindow *> found;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *invoice = qobject_cast<InvoiceWindow *>(w); invoice && invoice->isVisible())
                found << invoice;
        }
        return found;
    }
};

// Logs the missing objectName before returning null, so a failed lookup names the child it wanted.
template<typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    T *found = test::child<T>(window, QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Returns the first visible top-level widget with that objectName, or null. Hidden windows of the
// same name are skipped.
QWidget *shownWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

// The ids of the invoice's items, in the order the invoice holds them.
QStringList itemIds(InvoiceWindow *w)
{
    QStringList ids;
    for (const InvoiceItem &item : w->invoice().items)
        ids << item.id;
    return ids;
}

} // namespace

class InvoiceWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first case, so CurlMulti's global setup is in place before
    // any case sends mail.
    void initTestCase() { CurlMulti::globalInit(); }
    void selectedSalesToLetter();
    void sentInvoiceArrivesWhole();
    void otherBuyersRefused();
    void allUnpaidOfBuyer();
    void reopenedAsMade();
    void eachShownInvoiceKeepsItsLines();
    void preferencesPage();
};

// Two of Ann's sales selected, the shipping rule changed on the way, the
// invoice made, shown, and sent: the letter to Ann holds the PDF.
void InvoiceWindowsTest::selectedSalesToLetter()
{
    // Rows 0 and 1 of the list are A1 and A2, both Ann's.
    Fixture f;
    f.select({0, 1});
    f.trigger(QStringLiteral("mnuListInvoice"));
    QCOMPARE(Fixture::invoiceWindows().size(), 1);
    InvoiceWindow *w = Fixture::invoiceWindows().first();
    QCOMPARE(w->objectName(), QStringLiteral("frmInvoice"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Invoice"));
    QCOMPARE(itemIds(w), (QStringList{"A1", "A2"}));
    QVERIFY(child<QLabel>(w, "lblSeller")->text().contains(QStringLiteral("Sam Seller")));
    QCOMPARE(child<QLabel>(w, "lblBuyer")->text(), QStringLiteral("Ann Lee\n5 Oak Lane\nPortland\nann@example.com"));
    QCOMPARE(child<QTableWidget>(w, "tblInvoiceItems")->rowCount(), 2);
    QCOMPARE(child<QLabel>(w, "lblPaymentInstructions")->text(), QStringLiteral("Pay within 14 days."));
    // 6.50 and 1.50 for the second item, by the preferences' rule.
    QCOMPARE(child<QLabel>(w, "lblItemsTotal")->text(), QStringLiteral("12.51"));
    QCOMPARE(child<QLabel>(w, "lblInvoiceTotal")->text(), QStringLiteral("20.51"));
    // Sending stays off until the invoice has been made.
    QVERIFY(!child<QPushButton>(w, "cmdSendInvoice")->isEnabled());

    auto *rule = child<QComboBox>(w, "cboInvoiceShippingRule");
    auto *shipping = child<QLineEdit>(w, "txtInvoiceShipping");
    // The combo's index follows CombinedShipping::Rule. Under Sum, shipping is 4.00 + 6.50 =
    // 10.50, and the total is 12.51 + 10.50 = 23.01.
    rule->setCurrentIndex(int(CombinedShipping::Rule::Sum));
    QCOMPARE(child<QLabel>(w, "lblInvoiceTotal")->text(), QStringLiteral("23.01"));
    // Typed uses the amount typed into txtInvoiceShipping: 12.51 + 5.25 = 17.76.
    rule->setCurrentIndex(int(CombinedShipping::Rule::Typed));
    shipping->selectAll();
    QTest::keyClicks(shipping, QStringLiteral("5.25"));
    QCOMPARE(child<QLabel>(w, "lblInvoiceTotal")->text(), QStringLiteral("17.76"));
    // Back to highest plus, but now the per-item amount is edited in this window instead of taken
    // from the preferences.
    rule->setCurrentIndex(int(CombinedShipping::Rule::HighestPlus));
    auto *perItem = child<QLineEdit>(w, "txtInvoicePerItem");
    // What is not an amount is refused, and nothing is made.
    perItem->selectAll();
    QTest::keyClicks(perItem, QStringLiteral("two"));
    QTest::mouseClick(child<QPushButton>(w, "cmdMakeInvoice"), Qt::LeftButton);
    // The refused amount gives one message. No invoice is stored, and the make button stays
    // enabled for another try.
    QCOMPARE(f.platform->messageTexts().size(), 1);
    QVERIFY(InvoiceStore::all(*f.db).isEmpty());
    QVERIFY(child<QPushButton>(w, "cmdMakeInvoice")->isEnabled());
    // The recorded messages are cleared, so the empty list checked after making is not spoiled by
    // this refusal.
    f.platform->clear();
    perItem->selectAll();
    // With 2 per item: 6.50 + 2.00 = 8.50 shipping, and 12.51 + 8.50 = 21.01 in all.
    QTest::keyClicks(perItem, QStringLiteral("2"));
    QCOMPARE(child<QLabel>(w, "lblInvoiceTotal")->text(), QStringLiteral("21.01"));

    QTest::mouseClick(child<QPushButton>(w, "cmdMakeInvoice"), Qt::LeftButton);
    QCOMPARE(f.platform->messageTexts(), QStringList());
    // The first invoice in an empty store is number 1. The title and the number label both take
    // it.
    QCOMPARE(w->windowTitle(), QStringLiteral("Invoice 1"));
    QVERIFY(child<QLabel>(w, "lblInvoiceNumber")->text().startsWith(QStringLiteral("Invoice 1 ")));
    // Once the invoice is made, the make button and the rule combo are locked.
    QVERIFY(!child<QPushButton>(w, "cmdMakeInvoice")->isEnabled());
    QVERIFY(!rule->isEnabled());
    // The stored shipping is the 8.50 chosen in the window, not the 8.00 that the preferences
    // alone would give.
    const Invoice made = InvoiceStore::load(*f.db, 1);
    QCOMPARE(made.shipping, money("8.50"));
    QCOMPARE(made.items.size(), 2);

    QTest::mouseClick(child<QPushButton>(w, "cmdShowInvoice"), Qt::LeftButton);
    // The QPointer turns null when the report window is deleted. The QTRY_VERIFY after close waits
    // for that.
    QPointer<ReportWindow> report = w->reportWindow();
    QVERIFY(report);
    QCOMPARE(report->windowTitle(), QStringLiteral("Invoice 1"));
    QCOMPARE(report->pageCount(), 1);
    report->close();
    QTRY_VERIFY(!report);

    QTest::mouseClick(child<QPushButton>(w, "cmdSendInvoice"), Qt::LeftButton);
    // The composer may come up only after a delay, so this polls for up to 20000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(MailComposer::openInstance() && MailComposer::openInstance()->isVisible(), 20000);
    MailComposer *composer = MailComposer::openInstance();
    QCOMPARE(composer->toTB->text(), QStringLiteral("ann@example.com"));
    QCOMPARE(composer->fromTB->text(), QStringLiteral("sam@shop.example"));
    QCOMPARE(composer->subjectTB->text(), QStringLiteral("Invoice 1"));
    // The body gives the number, the count and the total worked out above: 2 items, 21.01.
    QVERIFY(composer->Text1->toPlainText().contains(QStringLiteral("invoice 1 for 2 items, 21.01 in all")));
    QCOMPARE(composer->attachments().size(), 1);
    const MailAttachment &pdf = composer->attachments().first();
    QCOMPARE(pdf.fileName, QStringLiteral("invoice-1.pdf"));
    QCOMPARE(pdf.contentType, QByteArray("application/pdf"));
    // The attachment's bytes must begin with the PDF header.
    QVERIFY(pdf.data.startsWith("%PDF"));
    // Once the composer is up, the send button is usable again.
    QVERIFY(child<QPushButton>(w, "cmdSendInvoice")->isEnabled());
    // The report window's lines and the PDF's went with them.
    QTRY_COMPARE(f.db->openRecordSet(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE name LIKE 'invoicePrint%'"),
                                     RecordSetType::Snapshot)
                     ->valueAt(0, 0)
                     .toInt64(),
                 qint64(0));
}

// Rows 0 and 2 are A1 (Ann) and B1 (Bob). Making one invoice for both is refused with a single
// message naming more than one buyer, and no invoice window opens.
void InvoiceWindowsTest::otherBuyersRefused()
{
    Fixture f;
    f.select({0, 2});
    f.trigger(QStringLiteral("mnuListInvoice"));
    QCOMPARE(f.platform->messageTexts().size(), 1);
    QVERIFY2(f.platform->messageTexts().first().contains(QStringLiteral("more than one buyer")),
             qPrintable(f.platform->messageTexts().first()));
    QVERIFY(Fixture::invoiceWindows().isEmpty());
}

// Ann's unpaid sales, from one of them: not Bob's, not the paid one.
void InvoiceWindowsTest::allUnpaidOfBuyer()
{
    Fixture f;
    // Row 1 is A2. From it, the buyer menu item gathers A1 and A2, leaving out Bob's B1 and the
    // paid A3.
    f.select({1});
    f.trigger(QStringLiteral("mnuListInvoiceBuyer"));
    QCOMPARE(Fixture::invoiceWindows().size(), 1);
    QCOMPARE(itemIds(Fixture::invoiceWindows().first()), (QStringList{"A1", "A2"}));
}

// Reports -> Invoices... lists what was made; opened again, an invoice is
// as it was made, whatever the sales and preferences say now.
void InvoiceWindowsTest::reopenedAsMade()
{
    Fixture f;
    // Row 2 is B1 alone, 7.00 + 3.00 with one item, so 10.00 in all. It is stored as invoice 1.
    f.select({2});
    f.trigger(QStringLiteral("mnuListInvoice"));
    InvoiceWindow *made = Fixture::invoiceWindows().first();
    QTest::mouseClick(child<QPushButton>(made, "cmdMakeInvoice"), Qt::LeftButton);
    made->close();
    // Every sale, the seller's name, the rule and the instructions change after making. A reopened
    // invoice that still shows 10.00, highest plus and Sam can only come from what was stored.
    f.db->execute(QStringLiteral("UPDATE selling SET [Sold Price] = 99, [Shipping Cost] = 50"));
    f.db->execute(QStringLiteral("UPDATE userinfo SET [ShippingRule] = 'sum', [First Name] = 'Someone', "
                                 "[PaymentInstructions] = 'Cash only'"));

    auto *menuItem = f.window->findChild<QAction *>(QStringLiteral("mnuReportsInvoices"));
    QVERIFY(menuItem);
    menuItem->trigger();
    QWidget *list = shownWindow(QStringLiteral("frmInvoices"));
    QVERIFY(list);
    auto *table = child<QTableWidget>(list, "tblInvoices");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    // Column 3 of the list holds the invoice total.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("10.00"));
    QTest::mouseClick(child<QPushButton>(list, "cmdOpenInvoice"), Qt::LeftButton);
    QCOMPARE(Fixture::invoiceWindows().size(), 1);
    InvoiceWindow *again = Fixture::invoiceWindows().first();
    QCOMPARE(again->windowTitle(), QStringLiteral("Invoice 1"));
    QVERIFY(!child<QPushButton>(again, "cmdMakeInvoice")->isEnabled());
    QCOMPARE(child<QComboBox>(again, "cboInvoiceShippingRule")->currentIndex(), int(CombinedShipping::Rule::HighestPlus));
    QCOMPARE(child<QLabel>(again, "lblInvoiceTotal")->text(), QStringLiteral("10.00"));
    // Sent by the seller it was made by, with his instructions of then.
    QVERIFY(child<QLabel>(again, "lblSeller")->text().startsWith(QStringLiteral("Sam Seller")));
    QCOMPARE(child<QLabel>(again, "lblPaymentInstructions")->text(), QStringLiteral("Pay within 14 days."));
}

// What the buyer's mail program takes out of the letter is the invoice's
// PDF, byte for byte; once the server took it, the invoice is marked sent.
void InvoiceWindowsTest::sentInvoiceArrivesWhole()
{
    // A local SMTP server is started before the fixture. Its host goes into the preferences before
    // sending.
    test::SmtpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Fixture f;
    // B1 alone is invoiced, which makes it invoice 1.
    f.select({2});
    f.trigger(QStringLiteral("mnuListInvoice"));
    InvoiceWindow *w = Fixture::invoiceWindows().first();
    QTest::mouseClick(child<QPushButton>(w, "cmdMakeInvoice"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, "cmdSendInvoice"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(MailComposer::openInstance() && MailComposer::openInstance()->isVisible(), 20000);
    MailComposer *composer = MailComposer::openInstance();
    // The PDF as the composer attached it, kept to compare with what the server received.
    const QByteArray pdf = composer->attachments().value(0).data;
    QVERIFY(pdf.startsWith("%PDF"));

    // The preferences are copied, given the test server as SMTP host, and put back as the shared
    // instance. All other settings stay as they were.
    auto preferences = std::make_shared<UserPreferences>(*AppContext::instance().preferences);
    preferences->SMTPHost = Value(server.host());
    AppContext::instance().preferences = preferences;
    composer->toTB->setText(QStringLiteral("bob@example.com"));
    QTest::mouseClick(child<QPushButton>(composer, "cmdSend"), Qt::LeftButton);
    // Sending reports "Mail Sent!" through the recorded messages. This polls for up to 20000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(f.platform->messageTexts(), QStringList{QStringLiteral("Mail Sent!")}, 20000);

    QCOMPARE(server.messages().size(), 1);
    QString error;
    // readMail turns the raw message the server received into JSON with a subject and attachments.
    // A non-empty error means it could not.
    const QJsonObject mail = test::readMail(server.messages().first(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(mail[QStringLiteral("subject")].toString(), QStringLiteral("Invoice 1"));
    const QJsonArray files = mail[QStringLiteral("attachments")].toArray();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0][QStringLiteral("filename")].toString(), QStringLiteral("invoice-1.pdf"));
    QCOMPARE(files[0][QStringLiteral("contentType")].toString(), QStringLiteral("application/pdf"));
    // The attachment data is base64 in the JSON. Decoded, it must equal the composer's bytes
    // exactly.
    QCOMPARE(QByteArray::fromBase64(files[0][QStringLiteral("data")].toString().toLatin1()), pdf);
    // The sent date is the fixture's fixed Now, stored once the server has taken the letter.
    QCOMPARE(InvoiceStore::load(*f.db, 1).sentDate, std::optional<QDateTime>(Now));
}

// Two invoices shown side by side: each report window goes on reading its
// own invoice's lines, also once the other is closed.
void InvoiceWindowsTest::eachShownInvoiceKeepsItsLines()
{
    Fixture f;
    // QPointers show when a report window is gone after it is closed.
    QList<QPointer<ReportWindow>> reports;
    // Row 2 (B1) and then row 0 (A1) are made as invoices 1 and 2. Each one's report window is
    // kept.
    for (int row : {2, 0}) {
        f.select({row});
        f.trigger(QStringLiteral("mnuListInvoice"));
        InvoiceWindow *w = Fixture::invoiceWindows().value(0);
        QVERIFY(w);
        QTest::mouseClick(child<QPushButton>(w, "cmdMakeInvoice"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "cmdShowInvoice"), Qt::LeftButton);
        reports << w->reportWindow();
        QVERIFY(reports.last());
        // Each invoice window is closed and waited for, so value(0) on the next pass finds only
        // the new one. The report windows stay open.
        w->close();
        QTRY_VERIFY(Fixture::invoiceWindows().isEmpty());
    }
    // The texts of report row 0, with their cells joined by spaces. Empty cells leave the trailing
    // spaces seen below.
    const auto firstLine = [](ReportWindow *report) { return report->data().rowTexts(0, 1).value(0).join(u' '); };
    QCOMPARE(firstLine(reports[0]), QStringLiteral("Invoice 1 Date: 12/16/2026  "));
    QCOMPARE(firstLine(reports[1]), QStringLiteral("Invoice 2 Date: 12/16/2026  "));
    // Closing invoice 1's report must not take invoice 2's lines with it.
    reports[0]->close();
    QTRY_VERIFY(!reports[0]);
    QCOMPARE(firstLine(reports[1]), QStringLiteral("Invoice 2 Date: 12/16/2026  "));
    reports[1]->close();
}

// The Invoices page: filled from the preferences, saved with the window's
// Update; a per-item amount that is none is refused and nothing saved.
void InvoiceWindowsTest::preferencesPage()
{
    Fixture f;
    // The dialog is shown modeless, so the test goes on while it is open. The QPointer follows its
    // deletion.
    QPointer<PreferencesDialog> dialog = PreferencesDialog::showModeless(f.window.get());
    // Uses the QWidget default of child() only to prove that the page exists.
    QVERIFY(child(dialog, "invoicePreferencesPage"));
    auto *instructions = child<QPlainTextEdit>(dialog, "txtPaymentInstructions");
    auto *rule = child<QComboBox>(dialog, "cboShippingRule");
    auto *perItem = child<QLineEdit>(dialog, "txtShippingPerItem");
    QCOMPARE(instructions->toPlainText(), QStringLiteral("Pay within 14 days."));
    // The page starts from the fixture's highest plus and 1.50, shown with two decimals.
    QCOMPARE(rule->currentIndex(), int(CombinedShipping::Rule::HighestPlus));
    QCOMPARE(perItem->text(), QStringLiteral("1.50"));

    instructions->setPlainText(QStringLiteral("IBAN DE00 1234\nThank you."));
    rule->setCurrentIndex(int(CombinedShipping::Rule::Sum));
    perItem->setText(QStringLiteral("two"));
    // Command1 is the window's Update. "two" is refused with one message, and the instructions
    // read back from the database are unchanged, so none of the three edits was saved.
    QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    QCOMPARE(f.platform->messageTexts().size(), 1);
    QCOMPARE(InvoiceSettings::read(*f.db).paymentInstructions, QStringLiteral("Pay within 14 days."));

    // With a valid amount, all three edits are saved together.
    perItem->setText(QStringLiteral("0.75"));
    QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    const InvoiceSettings saved = InvoiceSettings::read(*f.db);
    QCOMPARE(saved.paymentInstructions, QStringLiteral("IBAN DE00 1234\nThank you."));
    QCOMPARE(saved.shippingRule, CombinedShipping::Rule::Sum);
    QCOMPARE(saved.shippingPerItem, money("0.75"));
    // Deleted through the pointer, since a modeless dialog is not ended by exec().
    delete dialog.data();
}

QTEST_MAIN(InvoiceWindowsTest)
#include "tst_invoicewindows.moc"
