// The calculator window driven through its keys, the way the user does:
// key sequences and the readouts they give, under an English and a German
// locale, with the messages they raise recorded by the scripted platform.

#include "support/CommandsFixture.h"

#include "calculator/Calculator.h"

#include <QLabel>
#include <QPushButton>

using namespace gavelry;
using test::RunningApp;
using test::ScriptedPlatform;

namespace {

// The exact message texts the calculator must raise; keySequences compares the recorded texts
// against lists built from these two, in order.
const QString tooLarge = QStringLiteral("Number too large");
const QString divideByZero = QStringLiteral("Can't divide by zero");

// "de" gives German (Germany) and any other name, "en" included, gives English (United States);
// keySequences uses the result both to set the default locale and to check the decimal key's
// caption.
QLocale localeNamed(const QString &name)
{
    return name == u"de" ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString keyName(const QString &key)
{
    // Maps a key caption to its button's object name; the operator indices follow the keypad order
    // that keypad() checks: 0 "/", 1 "+", 2 "X", 3 "-", 4 "=".
    static const QHash<QString, QString> names = {
        {QStringLiteral("."), QStringLiteral("Decimal1")},   {QStringLiteral("/"), QStringLiteral("Operator(0)")},
        {QStringLiteral("+"), QStringLiteral("Operator(1)")}, {QStringLiteral("X"), QStringLiteral("Operator(2)")},
        {QStringLiteral("-"), QStringLiteral("Operator(3)")}, {QStringLiteral("="), QStringLiteral("Operator(4)")},
        {QStringLiteral("%"), QStringLiteral("Percent")},     {QStringLiteral("C"), QStringLiteral("Cancel")},
        {QStringLiteral("CE"), QStringLiteral("CancelEntry")},
    };
    return names.value(key);
}

QString readout(QWidget *calculator)
{
    auto *label = calculator->findChild<QLabel *>(QStringLiteral("Readout"));
    // A missing label yields a placeholder text, so a comparison reports a mismatch instead of
    // dereferencing null.
    return label ? label->text() : QStringLiteral("<no Readout>");
}

bool click(QWidget *calculator, const QString &name)
{
    // Returns false when no button has that name, so press can name the token it could not press.
    auto *key = calculator->findChild<QPushButton *>(name);
    if (!key)
        return false;
    QTest::mouseClick(key, Qt::LeftButton);
    return true;
}

// Presses the keys of a sequence written as the keys' captions separated by
// blanks; a run of digits is one key per digit, and "[text]" checks the
// readout at that point.
void press(QWidget *calculator, const QString &sequence)
{
    // Blank-separated tokens with empty parts skipped, so the empty sequence of the "at load" row
    // presses nothing.
    for (const QString &token : sequence.split(u' ', Qt::SkipEmptyParts)) {
        if (token.startsWith(u'[')) {
            // Strips the brackets, e.g. "[0.05]" compares the readout with "0.05"; a failing
            // QCOMPARE returns only from press, which is why keySequences checks currentTestFailed
            // afterwards.
            QCOMPARE(readout(calculator), token.mid(1, token.size() - 2));
        } else if (token.front().isDigit()) {
            // One click per digit: "200" clicks Number(2), Number(0), Number(0).
            for (QChar d : token)
                QVERIFY2(click(calculator, QStringLiteral("Number(%1)").arg(d)), qPrintable(token));
        } else {
            QVERIFY2(click(calculator, keyName(token)), qPrintable(QStringLiteral("no key ") + token));
        }
    }
}

// Joins `times` copies of `keys` with `between`, e.g. ("1", 3, " X ") gives "1 X 1 X 1".
QString repeated(const QString &keys, int times, const QString &between)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts.append(keys);
    return parts.join(between);
}

// A fresh window, as the menu opens it, and closed (so discarded) after.
class OpenCalculator
{
public:
    OpenCalculator()
        : window(Calculator::showModeless(nullptr))
    {
    }
    ~OpenCalculator()
    {
        // The QPointer is null if the window is already deleted, so close is only sent to a live
        // window.
        if (window)
            window->close();
        // Delivers pending deferred deletions so the closed window is gone before the next check;
        // reopeningStartsAfresh relies on this when it expects no open instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPointer<Calculator> window;
};

} // namespace

class CalculatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keySequences_data();
    void keySequences();
    void keypad();
    void menuOpensOneModelessWindow();
    void reopeningStartsAfresh();

private:
    ScriptedPlatform *m_platform = nullptr;
};

// Each test gets its own: the running program installs one of its own.
void CalculatorTest::init()
{
    m_platform = ScriptedPlatform::install();
}

