/*
 * Gives the program's one DisarmNotices object.
 */
#include "DisarmNotices.h"

namespace gavelry {

DisarmNotices &DisarmNotices::instance()
{
    static DisarmNotices notices;
    return notices;
}

} // namespace gavelry
