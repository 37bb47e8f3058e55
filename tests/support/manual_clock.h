#pragma once
// Installs a ManualClock for the lifetime of a test fixture.

#include "core/clock.h"

namespace kestrune::test {

class ScopedManualClock {
public:
    ScopedManualClock() { set_clock_for_testing(&clock_); }
    ~ScopedManualClock() { set_clock_for_testing(nullptr); }
    ManualClock& operator*() { return clock_; }
    ManualClock* operator->() { return &clock_; }

private:
    ManualClock clock_;
};

}  // namespace kestrune::test
