// The calculator's state machine: every byte is a key.
#include "FuzzInput.h"
#include "calculator/CalculatorEngine.h"

using namespace gavelry;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fresh engine for each input keeps runs independent of one another.
    CalculatorEngine calculator;
    calculator.load();
    for (size_t i = 0; i < size; ++i) {
        // Byte % 18 picks the key: 0–9 digits, 10–13 point, percent, clear entry, clear all, and
        // 14–17 operators, shifted by one for bytes ≥ 128; byte 142 gives 16, so Operator(16 - 14
        // + 1) = Operator(3).
        const uint8_t key = data[i] % 18;
        if (key < 10)
            calculator.digit(key);
        else if (key == 10)
            calculator.decimalPoint();
        else if (key == 11)
            calculator.percent();
        else if (key == 12)
            calculator.clearEntry();
        else if (key == 13)
            calculator.clearAll();
        else
            calculator.operatorKey(CalculatorEngine::Operator(key - 14 + (data[i] >= 128 ? 1 : 0)));
        (void)calculator.readout();
    }
    return 0;
}
