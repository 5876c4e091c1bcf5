/*
 * Derives a theme value's text and presence from Value's display text.
 */
#include "Theme.h"

namespace gavelry {

QString themeText(const Value &value)
{
    return value.displayText();
}

bool isPresent(const Value &value)
{
    return !themeText(value).isEmpty();
}

} // namespace gavelry
