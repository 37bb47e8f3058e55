/*
 * Runs tasks on the runtime's lanes and checks how sleeps, intervals and stop tokens end them.
 * Where a manual clock is installed, a test first waits until the task sleeps on it and only then
 * advances time or asks for a stop, so the outcome does not depend on thread timing. The other
 * tests use long real sleeps that would hang if a stop did not wake them.
 */
#include "core/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <vector>

#include "core/clock.h"
#include "support/manual_clock.h"

using namespace kestrune;
using namespace std::chrono_literals;

TEST(Runtime, StoppedTaskSleepReturnsAtOnce) {
    // Starts as true, so the test passes only if sleep_for really returned false, its answer when
    // a stop cuts the sleep short.
    std::atomic<bool> slept_through{true};
    auto task = Runtime::instance().spawn(
        Lane::Loop, [&](std::stop_token stop) { slept_through = sleep_for(std::chrono::hours(1), stop); });
    task.request_stop();
    task.join();  // would hang for an hour if the sleep did not wake
    EXPECT_FALSE(slept_through);
    EXPECT_TRUE(task.finished());
}

TEST(Runtime, StoppedIntervalReturnsAtOnce) {
    test::ScopedManualClock clock;
    std::atomic<int> ticks{0};
    auto task = Runtime::instance().spawn(Lane::Loop, [&](std::stop_token stop) {
        Interval interval(2s);
        while (interval.tick(stop)) ++ticks;
    });
    clock->wait_for_sleepers(1);  // the first tick is immediate, the second waits
    EXPECT_EQ(ticks, 1);
    task.request_stop();
    task.join();
    EXPECT_EQ(ticks, 1);
}

TEST(Runtime, MissedTicksFireBackToBack) {
    test::ScopedManualClock clock;
    Interval interval(100ms);
    std::stop_source never;
    ASSERT_TRUE(interval.tick(never.get_token()));  // immediate
    // The interval keeps its original grid instead of starting anew from now, so the ticks due at
    // 100, 200 and 300 ms each return without waiting.
    clock->advance(350ms);                          // three ticks missed: 100, 200, 300
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(interval.tick(never.get_token()));
    // The fourth (at 400 ms) is in the future; a stop ends the wait.
    std::stop_source stop;
    // Nobody advances the clock any more, so without this stop the next tick would wait forever.
    stop.request_stop();
    EXPECT_FALSE(interval.tick(stop.get_token()));
}

TEST(Runtime, ManualClockWakesSleepersAtTheirDeadline) {
    test::ScopedManualClock clock;
    std::atomic<bool> woke{false};
    auto task = Runtime::instance().spawn(Lane::Loop, [&](std::stop_token stop) { woke = sleep_for(10s, stop); });
    clock->wait_for_sleepers(1);
    clock->advance(9s);
    EXPECT_FALSE(task.finished());
    // 9 s and 1 s add up to exactly the deadline, and the sleeper must wake at it, not after it.
    clock->advance(1s);
    task.join();
    EXPECT_TRUE(woke);
}

TEST(Runtime, LanesDoNotStarveEachOther) {
    // Every analysis worker blocked must not hold back a command.
    std::stop_source release;
    std::vector<TaskHandle> blocked;
    // These tasks ignore their own token and sleep on the one of release, so a single request
    // frees all 40.
    for (int i = 0; i < 40; ++i)
        blocked.push_back(Runtime::instance().spawn(
            Lane::Analysis, [&](std::stop_token) { sleep_for(std::chrono::hours(1), release.get_token()); }));
    std::atomic<bool> ran{false};
    // If the lanes shared their workers, this join could wait behind the sleepers for up to an
    // hour.
    Runtime::instance().spawn(Lane::Command, [&](std::stop_token) { ran = true; }).join();
    EXPECT_TRUE(ran);
    release.request_stop();
    for (auto& t : blocked) t.join();
}

TEST(Runtime, TaskSeesItsOwnStopToken) {
    std::atomic<bool> stopped_seen{false};
    std::latch started(1);
    // The token passed in is left unused on purpose of the check: the loop ends only if
    // current_stop_token() is the token that the handle stops. The latch makes sure that the body
    // is running before the stop is requested.
    auto task = Runtime::instance().spawn(Lane::Command, [&](std::stop_token) {
        started.count_down();
        while (!current_stop_token().stop_requested()) sleep_for(1ms, current_stop_token());
        stopped_seen = true;
    });
    started.wait();
    task.request_stop();
    task.join();
    EXPECT_TRUE(stopped_seen);
}
