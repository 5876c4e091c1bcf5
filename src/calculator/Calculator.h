#pragma once

#include "CalculatorEngine.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace gavelry {

// The pocket calculator window: a keypad and a readout over the
// calculator's arithmetic. It reads and writes nothing outside itself.
// There is one window at a time; closing it discards it, so the next
// opening starts afresh.
class Calculator : public QWidget
{
    Q_OBJECT
public:
    // Opens the one window modeless (or brings it forward).
    static Calculator *showModeless(QWidget *owner);
    static Calculator *openInstance();

private:
    explicit Calculator(QWidget *owner);
    void buildLayout();
    QPushButton *addKey(const QString &name, const QString &caption);
    // Runs a key's handler; whatever it throws stays inside the window.
    template<typename F>
    void press(F &&handler);
    // Shows the readout, and the separator the arithmetic reads it with
    // on the decimal key ("C" takes the locale again, as a load does).
    void showState();

    CalculatorEngine m_engine;
    QLabel *m_readout = nullptr;
    QPushButton *m_decimal = nullptr;
};

} // namespace gavelry