void CalculatorTest::cleanup()
{
    // Restores the C locale so a German row's default does not carry into later tests.
    QLocale::setDefault(QLocale::c());
}

void CalculatorTest::keySequences_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    // While an integer is typed the readout shows a trailing decimal point, so zero at load reads
    // "0.".
    QTest::newRow("at load") << "en" << "" << "0." << none;
    QTest::newRow("C forgets the pending operator") << "en" << "5 + 3 C [0.] 2 =" << "2." << none;
    QTest::newRow("integer part grows") << "en" << "7 [7.] 8" << "78." << none;
    QTest::newRow("fraction added") << "en" << "1 . 5 + 2 =" << "3.5" << none;
    QTest::newRow("leading point") << "en" << ". 5" << "0.5" << none;
    QTest::newRow("leading minus and point") << "en" << "- . 5" << "-0.5" << none;
    QTest::newRow("multiply") << "en" << "2 X 3 =" << "6" << none;
    QTest::newRow("fifteen digits") << "en" << "1 / 3 =" << "0.333333333333333" << none;
    QTest::newRow("no group separator") << "en" << "1234567 X 1000 =" << "1234567000" << none;
    // The division by zero raises a message, and the readout keeps the left operand "9.", from
    // which "+ 1 =" continues: 9 + 1 = 10.
    QTest::newRow("divide by zero, then on") << "en" << "9 / 0 = [9.] + 1 =" << "10" << QStringList{divideByZero};
    QTest::newRow("negative first number") << "en" << "- 5 + 3 =" << "-2" << none;
    // A minus after an operator begins a negative second number, shown as "-" until a digit
    // follows.
    QTest::newRow("negative second number") << "en" << "5 X - [-] 3 =" << "-15" << none;
    // With a multiplication pending, "5 %" turns into 5 / 100 = 0.05, and "=" gives 200 × 0.05 =
    // 10.
    QTest::newRow("percent of") << "en" << "200 X 5 % [0.05] =" << "10" << none;
    QTest::newRow("clear entry") << "en" << "12 + 5 CE [0.] 7 =" << "19" << none;
    QTest::newRow("equals does not repeat") << "en" << "2 + 3 = [5] =" << "5" << none;
    // A digit after "=" starts a new calculation: 4 + 1 = 5, not 5 plus anything.
    QTest::newRow("number after equals starts anew") << "en" << "2 + 3 = [5] 4 + [4] 1 =" << "5" << none;
    QTest::newRow("plus as first key") << "en" << "+ 3 =" << "3." << none;
    QTest::newRow("negative zero") << "en" << "- 0 X 5 =" << "0" << none;
    QTest::newRow("left operand 0 after load") << "en" << "5 % 3 +" << "0" << none;

    QTest::newRow("de: at load") << "de" << "" << "0," << none;
    QTest::newRow("de: fraction added") << "de" << "1 . 5 [1,5] + 2 =" << "3,5" << none;
    QTest::newRow("de: leading minus and point") << "de" << "- . 5" << "-0,5" << none;
    QTest::newRow("de: fifteen digits") << "de" << "1 / 3 =" << "0,333333333333333" << none;
    // 1234567,5 × 2 = 2469135 is shown without the German thousands separator.
    QTest::newRow("de: no group separator") << "de" << "1234567 . 5 X 2 =" << "2469135" << none;
    // 3 % becomes 0,03 and 250 × 0,03 = 7,5 with the German comma.
    QTest::newRow("de: percent of") << "de" << "250 X 3 % [0,03] =" << "7,5" << none;
    QTest::newRow("de: divide by zero") << "de" << "9 / 0 =" << "9," << QStringList{divideByZero};

    // The minus sign alone is no operand: the keys that would take it are
    // ignored and the number typed next completes it.
    QTest::newRow("lone minus: equals ignored") << "en" << "5 X - = [-] 3 =" << "-15" << none;
    QTest::newRow("lone minus: operator ignored") << "en" << "5 X - + [-] 3 =" << "-15" << none;
    QTest::newRow("lone minus: percent ignored") << "en" << "5 X - % [-] 3 =" << "-15" << none;

    // Beyond double range: a message, and the left operand stays.
    const QString e20 = QStringLiteral("100000000000000000000");
    // Fifteen factors of 1E+20 give 1E+300, still within double range; one more factor would give
    // 1E+320, beyond it, so a message appears and 1E+300 stays shown.
    QTest::newRow("result too large")
        << "en" << repeated(e20, 15, QStringLiteral(" X ")) + QStringLiteral(" X [1E+300] ") + e20 + QStringLiteral(" =")
        << "1E+300" << QStringList{tooLarge};
    // 320 nines exceed double range as typed; "=" raises the message and the readout falls back to
    // the left operand "7.", so "+ 1 =" gives 8.
    QTest::newRow("typed value too large")
        << "en" << QStringLiteral("7 + ") + QString(320, u'9') + QStringLiteral(" = [7.] + 1 =") << "8"
        << QStringList{tooLarge};
    QTest::newRow("percent of a typed value too large")
        << "en" << QString(320, u'9') + QStringLiteral(" % C 2 X 3 =") << "6" << QStringList{tooLarge};

    // A second "%" divides again and keeps the pending multiplication.
    QTest::newRow("percent twice") << "en" << "200 X 5 % % [0.0005] =" << "0.1" << none;
    // 50 / 100 / 100 = 0.005, then × 2 gives 0.01.
    QTest::newRow("percent twice, then operator") << "en" << "50 % % [0.005] X 2 =" << "0.01" << none;
}

