/*
 * Checks how long a page that has ended must wait before it is loaded again. The tests pass in
 * made-up times, so no real time goes by: loaded() marks when a page came up, and ended() answers
 * with the wait. The tests expect no wait after a long run, and growing waits up to a ceiling
 * after short ones.
 */
#include "shell/page_reloads.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const PageReloads::Clock::time_point kStart{seconds(1000)};

TEST(PageReloads, APageThatRanForAWhileComesBackAtOnceEveryTime) {
    PageReloads reloads;
    auto now = kStart;
    reloads.loaded(now);
    for (int i = 0; i < 20; ++i) {
        now += seconds(6);
        EXPECT_EQ(reloads.ended(now), milliseconds(0)) << i;
        reloads.loaded(now);
    }
}

TEST(PageReloads, APageThatEndsAsItLoadsWaitsLongerEachTimeUpToAMinute) {
    PageReloads reloads;
    auto now = kStart;
    reloads.loaded(now);
    std::vector<milliseconds> waits;
    for (int i = 0; i < 10; ++i) {
        now += milliseconds(300);
        const milliseconds wait = reloads.ended(now);
        waits.push_back(wait);
        // The next load comes only after the wait, so each run still lasts 300 ms and the wait
        // itself is not taken for running time.
        now += wait;
        reloads.loaded(now);
    }
    // The first quick end is free, then the wait doubles from one second; after 32 s the next step
    // would be 64 s, which is held at 60.
    const std::vector<milliseconds> expected = {
        milliseconds(0),     milliseconds(1000),  milliseconds(2000),  milliseconds(4000),  milliseconds(8000),
        milliseconds(16000), milliseconds(32000), milliseconds(60000), milliseconds(60000), milliseconds(60000)};
    EXPECT_EQ(waits, expected);
    // Once the page runs for a while again, its next end is answered at once.
    now += PageReloads::kSettled;
    EXPECT_EQ(reloads.ended(now), milliseconds(0));
    reloads.loaded(now);
    now += milliseconds(300);
    // The settled run cleared the count, so this quick end is again the free first one.
    EXPECT_EQ(reloads.ended(now), milliseconds(0));
}

TEST(PageReloads, ManyQuickEndsInARowStayAtTheLongestWait) {
    PageReloads reloads;
    auto now = kStart;
    // Doubling a second 200 times would overflow a 64-bit count, so the wait has to stop growing
    // at the ceiling.
    for (int i = 0; i < 200; ++i) {
        reloads.loaded(now);
        now += milliseconds(10);
        EXPECT_LE(reloads.ended(now), PageReloads::kMaxWait);
    }
    EXPECT_EQ(reloads.ended(now), PageReloads::kMaxWait);
}

}  // namespace
}  // namespace kestrune::shell
