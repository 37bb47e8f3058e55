/*
 * Retries the list load with a growing pause, driven by repeated calls rather than by a timer. A
 * call that finds the lists missing, no load running and the pause over claims the shared state
 * and spawns a load; finish_attempt releases the claim when it ends and, after a failure, sets the
 * next due time.
 */
#include "lcu/api/asset_reload.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "core/clock.h"
#include "lcu/api/asset.h"

namespace kestrune::lcu::api {
namespace {

using namespace std::chrono_literals;

constexpr Clock::duration kFirstPause = 2s;
constexpr Clock::duration kLongestPause = 64s;

struct ReloadState {
    std::mutex mutex;
    bool running = false;
    bool attempted = false;
    Clock::time_point next_attempt{};
    Clock::duration pause = kFirstPause;
};

ReloadState& reload_state() {
    static ReloadState state;
    return state;
}

void finish_attempt(bool loaded) {
    auto& s = reload_state();
    std::lock_guard lock(s.mutex);
    s.running = false;
    if (loaded) return;
    // Counted from the end of the failed load: the first failure waits 2 s and leaves 4 s for the
    // next, and from 64 s the min keeps it at 64 s.
    s.next_attempt = clock().now() + s.pause;
    s.pause = std::min(s.pause * 2, kLongestPause);
}

}  // namespace

std::optional<TaskHandle> reload_asset_lists_when_due() {
    if (asset_lists_loaded()) return std::nullopt;
    auto& s = reload_state();
    {
        std::lock_guard lock(s.mutex);
        if (s.running) return std::nullopt;
        if (s.attempted && clock().now() < s.next_attempt) return std::nullopt;
        // Claimed under the same lock as the checks, so two simultaneous calls cannot both start a
        // load.
        s.running = true;
        s.attempted = true;
    }
    // Its own task, so that a slow client delays neither the monitor nor anything else.
    return Runtime::instance().spawn(Lane::Loop,
                                     [](std::stop_token) { finish_attempt(init_asset_caches().has_value()); });
}

void reset_asset_reload_for_testing() {
    auto& s = reload_state();
    std::lock_guard lock(s.mutex);
    s.running = false;
    s.attempted = false;
    s.next_attempt = {};
    s.pause = kFirstPause;
}

}  // namespace kestrune::lcu::api
