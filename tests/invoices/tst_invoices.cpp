// One invoice per buyer, without windows: the combined shipping by each
// rule, the invoice put together from sales (one buyer, his contact), kept
// as it was made under a number never given twice, and its PDF.
#include "reports/ReportFixture.h"
#include "support/ErrorCodeOf.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Clock.h"
#include "core/settings/AppContext.h"
#include "invoices/CombinedShipping.h"
#include "invoices/InvoiceDraft.h"
#include "invoices/InvoicePdf.h"
#include "invoices/InvoiceSettings.h"
#include "invoices/InvoiceStore.h"

#include <QSignalSpy>
#include <QtTest>

using namespace gavelry;

namespace {

// Dereferences the parsed optional without a check, so every text passed in must be a valid
// amount.
Money money(const QString &text)
{
    return *Money::parse(text);
}

// One row of the selling table. A nullptr text field is stored as NULL, while an empty string is
// stored as empty text. paid defaults to nullptr, which leaves the sale with no payment date.
struct Sale
{
    const char *id;
    const char *buyerName;
    const char *buyerEmail;
    const char *soldPrice;
    const char *shipping; // nullptr: none
    int quantity;
    const char *close;
    const char *paid = nullptr;
};

// Each test gets a fresh application folder and database. The clock is fixed, so the invoice date
// is known in advance, and the destructor unfixes it so the fixed time does not leak into later
// code.
struct Fixture
{
    test::TestAppFolder folder;
    std::shared_ptr<Database> db = folder.openAsApplication();

    Fixture() { Clock::setFixedNow(QDateTime(QDate(2026, 12, 16), QTime(12, 0))); }
    ~Fixture() { Clock::setFixedNow(std::nullopt); }

    void addSale(const Sale &s)
    {
        // The item name is built as "Item " plus the ID, which madeAsItStood and the PDF lines
        // expect.
        const auto text = [](const char *t) { return t ? Value(QString::fromUtf8(t)) : Value::null(); };
        test::insertRow(*db, QStringLiteral("selling"),
                        {{QStringLiteral("ID"), text(s.id)},
                         {QStringLiteral("Item"), Value(QStringLiteral("Item ") + QString::fromUtf8(s.id))},
                         {QStringLiteral("Buyer Name"), text(s.buyerName)},
                         {QStringLiteral("Buyer Email"), text(s.buyerEmail)},
                         {QStringLiteral("Sold Price"), s.soldPrice ? Value(money(QString::fromUtf8(s.soldPrice))) : Value::null()},
                         {QStringLiteral("Shipping Cost"), s.shipping ? Value(money(QString::fromUtf8(s.shipping))) : Value::null()},
                         {QStringLiteral("Quantity"), Value(s.quantity)},
                         {QStringLiteral("Close Date"), text(s.close)},
                         {QStringLiteral("Payment Received Date"), text(s.paid)}});
    }

    void addContact(const QString &name, const QString &email, const QString &address, const QString &city,
                    const QString &state, const QString &zip)
    {
        test::insertRow(*db, QStringLiteral("Contacts"),
                        {{QStringLiteral("Name"), Value(name)},
                         {QStringLiteral("Email"), Value(email)},
                         {QStringLiteral("Address"), Value(address)},
                         {QStringLiteral("City"), Value(city)},
                         {QStringLiteral("State"), Value(state)},
                         {QStringLiteral("Zip"), Value(zip)}});
    }

    // Sets the seller's name, address, payment text and shipping rule that InvoiceDraft reads. The
    // rule is highest plus with 1.5 per further item. The payment text contains a newline, which
    // the PDF shows as two lines.
    void setSeller()
    {
        db->execute(QStringLiteral(
            "UPDATE userinfo SET [First Name] = 'Sam', [Last Name] = 'Seller', [Email] = 'sam@shop.example', "
            "[Address] = '1 Market Street', [City] = 'Springfield', [State] = 'IL', [Zip] = '62701', "
            "[PaymentInstructions] = 'Pay by bank transfer to account 12345 within 14 days.\nQuote the invoice "
            "number.', [ShippingRule] = 'highest plus', [ShippingPerItem] = 1.5"));
    }

    // Ann's two sales (one a lot of three) and her contact row.
    void annsSales()
    {
        // A2 is a lot of three. The contact's email has surrounding blanks and capitals, so
        // matching it to the sales must ignore both.
        setSeller();
        addSale({"A1", "Ann Lee", "ann@example.com", "10.00", "4.00", 1, "2026-12-01 10:00:00"});
        addSale({"A2", "Ann Lee", "ann@example.com", "2.51", "6.50", 3, "2026-12-02 10:00:00"});
        addContact(QStringLiteral("Ann Lee"), QStringLiteral(" ANN@example.com "), QStringLiteral("5 Oak Lane"),
                   QStringLiteral("Portland"), QStringLiteral("OR"), QStringLiteral("97201"));
    }

