#pragma once

#include "core/errors/RuntimeError.h"

#include <utility>

namespace gavelry::test {

// The code of the RuntimeError a block throws; 0 when it runs through.
template<typename F>
int errorCodeOf(F &&block)
{
    try {
        std::forward<F>(block)();
        return 0;
    } catch (const RuntimeError &e) {
        return e.code;
    }
}

} // namespace gavelry::test
