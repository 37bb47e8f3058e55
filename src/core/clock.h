#pragma once
// The steady clock that every timed behaviour reads (caches, sleeps, intervals,
// freshness checks). Tests install a ManualClock so that no test sleeps for real.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace kestrune {

class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    [[nodiscard]] virtual time_point now() const = 0;
    // Waits until `deadline` or until `stop` fires; false when stopped first.
    virtual bool sleep_until(time_point deadline, std::stop_token stop) = 0;
};

// The clock in force: the real steady clock unless a test installed another.
[[nodiscard]] Clock& clock();
// Installs `c` (nullptr restores the real clock). The caller keeps it alive.
void set_clock_for_testing(Clock* c);

// A clock that moves only when told to; sleepers wake when it reaches their deadline.
class ManualClock final : public Clock {
public:
    ManualClock();
    [[nodiscard]] time_point now() const override;
    bool sleep_until(time_point deadline, std::stop_token stop) override;
    void advance(duration d);
    // The number of threads blocked in sleep_until (lets a test wait for a sleeper).
    [[nodiscard]] int sleepers() const;
    // Blocks (really) until at least `n` threads sleep on this clock.
    void wait_for_sleepers(int n) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    time_point now_;
    int sleepers_ = 0;
};

// Sleeps on the clock in force; false when `stop` fired first (at once if it already had).
bool sleep_for(Clock::duration d, std::stop_token stop);

// A fixed-rate interval: ticks at start, start+period, start+2*period, ... The first tick
// is immediate; ticks missed while the caller was busy fire back to back.
class Interval {
public:
    explicit Interval(Clock::duration period);
    // Waits for the next tick; false when `stop` fired first.
    bool tick(std::stop_token stop);

private:
    Clock::duration period_;
    Clock::time_point next_;
};

}  // namespace kestrune
