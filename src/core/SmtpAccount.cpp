/*
 * Returns a SmtpAccount built from an empty brace initializer.
 */
#include "SmtpAccount.h"

namespace gavelry {

SmtpAccount loadSmtpAccount()
{
    return {};
}

} // namespace gavelry
