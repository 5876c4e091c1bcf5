// The winner letters: the buyer's from the buying view's "Generate Letter",
// the seller's from the selling view's "Generate Winning Letter".
//
// Each case folder under letters/ holds input.txt (the saved auction row,
// the sale's kept tracking number, the user's row, what is typed or pressed
// in the view before the letter, and the composer's expected To, From and
// Subject) and expected.txt, the letter byte for byte with its CR LF
// breaks. A case opens the view from the main window as the user does,
// presses the letter button and reads the composer; the same rows then
// give the letter through WinnerLetter, which must match the file exactly
// (the composer's text box keeps lines, not their CR LF).

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestData.h"

#include "auctions/AuctionRowId.h"
#include "auctions/BuyingView.h"
#include "auctions/SaleTracking.h"
#include "auctions/SellingView.h"
#include "auctions/WinnerLetter.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/errors/RuntimeError.h"
#include "core/settings/AppContext.h"
#include "mail/MailComposer.h"
#include "main/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

Q_DECLARE_METATYPE(gavelry::Value)

using namespace gavelry;
using test::ScriptedPlatform;

namespace {

const QDateTime Now(QDate(2024, 5, 15), QTime(14, 0));

QString casesFolder()
{
    return qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/tests/auctions/letters");
}

QString readUtf8(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Value inputValue(const QString &raw)
{
    return raw == u"<null>" ? Value::null() : Value(raw);
}

// One case's input.txt: "key=value" lines, '#' comments, "<null>" for null.
struct LetterCase
{
    bool seller = false;
    bool pressNew = false;          // new=yes: New before the letter
    bool deleteUserinfo = false;    // userinfo=none
    Parameters row;                 // row.<column>: the saved auction row
    QString tracking;               // tracking=: the sale's kept number
    Parameters user;                // user.<column>: the userinfo row
    QList<std::pair<QString, QString>> typed; // typed.<box>: not saved
    QString to, from, subject;
    QStringList messages;
    bool composerShown = true;      // composer=no
    QString error;
};

LetterCase readCase(const QString &folder)
{
    LetterCase c;
    const QString text = readUtf8(folder + QStringLiteral("/input.txt"));
    if (text.isEmpty())
        c.error = QStringLiteral("no input.txt in ") + folder;
    for (const QString &line : text.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString key = line.section(u'=', 0, 0);
        const QString raw = line.section(u'=', 1);
        if (key == u"side")
            c.seller = raw == u"seller";
        else if (key == u"new")
            c.pressNew = raw == u"yes";
        else if (key == u"userinfo")
            c.deleteUserinfo = raw == u"none";
        else if (key.startsWith(u"row."))
            c.row.emplace_back(key.mid(4), inputValue(raw));
        else if (key == u"tracking")
            c.tracking = raw;
        else if (key.startsWith(u"user."))
            c.user.emplace_back(key.mid(5), inputValue(raw));
        else if (key.startsWith(u"typed."))
            c.typed.append({key.mid(6), raw});
        else if (key == u"To")
            c.to = raw;
        else if (key == u"From")
            c.from = raw;
        else if (key == u"Subject")
            c.subject = raw;
        else if (key == u"message")
            c.messages.append(raw);
        else if (key == u"composer")
            c.composerShown = raw != u"no";
        else
            c.error = QStringLiteral("unknown key in input.txt: ") + key;
    }
    return c;
}

struct Fixture : test::MainWindowFixture
{
    Fixture()
        : MainWindowFixture(Now)
    {
    }
    ~Fixture() { test::closeAllModals(); }

    // Through a record set, so that each text is converted for its column
    // as a saved box would be (money, quantity, dates).
    void saveRow(const QString &table, const Parameters &columns)
    {
        const auto rs = db->openRecordSet(table);
        rs->addNew();
        for (const auto &[column, value] : columns)
            rs->setField(column, value);
        rs->update();
    }

    void setUser(const Parameters &columns)
    {
        for (const auto &[column, value] : columns)
            db->execute(QStringLiteral("UPDATE userinfo SET [%1] = :v").arg(column), {{QStringLiteral("v"), value}});
    }
};

struct ComposerFields
{
    bool shown = false;
    QString to, from, subject, text;
};

void click(QWidget *window, const QString &name)
{
    auto *button = window->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(QStringLiteral("no button ") + name));
    QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("disabled button ") + name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Reads the next composer Form2 shown, then closes it. Once the reader is
// gone it leaves any later composer alone, so a case that expected none
// cannot steal the next case's.
class ComposerReader
{
public:
    ComposerReader()
    {
        test::onNextModal(QStringLiteral("Form2"), [fields = m_fields, armed = m_armed](QWidget *w) {
            auto *composer = qobject_cast<MailComposer *>(w);
            if (!*armed || !composer)
                return;
            fields->shown = true;
            fields->to = composer->toTB->text();
            fields->from = composer->fromTB->text();
            fields->subject = composer->subjectTB->text();
            fields->text = composer->Text1->toPlainText();
            composer->done(QDialog::Rejected);
        });
    }
    ~ComposerReader() { *m_armed = false; }
    const ComposerFields &fields() const { return *m_fields; }

private:
    std::shared_ptr<ComposerFields> m_fields = std::make_shared<ComposerFields>();
    std::shared_ptr<bool> m_armed = std::make_shared<bool>(true);
};

WinnerLetter::Row rowOf(const std::shared_ptr<RecordSet> &rs)
{
    return [rs](const QString &column) { return rs->field(column); };
}

} // namespace

class WinnerLettersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        test::closeAllModals();
        AppContext::instance().mainWindow.clear();
    }

    void letterMatchesExpectedFile_data()
    {
        test::addCaseFolderRows(casesFolder());
    }

    void letterMatchesExpectedFile()
    {
        QFETCH(QString, folder);
        const LetterCase c = readCase(folder);
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
        const QString expected = readUtf8(folder + QStringLiteral("/expected.txt"));
        QVERIFY2(!c.composerShown || !expected.isEmpty(), qPrintable(QStringLiteral("no expected.txt in ") + folder));

        Fixture f;
        f.saveRow(c.seller ? QStringLiteral("selling") : QStringLiteral("buying"), c.row);
        for (const auto &[column, value] : c.row) {
            if (!c.tracking.isEmpty() && column == u"ID")
                SaleTracking::write(*f.db, value.toText(), c.tracking);
        }
        if (c.deleteUserinfo)
            f.db->execute(QStringLiteral("DELETE FROM userinfo"));
        f.setUser(c.user);
        MainWindow *main = f.loadMainWindow();
        RecordSource *list = main->dataSource(c.seller ? 1 : 2);

        ComposerFields composer;
        bool viewShown = false;
        QString fromRows;
        const QString viewName = c.seller ? QStringLiteral("frmselling") : QStringLiteral("frmbuying");
        test::onNextModal(viewName, [&](QWidget *view) {
            viewShown = true;
            if (c.pressNew)
                click(view, QStringLiteral("cmdAdd"));
            for (const auto &[box, text] : c.typed)
                view->findChild<QLineEdit *>(box)->setText(text);
            {
                const ComposerReader reader;
                click(view, QStringLiteral("Command6"));
                composer = reader.fields();
            }
            // The same rows and total, straight through the letter: CR LF
            // and all.
            if (!c.deleteUserinfo) {
                const auto auction = list->recordset();
                const WinnerLetter letter(c.seller ? WinnerLetter::Side::Seller : WinnerLetter::Side::Buyer,
                                          rowOf(auction), rowOf(main->dataSource(7)->recordset()),
                                          view->findChild<QLabel *>(QStringLiteral("totalL"))->text(), [&] {
                                              return SaleTracking::read(*f.db, auctionRowId(auction.get()));
                                          });
                fromRows = letter.text();
            }
            // Closed without saving what was typed.
            qobject_cast<QDialog *>(view)->done(QDialog::Rejected);
        });
        main->openDetailView(list);

        QVERIFY(viewShown);
        QCOMPARE(f.platform->messageTexts(), c.messages);
        QCOMPARE(composer.shown, c.composerShown);
        if (!c.composerShown)
            return;
        QCOMPARE(composer.to, c.to);
        QCOMPARE(composer.from, c.from);
        QCOMPARE(composer.subject, c.subject);
        QString expectedLines = expected;
        expectedLines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(composer.text.split(u'\n'), expectedLines.split(u'\n'));
        if (!c.deleteUserinfo) {
            QCOMPARE(fromRows.split(QStringLiteral("\r\n")), expected.split(QStringLiteral("\r\n")));
            QCOMPARE(fromRows.toUtf8(), expected.toUtf8());
        }
    }

    // The number rule: one place for the sign, a full stop, no separators,
    // no trailing zeros, and never a double's shortest form.
    void numberText_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("money 12.50") << Value(Money::fromUnits(125000)) << QStringLiteral(" 12.5");
        QTest::newRow("money 3.00") << Value(Money::fromWhole(3)) << QStringLiteral(" 3");
        QTest::newRow("money -2.5") << Value(Money::fromUnits(-25000)) << QStringLiteral("-2.5");
        QTest::newRow("money 0") << Value(Money()) << QStringLiteral(" 0");
        QTest::newRow("money thousands") << Value(Money::fromUnits(12345678901)) << QStringLiteral(" 1234567.8901");
        QTest::newRow("integer 1") << Value(qint64(1)) << QStringLiteral(" 1");
        QTest::newRow("integer -4") << Value(qint64(-4)) << QStringLiteral("-4");
        QTest::newRow("double 0.1 + 0.2") << Value(0.1 + 0.2) << QStringLiteral(" 0.3");
        QTest::newRow("double 1e12") << Value(1e12) << QStringLiteral(" 1000000000000");
        QTest::newRow("numeric text") << Value(QStringLiteral("12.50")) << QStringLiteral(" 12.5");
        QTest::newRow("null") << Value::null() << QString();
        QTest::newRow("empty") << Value() << QString();
    }

    void numberText()
    {
        QFETCH(Value, value);
        QFETCH(QString, text);
        QCOMPARE(WinnerLetter::numberText(value), text);
    }

    // The seller's letter leaves out only the lines that fail: here the
    // auction row cannot be read (its set is at its end), the user's can.
    void sellerLetterLeavesOutFailingLinesOnly()
    {
        Fixture f;
        f.setUser({{QStringLiteral("First Name"), Value("Ada")}, {QStringLiteral("Last Name"), Value("Byron")},
                   {QStringLiteral("Email"), Value("ada@example.com")}, {QStringLiteral("Address"), Value("1 Way")},
                   {QStringLiteral("Address2"), Value("Flat 2")}, {QStringLiteral("City"), Value("Leeds")},
                   {QStringLiteral("State"), Value("WY")}, {QStringLiteral("Zip"), Value("82001")}});
        MainWindow *main = f.loadMainWindow();
        const auto empty = f.db->openRecordSet(QStringLiteral("selling"));
        QVERIFY(empty->eof());

        SellingView view(main);
        view.datPrimaryRS()->setRecordset(empty);
        view.idTB->setText(QStringLiteral("77"));
        view.buyerEmailTB->setText(QStringLiteral("bo@example.com"));
        view.totalL->setText(QStringLiteral("9"));
        const ComposerReader reader;
        view.generateWinningLetter();
        const ComposerFields &composer = reader.fields();

        QVERIFY(composer.shown);
        QCOMPARE(f.platform->messageTexts(), QStringList());
        QCOMPARE(composer.to, QStringLiteral("bo@example.com"));
        QCOMPARE(composer.from, QStringLiteral("ada@example.com"));
        QCOMPARE(composer.subject, QStringLiteral("Auction 77 Notification"));
        QCOMPARE(composer.text.split(u'\n'),
                 QStringList({"From: Ada Byron", "Email Address: ada@example.com", "",
                              "This is to inform you are the winning bidder on: ", "", "Total Cost: $9", "",
                              "Please Send Payment to: ", "", "1 Way Flat 2", "Leeds,WY", "82001", "", "Thank You."}));
    }

    // A tracking number that cannot be read leaves out the shipping line
    // only, never the shipping cost it follows.
    void unreadableTrackingNumberKeepsTheShippingCost()
    {
        const auto auction = [](const QString &column) {
            if (column == u"Ship Company")
                return Value(QStringLiteral("UPS"));
            if (column == u"Shipping Cost")
                return Value(Money::fromDouble(3.5));
            return Value(QString());
        };
        const auto user = [](const QString &) { return Value(QString()); };
        const WinnerLetter letter(WinnerLetter::Side::Seller, auction, user, QStringLiteral("9"),
                                  []() -> QString { raise(ErrorCode::NoCurrentRecord); });
        QCOMPARE(letter.line(11), QStringLiteral("Shipping Cost: $ 3.5\r\n"));
    }

    // The buyer's letter stops at the first failure: the engine's error is
    // shown and the composer is not.
    void buyerLetterStopsAtTheFirstFailure()
    {
        Fixture f;
        MainWindow *main = f.loadMainWindow();
        const auto empty = f.db->openRecordSet(QStringLiteral("buying"));

        BuyingView view(main);
        view.datPrimaryRS()->setRecordset(empty);
        const ComposerReader reader;
        view.generateLetter();

        QCOMPARE(f.platform->messageTexts(),
                 QStringList(test::reportedError(ErrorCode::NoCurrentRecord, QStringLiteral("No current record."))));
        QVERIFY(!reader.fields().shown);
    }
};

QTEST_MAIN(WinnerLettersTest)
#include "tst_winnerletters.moc"
