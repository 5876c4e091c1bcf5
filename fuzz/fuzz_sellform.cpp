// The sell form's token replacement: any page, any tokens, any values.
// Besides not crashing: a value never ends up unescaped in the page. And
// the page's charset read from any header and bytes.
#include "FuzzInput.h"
#include "net/PageCharset.h"
#include "studio/SellForm.h"

#include <cstdlib>

using namespace gavelry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList t = fuzz::parts(data, size, 11);
    const SellFormTokens tokens{t[1], t[2], t[3], t[4], t[5]};
    const SellFormValues values{t[6], t[7], t[8], t[9], t[10]};
    const QString filled = fillSellForm(t[0], tokens, values);
    // Whatever was typed can add no tag of its own to the page.
    if (filled.count(u'<') > t[0].count(u'<') + 5 * 2)
        std::abort();
    (void)pageCharset(t[1].toLatin1(), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