    // Returns the first cell of the query's first row as a 64-bit integer.
    qint64 count(const QString &sql)
    {
        return db->openRecordSet(sql, RecordSetType::Snapshot)->valueAt(0, 0).toInt64();
    }
};

} // namespace

class InvoicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void combinedShipping_data();
    void combinedShipping();
    void oneBuyerOnly_data();
    void oneBuyerOnly();
    void buyerFromContacts_data();
    void buyerFromContacts();
    void unpaidOfBuyer();
    void madeAsItStood();
    void numbersNeverRepeat();
    void pdfReadBack();
};

void InvoicesTest::combinedShipping_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("perItem");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("costs"); // "" for an item without one
    QTest::addColumn<QString>("expected");

    QTest::newRow("highest plus, one item") << "highest plus" << "1.50" << "0" << QStringList{"4.00"} << "4.00";
    // highest plus takes the largest cost and adds the per-item amount for each further item: 6.50
    // + 2 × 1.50 = 9.50.
    QTest::newRow("highest plus, several") << "highest plus" << "1.50" << "0" << QStringList{"4.00", "6.50", "3.25"}
                                           << "9.50";
    QTest::newRow("highest plus, per item 0") << "highest plus" << "0" << "0" << QStringList{"4.00", "6.50"} << "6.50";
    // An empty cost and a zero cost both count as 0, but the second item still adds 1.50: 0 + 1.50
    // = 1.50.
    QTest::newRow("highest plus, no shipping on any") << "highest plus" << "1.50" << "0" << QStringList{"", "0"}
                                                      << "1.50";
    // 3.99 + 2 × 0.3333 = 4.6566. Because units are compared exactly, Money must keep all four
    // decimals.
    QTest::newRow("highest plus, cents") << "highest plus" << "0.3333" << "0" << QStringList{"3.99", "0.01", "2.995"}
                                         << "4.6566";
    // With no items the result is 0, not the per-item amount.
    QTest::newRow("highest plus, no items") << "highest plus" << "1.50" << "0" << QStringList{} << "0";
    // sum adds the costs and ignores the per-item amount: 4.00 + 6.50 + 0 = 10.50.
    QTest::newRow("sum") << "sum" << "1.50" << "0" << QStringList{"4.00", "6.50", ""} << "10.50";
    // 0.10 + 0.20 + 0.70 comes to exactly 1.00 only in exact decimal arithmetic, which the exact
    // units() comparison demands.
    QTest::newRow("sum, cents a double would lose") << "sum" << "0" << "0" << QStringList{"0.10", "0.20", "0.70"}
                                                    << "1.00";
    QTest::newRow("sum, zero and empty") << "sum" << "1.50" << "0" << QStringList{"0", ""} << "0";
    // typed returns the typed amount whatever the item costs are, including when that amount is 0.
    QTest::newRow("typed") << "typed" << "1.50" << "12.34" << QStringList{"4.00", "6.50"} << "12.34";
    QTest::newRow("typed nought") << "typed" << "1.50" << "0" << QStringList{"4.00"} << "0";
}

void InvoicesTest::combinedShipping()
{
    QFETCH(QString, rule);
    QFETCH(QString, perItem);
    QFETCH(QString, typed);
    QFETCH(QStringList, costs);
    QFETCH(QString, expected);
    CombinedShipping shipping;
    shipping.rule = CombinedShipping::ruleNamed(rule);
    // ruleNamed and ruleName must turn each rule string into a rule and back into the same string.
    QCOMPARE(CombinedShipping::ruleName(shipping.rule), rule);
    shipping.perFurtherItem = money(perItem);
    shipping.typed = money(typed);
    QVector<std::optional<Money>> items;
    // An empty string stands for an item with no shipping cost and becomes nullopt.
    for (const QString &cost : costs)
        items.append(cost.isEmpty() ? std::nullopt : std::optional<Money>(money(cost)));
    // Comparing units() compares exact amounts rather than formatted text.
    QCOMPARE(shipping.of(items).units(), money(expected).units());
}