void CalculatorTest::keySequences()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QStringList, messages);

    // Set before the window is created, because the test expects the decimal key's caption to
    // follow the default locale.
    QLocale::setDefault(localeNamed(locale));
    OpenCalculator calculator;
    QVERIFY(calculator.window);
    // The decimal key shows "." under English and "," under German.
    QCOMPARE(calculator.window->findChild<QPushButton *>(QStringLiteral("Decimal1"))->text(),
             localeNamed(locale).decimalPoint());

    press(calculator.window, keys);
    // Stops after a failure inside press so the final comparisons do not add misleading failures.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readout(calculator.window), shown);
    QCOMPARE(m_platform->messageTexts(), messages);
    // Every message raised must carry the Calculator title, the exclamation icon and only an OK
    // button.
    for (const ScriptedPlatform::Message &m : m_platform->messages) {
        QCOMPARE(m.title, QStringLiteral("Calculator"));
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.buttons, MsgButtons::Ok);
    }
}

void CalculatorTest::keypad()
{
    OpenCalculator calculator;
    QVERIFY(calculator.window);
    QCOMPARE(calculator.window->objectName(), QStringLiteral("Calculator"));
    QCOMPARE(calculator.window->windowTitle(), QStringLiteral("RiraverIdiz"));
    // A missing key yields a placeholder caption, so the comparison fails instead of dereferencing
    // null.
    const auto caption = [&](const QString &name) {
        auto *key = calculator.window->findChild<QPushButton *>(name);
        return key ? key->text() : QStringLiteral("<no key>");
    };
    for (int d = 0; d <= 9; ++d)
        QCOMPARE(caption(QStringLiteral("Number(%1)").arg(d)), QString::number(d));
    const QStringList operators = {"/", "+", "X", "-", "="};
    for (int i = 0; i < operators.size(); ++i)
        QCOMPARE(caption(QStringLiteral("Operator(%1)").arg(i)), operators.at(i));
    QCOMPARE(caption(QStringLiteral("Percent")), QStringLiteral("%"));
    QCOMPARE(caption(QStringLiteral("Cancel")), QStringLiteral("C"));
    QCOMPARE(caption(QStringLiteral("CancelEntry")), QStringLiteral("CE"));
}

// "&Tools" -> "&Calculator" leaves the main window usable, and a second
// opening brings the same window forward.
void CalculatorTest::menuOpensOneModelessWindow()
{
    RunningApp app;
    QVERIFY(app.window);
    app.action(QStringLiteral("mnuViewCalculator"))->trigger();
    QPointer<Calculator> first = Calculator::openInstance();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // No active modal widget after opening means the calculator left the main window usable.
    QVERIFY(!QApplication::activeModalWidget());
    // A pending "4 +" lets the second opening show whether the window kept its state.
    press(first, QStringLiteral("4 +"));

    app.action(QStringLiteral("mnuViewCalculator"))->trigger();
    // The second trigger brings forward the same instance rather than a new one.
    QCOMPARE(Calculator::openInstance(), first.data());
    QCOMPARE(readout(first), QStringLiteral("4."));
    first->close();
}

// Closing discards the window's state: the next opening loads again.
void CalculatorTest::reopeningStartsAfresh()
{
    {
        // Leaving this scope closes the window and flushes its deletion.
        OpenCalculator calculator;
        press(calculator.window, QStringLiteral("4 +"));
    }
    QVERIFY(!Calculator::openInstance());
    OpenCalculator calculator;
    // The pending "4 +" is gone: "3 =" shows "3." rather than 7.
    QCOMPARE(readout(calculator.window), QStringLiteral("0."));
    press(calculator.window, QStringLiteral("3 ="));
    QCOMPARE(readout(calculator.window), QStringLiteral("3."));
}

QTEST_MAIN(CalculatorTest)
#include "tst_calculator.moc"
