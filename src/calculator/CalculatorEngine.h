#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <variant>

class QObject;

namespace gavelry {

// The arithmetic of the pocket calculator, without widgets: a desk
// calculator that works left to right with one pending operator and gives a
// result when the next operator key (or "=") is pressed.
//
// Operands keep the readout text they were taken from until an operation
// needs them as numbers, so that a number that is only carried along is
// shown again exactly as typed (9. stays 9.).
//
// Numbers are read and written through the locale current at load, with
// 15 significant digits and no group separators.
class CalculatorEngine
{
public:
    // The operator keys, by their index on the keypad.
    enum class Operator { Divide = 0, Add = 1, Multiply = 2, Subtract = 3, Equals = 4 };

    CalculatorEngine();

    // Messages (division by zero, overflow) are shown with this owner.
    void setMessageOwner(QObject *owner) { m_owner = owner; }

    void load();
    void clearAll();
    void clearEntry();
    void digit(int d);
    void decimalPoint();
    void operatorKey(Operator op);
    void percent();

    QString readout() const { return m_readout; }
    // The locale's decimal separator, the caption of the decimal key.
    QString separator() const { return m_separator; }

    static QString caption(Operator op);

private:
    enum class LastKey { None, Nums, Ops, Neg, ClearEntry };
    using Operand = std::variant<QString, double>;
    // What reading an operand gave: a number, a value beyond double range,
    // or nothing a number can be made of (the minus sign alone).
    enum class Reading { Number, OutOfRange, NotANumber };
    struct Read
    {
        Reading kind;
        double value = 0;
    };

    Read toNumber(const Operand &operand) const;
    QString toText(const Operand &operand) const;
    QString formatNumber(double value) const;
    bool readoutIsLoneMinus() const;

    void takeOperand(Operator op);
    void calculate();
    std::optional<double> apply();
    void tooLarge();

    QLocale m_locale;
    QString m_separator;
    QObject *m_owner = nullptr;

    QString m_readout;
    Operand m_leftOperand = 0.0;
    Operand m_rightOperand = 0.0;
    bool m_fractionMode = false;
    qint16 m_operandCount = 0;
    LastKey m_lastKey = LastKey::None;
    QString m_pendingOp;
    QString m_readoutAtOperator;
};

} // namespace gavelry
