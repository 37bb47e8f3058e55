#include "shell/page_reloads.h"

#include <algorithm>

namespace kestrune::shell {

std::chrono::milliseconds PageReloads::ended(Clock::time_point now) {
    if (now - loaded_ >= kSettled) {
        quick_deaths_ = 0;
        return std::chrono::milliseconds(0);
    }
    // The first quick end may be chance (the user's own doing): that page comes back at once.
    if (++quick_deaths_ == 1) return std::chrono::milliseconds(0);
    const int doublings = std::min(quick_deaths_ - 2, 16);
    const std::chrono::milliseconds wait(kFirstWait.count() << doublings);
    return std::min(wait, kMaxWait);
}

}  // namespace kestrune::shell
