// The report definition reader with any text: a definition either reads or
// fails with a run-time error, never anything else.
#include "FuzzInput.h"
#include "core/errors/RuntimeError.h"
#include "reports/ReportDefinition.h"

using namespace gavelry;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    try {
        (void)ReportDefinition::parse(text, QStringLiteral("fuzz.rpt"));
    } catch (const RuntimeError &) {
    }
    return 0;
}
