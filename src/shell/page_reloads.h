#pragma once
// When the page is loaded again after its web process ended. A page that ran for a while is
// loaded again at once, however often that happens; one whose process keeps ending soon after
// it loads (a page that crashes as it loads) waits longer each time in a row, from a second
// up to a minute, so it cannot make the shell spin.

#include <chrono>

namespace kestrune::shell {

class PageReloads {
public:
    using Clock = std::chrono::steady_clock;
    // A page that lived this long was not ended by its own load.
    static constexpr std::chrono::seconds kSettled{5};
    static constexpr std::chrono::milliseconds kFirstWait{1000};
    static constexpr std::chrono::milliseconds kMaxWait{60000};

    // The page was (re)loaded at `now`.
    void loaded(Clock::time_point now) { loaded_ = now; }
    // Its web process ended at `now`: the wait before loading it again.
    [[nodiscard]] std::chrono::milliseconds ended(Clock::time_point now);

private:
    Clock::time_point loaded_{};
    int quick_deaths_ = 0;
};

}  // namespace kestrune::shell
