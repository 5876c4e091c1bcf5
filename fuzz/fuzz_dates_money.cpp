// The date and money parsers. Besides not crashing: what the program writes
// reads back as the same value.
#include "FuzzInput.h"
#include "core/values/DateText.h"
#include "core/values/Money.h"

#include <QDateTime>

#include <cstdlib>

using namespace gavelry;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    if (const auto money = Money::parse(text)) {
        const auto again = Money::parse(money->toPlainText());
        if (!again || again->units() != money->units())
            std::abort();
    }
    if (const auto date = DateText::parse(text)) {
        const auto again = DateText::parse(DateText::generalDate(*date));
        if (!again || again->date() != date->date() || again->time().second() != date->time().second())
            std::abort();
    }
    // The database's bytes read straight give what their text gives.
    if (const auto stored = DateText::parseStored(reinterpret_cast<const char *>(data), qsizetype(size))) {
        const auto viaText = DateText::parse(text);
        if (!viaText || QDateTime(stored->first, stored->second) != *viaText)
            std::abort();
    }
    (void)DateText::parseTime(text);
    return 0;
}
