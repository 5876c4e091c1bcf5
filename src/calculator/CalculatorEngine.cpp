/*
 * Keeps the calculator's state as text: the readout being typed, the pending operator's caption, a
 * count of operands and the kind of the last key, with each operand held either as typed text or
 * as a computed double. Digit and decimal keys edit the readout; operatorKey counts operands,
 * takes the left operand at the first one and calculates at the second. apply parses both operands
 * with the locale fixed at load and applies the pending operator. Division by zero and overflow
 * are shown as messages and leave the left operand as it was.
 */
#include "CalculatorEngine.h"
#include "core/platform/Platform.h"

#include <cmath>

namespace gavelry {

namespace {

const QString calculatorTitle = QStringLiteral("Calculator");
// A single space as the pending operator means no operator yet; apply gives no result for it.
const QString noOperator = QStringLiteral(" ");
const QString percentOperator = QStringLiteral("%");
const QChar minus = u'-';

} // namespace

CalculatorEngine::CalculatorEngine()
{
    load();
}

QString CalculatorEngine::caption(Operator op)
{
    switch (op) {
    case Operator::Divide: return QStringLiteral("/");
    case Operator::Add: return QStringLiteral("+");
    case Operator::Multiply: return QStringLiteral("X");
    case Operator::Subtract: return QStringLiteral("-");
    case Operator::Equals: return QStringLiteral("=");
    }
    return noOperator;
}

// The operands are left alone here; clearAll zeroes them before calling it.
void CalculatorEngine::load()
{
    // The locale is taken when the window loads, as its decimal key's
    // caption is; group separators would make a readout unreadable back.
    m_locale = QLocale();
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    m_separator = m_locale.decimalPoint();
    m_fractionMode = false;
    m_operandCount = 0;
    m_lastKey = LastKey::None;
    m_pendingOp = noOperator;
    // The readout keeps its integer digits before the separator, e.g. "0." at the start.
    m_readout = QStringLiteral("0") + m_separator;
}

void CalculatorEngine::clearAll()
{
    m_leftOperand = 0.0;
    m_rightOperand = 0.0;
    load();
}

void CalculatorEngine::clearEntry()
{
    m_readout = QStringLiteral("0") + m_separator;
    m_fractionMode = false;
    m_lastKey = LastKey::ClearEntry;
}

void CalculatorEngine::digit(int d)
{
    // The first digit after any other key starts from the bare separator. Typing 5 then 3 gives
    // "5." and then "53."; after the decimal key the digits are appended, so 2 gives "53.2".
    if (m_lastKey != LastKey::Nums) {
        m_readout = m_separator;
        m_fractionMode = false;
    }
    const QString digitText = QString::number(d);
    if (m_fractionMode)
        m_readout += digitText;
    else
        m_readout = m_readout.left(m_readout.indexOf(m_separator)) + digitText + m_separator;
    // After a leading minus, the fresh number takes the sign: typing 4 gives "-4.".
    if (m_lastKey == LastKey::Neg)
        m_readout.prepend(minus);
    m_lastKey = LastKey::Nums;
}

void CalculatorEngine::decimalPoint()
{
    if (m_lastKey == LastKey::Neg)
        m_readout = QStringLiteral("-0") + m_separator;
    else if (m_lastKey != LastKey::Nums)
        m_readout = QStringLiteral("0") + m_separator;
    m_fractionMode = true;
    m_lastKey = LastKey::Nums;
}

// Trace of "12 + 3 =": "+" raises the count to 1 and takes "12." as the left operand; "=" raises
// it to 2, calculates 12 + 3, shows "15" and sets the count back to 1 with "=" pending.
void CalculatorEngine::operatorKey(Operator op)
{
    // The minus sign alone is no number yet: a key that would take it as an
    // operand is ignored, and the digits that follow complete it.
    if (readoutIsLoneMinus())
        return;
    m_readoutAtOperator = m_readout;
    // Only a number typed since the last operator counts as a new operand, so pressing two
    // operators in a row does not count twice.
    if (m_lastKey == LastKey::Nums)
        ++m_operandCount;
    switch (m_operandCount) {
    case 0:
        // With no operand yet, "-" makes the number that follows negative instead of acting as an
        // operator.
        if (op == Operator::Subtract && m_lastKey != LastKey::Neg) {
            m_readout.prepend(minus);
            m_lastKey = LastKey::Neg;
        }
        break;
    case 1:
        takeOperand(op);
        break;
    case 2:
        calculate();
        break;
    default:
        break;
    }
    // A sign leaves the pending operator unchanged, so the minus is not taken as the operator.
    if (m_lastKey == LastKey::Neg)
        return;
    m_lastKey = LastKey::Ops;
    m_pendingOp = caption(op);
}

void CalculatorEngine::takeOperand(Operator op)
{
    m_leftOperand = m_readout;
    // "-" right after another operator starts a negative right operand, but not after "=": for "5
    // X - 2 =" the readout becomes "-", then "-2.", and the result is -10.
    if (op == Operator::Subtract && m_lastKey != LastKey::Nums && m_pendingOp != caption(Operator::Equals)) {
        m_readout = QString(minus);
        m_lastKey = LastKey::Neg;
    }
}

void CalculatorEngine::calculate()
{
    // The readout saved when the operator key was pressed is the right operand.
    m_rightOperand = m_readoutAtOperator;
    if (const std::optional<double> result = apply())
        m_leftOperand = *result;
    m_readout = toText(m_leftOperand);
    m_operandCount = 1;
}

// An operand out of range is reported and then gives no result, because its kind is not Number.
// With "=" pending, the number just typed becomes the result.
std::optional<double> CalculatorEngine::apply()
{
    const Read right = toNumber(m_rightOperand);
    if (right.kind == Reading::OutOfRange)
        tooLarge();
    if (right.kind != Reading::Number)
        return std::nullopt;
    // "=" starts a new calculation from the number just typed.
    if (m_pendingOp == caption(Operator::Equals))
        return right.value;

    const Read left = toNumber(m_leftOperand);
    if (left.kind == Reading::OutOfRange)
        tooLarge();
    if (left.kind != Reading::Number)
        return std::nullopt;

    double result = 0;
    // "%" multiplies: "200 X 5 %" turns the readout into 0.05 with "%" pending, and "=" gives 200
    // × 0.05 = 10.
    if (m_pendingOp == caption(Operator::Add))
        result = left.value + right.value;
    else if (m_pendingOp == caption(Operator::Subtract))
        result = left.value - right.value;
    else if (m_pendingOp == caption(Operator::Multiply) || m_pendingOp == percentOperator)
        result = left.value * right.value;
    else if (m_pendingOp == caption(Operator::Divide)) {
        // On division by zero the message is shown and no result is returned, so the left operand
        // stays as it was.
        if (right.value == 0) {
            showMessage(QStringLiteral("Can't divide by zero"), MsgIcon::Exclamation, MsgButtons::Ok, m_owner,
                        calculatorTitle);
            return std::nullopt;
        }
        result = left.value / right.value;
    } else
        return std::nullopt;

    // Catches an overflow such as 1e308 X 10, which gives infinity.
    if (!std::isfinite(result)) {
        tooLarge();
        return std::nullopt;
    }
    return result;
}

void CalculatorEngine::percent()
{
    if (readoutIsLoneMinus())
        return;
    const Read value = toNumber(m_readout);
    if (value.kind == Reading::OutOfRange)
        tooLarge();
    if (value.kind != Reading::Number)
        return;
    // The percent result is a number, so later digits append to it in fraction mode.
    m_readout = formatNumber(value.value / 100);
    // A second "%" on the same number only divides again: the number was
    // already counted as an operand by the first one.
    if (m_pendingOp != percentOperator)
        ++m_operandCount;
    m_lastKey = LastKey::Ops;
    m_pendingOp = percentOperator;
    m_fractionMode = true;
}

void CalculatorEngine::tooLarge()
{
    showMessage(QStringLiteral("Number too large"), MsgIcon::Exclamation, MsgButtons::Ok, m_owner, calculatorTitle);
}

bool CalculatorEngine::readoutIsLoneMinus() const
{
    return m_readout == QString(minus);
}

CalculatorEngine::Read CalculatorEngine::toNumber(const Operand &operand) const
{
    // A double operand is used as it is; text is parsed with the load-time locale, which rejects
    // group separators.
    if (const double *number = std::get_if<double>(&operand))
        return {Reading::Number, *number};
    bool ok = false;
    const double value = m_locale.toDouble(std::get<QString>(operand), &ok);
    if (ok)
        return {Reading::Number, value};
    // The locale's parser gives an infinity, and no success, for a number
    // beyond double range.
    return {std::isinf(value) ? Reading::OutOfRange : Reading::NotANumber, 0};
}

QString CalculatorEngine::toText(const Operand &operand) const
{
    if (const double *number = std::get_if<double>(&operand))
        return formatNumber(*number);
    return std::get<QString>(operand);
}

// Formatted with 15 significant digits in 'g' form, so very large or very small values are shown
// with an exponent.
QString CalculatorEngine::formatNumber(double value) const
{
    // A negative zero (-0 X 5) is shown as the zero it is.
    if (value == 0)
        value = 0;
    return m_locale.toString(value, 'g', 15);
}

} // namespace gavelry
