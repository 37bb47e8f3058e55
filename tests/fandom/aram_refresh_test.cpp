// The refresh loop on the test clock: at once, then 7200 s after each attempt ends.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fandom/aram_refresh.h"
#include "state/app_state.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

namespace kestrune::fandom {
namespace {

AramBalance record_of(double dealt, double taken) {
    AramBalance r;
    r.dmg_dealt = dealt;
    r.dmg_taken = taken;
    return r;
}

using namespace std::chrono_literals;

TEST(RefreshAramBalanceLoop, RefreshesAfterEachAttemptEndsAndKeepsTheLastGoodData) {
    test::ScopedManualClock manual;
    test::LogCapture logs;
    state::AppState state;
    const AramBalance a = record_of(1.1, 0.9);
    const AramBalance b = record_of(0.8, 1.2);

    std::mutex mutex;
    std::vector<Clock::time_point> starts;
    std::atomic<int> calls{0};
    const AramFetch fetch = [&](std::stop_token) -> Result<AramBalanceMap> {
        const int n = calls.load() + 1;
        {
            std::lock_guard lock(mutex);
            starts.push_back(clock().now());
        }
        Result<AramBalanceMap> out = AramBalanceMap{};
        if (n == 1) out = AramBalanceMap{{1, a}};
        if (n == 2) {
            manual->advance(100s);  // a slow attempt that fails
            out = fail("error sending request for url (https://wiki.test/): down");
        }
        if (n == 3) out = AramBalanceMap{{2, b}};
        ++calls;
        return out;
    };
    const auto settle = [&](int n) {
        while (calls.load() < n || manual->sleepers() < 1) std::this_thread::yield();
    };

    std::jthread loop([&](std::stop_token stop) { run_aram_refresh_loop(state, fetch, stop); });
    settle(1);
    EXPECT_EQ(state.aram_cache.get(1), a);
    EXPECT_TRUE(logs.contains("Updated Fandom ARAM balance data. Count: 1"));

    manual->advance(7200s);
    settle(2);
    EXPECT_EQ(state.aram_cache.get(1), a) << "a failed attempt keeps the last good data";
    EXPECT_TRUE(
        logs.contains("Failed to update Fandom data: error sending request for url (https://wiki.test/): down"));

    // The pause counts from the end of the slow attempt (100 s after its start), not from its start.
    manual->advance(7100s);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.load(), 2);
    manual->advance(100s);
    settle(3);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(starts[1] - starts[0], 7200s);
        EXPECT_EQ(starts[2] - starts[1], 7300s);
    }
    EXPECT_EQ(state.aram_cache.get(2), b);
    EXPECT_EQ(state.aram_cache.get(1), a) << "still within its 7200 s";

    // Records that the newer success no longer holds expire as usual.
    manual->advance(7200s);
    settle(4);
    EXPECT_FALSE(state.aram_cache.get(1).has_value());
    EXPECT_EQ(state.aram_cache.get(2), b);
    EXPECT_TRUE(logs.contains("Updated Fandom ARAM balance data. Count: 0"));

    loop.request_stop();
}

TEST(AramCache, RefreshesThatBringNewIdsEachTimeDoNotMakeItGrow) {
    test::ScopedManualClock manual;
    state::AppState state;
    for (int refresh = 0; refresh < 10; ++refresh) {
        AramKeeper::Records records;
        for (int i = 0; i < 100; ++i) records.emplace(refresh * 100 + i, record_of(1.0, 1.0));
        state.aram_keeper.store(state.aram_cache, records);
        manual->advance(state::AppState::kAramTimeToLive);
    }
    EXPECT_EQ(state.aram_cache.size(), 100u);
}

}  // namespace
}  // namespace kestrune::fandom
