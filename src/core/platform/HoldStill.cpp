/*
 * Counts nested holds in one process-wide object; released fires when the count gets back to zero.
 */
#include "HoldStill.h"

namespace gavelry {

HoldStill &HoldStill::instance()
{
    static HoldStill hold;
    return hold;
}

HoldStill::Scope::Scope()
{
    ++instance().m_holds;
}

HoldStill::Scope::~Scope()
{
    if (--instance().m_holds == 0)
        Q_EMIT instance().released();
}

} // namespace gavelry
