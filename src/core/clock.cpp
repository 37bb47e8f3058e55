/*
 * Supplies the time source behind sleeps and intervals, with a real clock and a hand-driven one.
 * clock() returns the installed clock or the steady one, and sleep_for and Interval do their
 * waiting through it. A sleep keeps the clock it started with, so an installed clock must outlive
 * its sleepers.
 */
#include "core/clock.h"

#include <atomic>
#include <thread>

namespace kestrune {
namespace {

class SteadyClock final : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    bool sleep_until(time_point deadline, std::stop_token stop) override {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        // Nothing notifies this cv: the wait ends at the deadline or on a stop request.
        cv.wait_until(lock, stop, deadline, [] { return false; });
        return !stop.stop_requested();
    }
};

SteadyClock g_steady;
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

Clock& clock() {
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : g_steady;
}

void set_clock_for_testing(Clock* c) { g_clock.store(c, std::memory_order_release); }

ManualClock::ManualClock() : now_(std::chrono::steady_clock::time_point{} + std::chrono::hours(1)) {}

Clock::time_point ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualClock::sleep_until(time_point deadline, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (stop.stop_requested()) return false;
    ++sleepers_;
    changed_.notify_all();
    // The condition is checked again when a stop ends the wait, so a deadline already reached
    // still returns true.
    const bool reached = changed_.wait(lock, stop, [&] { return now_ >= deadline; });
    --sleepers_;
    changed_.notify_all();
    return reached;
}

void ManualClock::advance(duration d) {
    {
        // Changing the time under the lock keeps a sleeper from missing the wake-up between its
        // check and its wait.
        std::lock_guard lock(mutex_);
        now_ += d;
    }
    changed_.notify_all();
}

int ManualClock::sleepers() const {
    std::lock_guard lock(mutex_);
    return sleepers_;
}

void ManualClock::wait_for_sleepers(int n) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return sleepers_ >= n; });
}

bool sleep_for(Clock::duration d, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    auto& c = clock();
    return c.sleep_until(c.now() + d, stop);
}

Interval::Interval(Clock::duration period) : period_(period), next_(clock().now()) {}

bool Interval::tick(std::stop_token stop) {
    if (stop.stop_requested()) return false;
    auto& c = clock();
    if (c.now() < next_ && !c.sleep_until(next_, stop)) return false;
    // Counts from the planned tick, not from now. With period 10 and a caller busy from 0 to 35,
    // the ticks for 10, 20 and 30 return at once and the next waits for 40.
    next_ += period_;
    return true;
}

}  // namespace kestrune
