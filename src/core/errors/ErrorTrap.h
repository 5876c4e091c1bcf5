#pragma once

#include "RuntimeError.h"

#include <optional>
#include <utility>

namespace gavelry {

void reportError(const RuntimeError &error);

// First kind of trap: the first failure skips the rest and is reported.
// Returns true when the whole block ran.
template<typename F>
bool trapped(F &&block)
{
    try {
        std::forward<F>(block)();
        return true;
    } catch (const RuntimeError &e) {
        reportError(e);
        return false;
    }
}

// Second kind of trap: every step runs on its own, a failing step is
// skipped, and the last failure is kept for report() (or drop()).
class StepTrap
{
public:
    template<typename F>
    bool run(F &&step)
    {
        try {
            std::forward<F>(step)();
            return true;
        } catch (const RuntimeError &e) {
            m_last = e;
            return false;
        }
    }

    const std::optional<RuntimeError> &last() const { return m_last; }
    bool failed() const { return m_last.has_value(); }

    // Hands the last failure, if any, to reportError and forgets it.
    void report();
    // Forgets the failures.
    void drop() { m_last.reset(); }

    ~StepTrap() = default;

private:
    std::optional<RuntimeError> m_last;
};

} // namespace gavelry