void InvoicesTest::oneBuyerOnly_data()
{
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("secondEmail");
    QTest::addColumn<bool>("accepted");
    // The first sale went to Ann Lee <ann@example.com>.
    QTest::newRow("same buyer") << "Ann Lee" << "ann@example.com" << true;
    // The email matches once case and surrounding blanks are ignored, even though the name
    // differs.
    QTest::newRow("address in other case, blanks") << "Ann" << " ANN@Example.com " << true;
    QTest::newRow("other address") << "Ann Lee" << "ann@other.example" << false;
    // An empty email does not match, even under the same name.
    QTest::newRow("same name, no address") << "Ann Lee" << "" << false;
    QTest::newRow("no buyer") << "" << "" << false;
}

void InvoicesTest::oneBuyerOnly()
{
    QFETCH(QString, secondName);
    QFETCH(QString, secondEmail);
    QFETCH(bool, accepted);
    Fixture f;
    f.addSale({"S1", "Ann Lee", "ann@example.com", "5", "1", 1, "2026-12-01 10:00:00"});
    // The byte arrays keep the UTF-8 data alive while addSale reads the const char pointers. Empty
    // values are stored as empty strings, not NULL.
    const QByteArray name = secondName.toUtf8(), email = secondEmail.toUtf8();
    f.addSale({"S2", name.constData(), email.constData(), "5", "1", 1, "2026-12-02 10:00:00"});
    // errorCodeOf gives 0 when fromSales raises nothing; a refused mix of buyers gives
    // InvalidPropertyValue.
    const int code = test::errorCodeOf([&] { InvoiceDraft::fromSales(*f.db, {QStringLiteral("S1"), QStringLiteral("S2")}); });
    QCOMPARE(code, accepted ? 0 : ErrorCode::InvalidPropertyValue);
}

void InvoicesTest::buyerFromContacts_data()
{
    QTest::addColumn<QString>("saleName");
    QTest::addColumn<QString>("saleEmail");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("address");
    // Contacts: "Ann Lee" < ANN@example.com > in Portland, "Bob Roe" without
    // an address in Salem.
    const QString portland = QStringLiteral("5 Oak Lane\nPortland, OR 97201");
    // The sale's email finds the contact whose stored email differs only in case and blanks. The
    // contact supplies the name, while the email stays as written on the sale. The address is the
    // street, then "City, State Zip" on a second line.
    QTest::newRow("by address, case and blanks aside") << "ann" << "ann@example.com" << "Ann Lee" << "ann@example.com"
                                                       << portland;
    // With no email on the sale, the contact is found by name ignoring case. Bob Roe has only a
    // city, so the whole address is Salem.
    QTest::newRow("by name without an address") << "bob roe" << "" << "Bob Roe" << "" << "Salem";
    // An email held by no contact keeps the sale's name and email, yet the expected address is
    // still Ann Lee's.
    QTest::newRow("unknown address, not by name") << "Ann Lee" << "new@example.com" << "Ann Lee" << "new@example.com"
                                                  << portland;
    // When no contact matches, name and email come from the sale and the address is empty.
    QTest::newRow("unknown") << "Cy" << "cy@example.com" << "Cy" << "cy@example.com" << "";
}

void InvoicesTest::buyerFromContacts()
{
    QFETCH(QString, saleName);
    QFETCH(QString, saleEmail);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, address);
    Fixture f;
    f.addContact(QStringLiteral("Ann Lee"), QStringLiteral(" ANN@example.com "), QStringLiteral("5 Oak Lane"),
                 QStringLiteral("Portland"), QStringLiteral("OR"), QStringLiteral("97201"));
    // Bob Roe is stored with a city only: no email, street, state or zip.
    f.addContact(QStringLiteral("Bob Roe"), QString(), QString(), QStringLiteral("Salem"), QString(), QString());
    const QByteArray n = saleName.toUtf8(), e = saleEmail.toUtf8();
    f.addSale({"S1", n.constData(), e.constData(), "5", "1", 1, "2026-12-01 10:00:00"});
    const Invoice invoice = InvoiceDraft::fromSales(*f.db, {QStringLiteral("S1")});
    QCOMPARE(invoice.buyerName, name);
    QCOMPARE(invoice.buyerEmail, email);
    QCOMPARE(invoice.buyerAddress, address);
}

