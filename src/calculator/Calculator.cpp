/*
 * Builds the calculator window's keypad and readout and routes each key click through press to one
 * CalculatorEngine call, after which the readout and the decimal key's caption are shown again. A
 * function-local QPointer holds the single window; it becomes null once the window, deleted on
 * close, is destroyed, so showModeless builds a fresh one the next time.
 */
#include "Calculator.h"
#include "core/errors/ErrorTrap.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <exception>

namespace gavelry {

namespace {

QPointer<Calculator> &instance()
{
    static QPointer<Calculator> window;
    return window;
}

using Operator = CalculatorEngine::Operator;

// Where each key sits on the keypad: row, column.
struct KeyPlace
{
    int row;
    int column;
};

// Indexed by the digit: 0 on the bottom row, 1 to 3 above it and 7 to 9 on the top keypad row; row
// 0 belongs to the readout.
constexpr KeyPlace digitPlaces[10] = {{4, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 0}, {2, 1}, {2, 2}, {1, 0}, {1, 1}, {1, 2}};

} // namespace

Calculator::Calculator(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("Calculator"));
    setWindowTitle(QStringLiteral("RiraverIdiz"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_engine.setMessageOwner(this);
    buildLayout();
    showState();
}

void Calculator::buildLayout()
{
    auto *grid = new QGridLayout(this);
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("Readout"));
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_readout->setFrameShape(QFrame::Box);
    m_readout->setAutoFillBackground(true);
    m_readout->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; font-weight: bold; }"));
    // At least two text lines high, whatever the font.
    m_readout->setMinimumHeight(m_readout->fontMetrics().height() * 2);
    grid->addWidget(m_readout, 0, 0, 1, 4);

    for (int d = 0; d <= 9; ++d) {
        QPushButton *key = addKey(QStringLiteral("Number(%1)").arg(d), QString::number(d));
        grid->addWidget(key, digitPlaces[d].row, digitPlaces[d].column);
        // d is captured by value, so each key sends its own digit.
        connect(key, &QPushButton::clicked, this, [this, d] { press([&] { m_engine.digit(d); }); });
    }
    // The caption is the engine's decimal separator; showState keeps it current.
    m_decimal = addKey(QStringLiteral("Decimal1"), m_engine.separator());
    grid->addWidget(m_decimal, 4, 1);
    connect(m_decimal, &QPushButton::clicked, this, [this] { press([&] { m_engine.decimalPoint(); }); });

    // Indexed by the operator's value: Operator(i) below assumes the enum runs from 0 to 4, and
    // each place belongs to the operator with that value.
    const KeyPlace operatorPlaces[5] = {{1, 3}, {4, 3}, {2, 3}, {3, 3}, {4, 2}};
    for (int i = 0; i < 5; ++i) {
        const auto op = Operator(i);
        QPushButton *key = addKey(QStringLiteral("Operator(%1)").arg(i), CalculatorEngine::caption(op));
        grid->addWidget(key, operatorPlaces[i].row, operatorPlaces[i].column);
        connect(key, &QPushButton::clicked, this, [this, op] { press([&] { m_engine.operatorKey(op); }); });
    }

    QPushButton *percent = addKey(QStringLiteral("Percent"), QStringLiteral("%"));
    QPushButton *cancel = addKey(QStringLiteral("Cancel"), QStringLiteral("C"));
    QPushButton *cancelEntry = addKey(QStringLiteral("CancelEntry"), QStringLiteral("CE"));
    grid->addWidget(cancel, 5, 0);
    grid->addWidget(cancelEntry, 5, 1);
    // The percent key spans the last two columns of the bottom row.
    grid->addWidget(percent, 5, 2, 1, 2);
    connect(percent, &QPushButton::clicked, this, [this] { press([&] { m_engine.percent(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { press([&] { m_engine.clearAll(); }); });
    connect(cancelEntry, &QPushButton::clicked, this, [this] { press([&] { m_engine.clearEntry(); }); });
}

QPushButton *Calculator::addKey(const QString &name, const QString &caption)
{
    auto *key = new QPushButton(caption, this);
    key->setObjectName(name);
    // The keys are clicked, never typed: no key takes the keyboard focus.
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

// A RuntimeError is reported in the window; any other std::exception is dropped. showState runs in
// every case, so the readout always matches the engine's state.
template<typename F>
void Calculator::press(F &&handler)
{
    try {
        handler();
    } catch (const RuntimeError &e) {
        reportError(e);
    } catch (const std::exception &) {
        // Nothing the arithmetic throws may take the program down; the
        // readout below shows the state the calculator kept.
    }
    showState();
}

// The separator can change after "C", because clearAll loads the locale again.
void Calculator::showState()
{
    m_readout->setText(m_engine.readout());
    m_decimal->setText(m_engine.separator());
}

// Reuses the open window while one exists, and brings it to the front either way.
Calculator *Calculator::showModeless(QWidget *owner)
{
    if (!instance())
        instance() = new Calculator(owner);
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    return instance();
}

// Null when no calculator window is open.
Calculator *Calculator::openInstance()
{
    return instance();
}

} // namespace gavelry