void InvoicesTest::unpaidOfBuyer()
{
    Fixture f;
    f.addSale({"U3", "Ann Lee", "ann@example.com", "5", "1", 1, "2026-12-03 10:00:00"});
    f.addSale({"U1", "Ann", "ANN@example.com", "5", "1", 1, "2026-12-01 10:00:00"});
    f.addSale({"P1", "Ann Lee", "ann@example.com", "5", "1", 1, "2026-12-02 10:00:00", "2026-12-05 00:00:00"});
    f.addSale({"N1", "Ann Lee", nullptr, "5", "1", 1, "2026-12-02 10:00:00"});
    f.addSale({"B1", "Bob", "bob@example.com", "5", "1", 1, "2026-12-02 10:00:00"});
    f.addSale({"N2", "ann lee", "", "5", "1", 1, "2026-12-04 10:00:00"});
    // By address when the sale has one; by name when it has none.
    QCOMPARE(InvoiceDraft::unpaidOfBuyer(*f.db, QStringLiteral("U3")), (QStringList{"U1", "U3"}));
    // N1 has no email, so matching is by name ignoring case. That finds N1, U3 and N2 ("ann lee"),
    // but not U1, named Ann, and not the paid P1.
    QCOMPARE(InvoiceDraft::unpaidOfBuyer(*f.db, QStringLiteral("N1")), (QStringList{"N1", "U3", "N2"}));
}

// What was made stays as made: a later change of the sale or the contact
// is not on the invoice when it is read again.
void InvoicesTest::madeAsItStood()
{
    Fixture f;
    f.annsSales();
    // The IDs are passed as A2 then A1, but the items come back with A1 first.
    Invoice invoice = InvoiceDraft::fromSales(*f.db, {QStringLiteral("A2"), QStringLiteral("A1")});
    QCOMPARE(invoice.items.size(), 2);
    QCOMPARE(invoice.items[0].id, QStringLiteral("A1"));
    // The higher cost plus one further item: 6.50 + 1.50. The lot of three still counts as one
    // item.
    QCOMPARE(invoice.shipping.units(), money(QStringLiteral("8.00")).units()); // 6.50 + 1.50
    // 10.00 + 2.51. The lot's price is not multiplied by its quantity of three.
    QCOMPARE(invoice.itemsTotal().units(), money(QStringLiteral("12.51")).units());
    // make stores the invoice and returns its number, 1 for the first invoice in a fresh database.
    QCOMPARE(InvoiceStore::make(f.db, invoice), qint64(1));

    // Every source the invoice drew on is now changed or deleted: sale prices and names, all
    // contacts, sale A2, and the seller's name, zip and payment text.
    f.db->execute(QStringLiteral("UPDATE selling SET [Sold Price] = 99, [Item] = 'changed', [Shipping Cost] = 0"));
    f.db->execute(QStringLiteral("DELETE FROM Contacts"));
    f.db->execute(QStringLiteral("DELETE FROM selling WHERE [ID] = 'A2'"));
    f.db->execute(QStringLiteral("UPDATE userinfo SET [Last Name] = 'Moved', [Zip] = '10001', [PaymentInstructions] = ''"));
    // load must return the stored copy, so every field below still shows the values from the time
    // of make.
    const Invoice kept = InvoiceStore::load(*f.db, 1);
    QCOMPARE(kept.seller.name, QStringLiteral("Sam Seller"));
    // The seller address is kept as two lines: the street, then "City, State Zip".
    QCOMPARE(kept.seller.address, (QStringList{"1 Market Street", "Springfield, IL 62701"}));
    QCOMPARE(kept.seller.email, QStringLiteral("sam@shop.example"));
    QVERIFY(kept.seller.paymentInstructions.startsWith(QStringLiteral("Pay by bank transfer")));
    QCOMPARE(kept.buyerName, QStringLiteral("Ann Lee"));
    QCOMPARE(kept.buyerEmail, QStringLiteral("ann@example.com"));
    QCOMPARE(kept.buyerAddress, QStringLiteral("5 Oak Lane\nPortland, OR 97201"));
    // The invoice date is the fixture's fixed clock.
    QCOMPARE(kept.date, QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    QCOMPARE(kept.shippingRule, CombinedShipping::Rule::HighestPlus);
    QCOMPARE(kept.shipping.units(), money(QStringLiteral("8.00")).units());
    QCOMPARE(kept.items.size(), 2);
    QCOMPARE(kept.items[1].id, QStringLiteral("A2"));
    QCOMPARE(kept.items[1].item, QStringLiteral("Item A2"));
    QCOMPARE(kept.items[1].quantity, std::optional<qint64>(3));
    QCOMPARE(kept.items[1].price.units(), money(QStringLiteral("2.51")).units());
    QCOMPARE(kept.items[1].shippingCost->units(), money(QStringLiteral("6.50")).units());
    // Items 12.51 plus shipping 8.00.
    QCOMPARE(kept.total().units(), money(QStringLiteral("20.51")).units());
    // The file keeps amounts as plain decimals.
    QCOMPARE(f.db->openRecordSet(QStringLiteral("SELECT typeof([Price]) || ' ' || [Price] FROM invoiceItems "
                                                "WHERE [ID] = 'A2'"),
                                 RecordSetType::Snapshot)
                 ->valueAt(0, 0)
                 .toText(),
             QStringLiteral("real 2.51"));
}

// Deleting the newest invoice does not free its number; its items go
// with it.
void InvoicesTest::numbersNeverRepeat()
{
    Fixture f;
    f.annsSales();
    const QStringList ids{QStringLiteral("A1")};
    // The same sale can be invoiced again; each make takes the next number.
    for (qint64 expected : {1, 2}) {
        Invoice invoice = InvoiceDraft::fromSales(*f.db, ids);
        QCOMPARE(InvoiceStore::make(f.db, invoice), expected);
    }
    // Deleting invoice 2 also removes its invoiceItems rows, which the count shows.
    f.db->execute(QStringLiteral("DELETE FROM invoices WHERE [Invoice Number] = 2"));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM invoiceItems WHERE [Invoice Number] = 2")), qint64(0));
    // The next number is 3, even though 2 is now free. make also writes that number into the
    // invoice passed in.
    Invoice next = InvoiceDraft::fromSales(*f.db, ids);
    QCOMPARE(InvoiceStore::make(f.db, next), qint64(3));
    QCOMPARE(next.number, qint64(3));
    // Loading a deleted number fails with NoCurrentRecord.
    QCOMPARE(test::errorCodeOf([&] { InvoiceStore::load(*f.db, 2); }), ErrorCode::NoCurrentRecord);
}

void InvoicesTest::pdfReadBack()
{
    Fixture f;
    f.annsSales();
    Invoice invoice = InvoiceDraft::fromSales(*f.db, {QStringLiteral("A1"), QStringLiteral("A2")});
    InvoiceStore::make(f.db, invoice);

    // The PDF is built from invoice.rpt in the test folder. done carries the PDF bytes as its
    // first argument.
    InvoicePdf pdf(f.db, f.folder.file(QStringLiteral("invoice.rpt")));
    QSignalSpy done(&pdf, &InvoicePdf::done);
    QSignalSpy failed(&pdf, &InvoicePdf::failed);
    // The invoice prints as it was made, whatever the preferences say now.
    f.db->execute(QStringLiteral("UPDATE userinfo SET [First Name] = 'Changed', [Address] = 'Elsewhere', "
                                 "[PaymentInstructions] = 'Cash only'"));
    // The invoice is loaded from the store after the preferences changed, so the printed seller
    // must come from the stored copy.
    pdf.start(InvoiceStore::load(*f.db, invoice.number));
    // The job finishes asynchronously; the test waits up to 20 seconds for done.
    QVERIFY(done.wait(20000));
    QCOMPARE(failed.size(), 0);
    const QByteArray bytes = done.first().first().toByteArray();
    QVERIFY(bytes.startsWith("%PDF"));
    const QString path = f.folder.file(QStringLiteral("read.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // pdfLines reads the written PDF back line by line, and each expected string must match a
    // whole line.
    const QStringList lines = test::pdfLines(path);
    const QString text = lines.join(u'\n');
    // The date is printed month/day/year, amounts have two decimals, and the payment text is split
    // at its newline into two lines.
    for (const QString &expected :
         {QStringLiteral("Invoice 1 Date: 12/16/2026"), QStringLiteral("From: Sam Seller"),
          QStringLiteral("1 Market Street"), QStringLiteral("Springfield, IL 62701"), QStringLiteral("sam@shop.example"),
          QStringLiteral("To: Ann Lee"), QStringLiteral("5 Oak Lane"), QStringLiteral("Portland, OR 97201"),
          QStringLiteral("ann@example.com"), QStringLiteral("Item No. Item Qty Price"),
          QStringLiteral("A1 Item A1 1 10.00"), QStringLiteral("A2 Item A2 3 2.51"), QStringLiteral("Items 12.51"),
          QStringLiteral("Shipping (combined) 8.00"), QStringLiteral("Total due 20.51"),
          QStringLiteral("Payment: Pay by bank transfer to account 12345 within 14 days."),
          QStringLiteral("Quote the invoice number.")}) {
        QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    }
    // No text anywhere in the PDF may contain " rows".
    QVERIFY2(!text.contains(QStringLiteral(" rows")), qPrintable(text));
    // Its lines went with the job.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE name LIKE 'invoicePrint%'")), qint64(0));
}

QTEST_MAIN(InvoicesTest)
#include "tst_invoices.moc"
