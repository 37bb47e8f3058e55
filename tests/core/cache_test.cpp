/*
 * Exercises the cache's expiry, capacity bound and use from several threads, then the TRY macro
 * over Result. The expiry tests install a manual clock before they build the cache, so entries age
 * only when a test advances that clock. The two single-threaded capacity tests set no time to
 * live, so a missing key there can only come from the bound.
 */
#include "core/cache.h"
#include "core/result.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/manual_clock.h"

using namespace kestrune;
using namespace std::chrono_literals;

TEST(Cache, TimeToLiveCountsFromTheInsertAndRestartsOnReinsert) {
    test::ScopedManualClock clock;
    Cache<std::string, int> cache({.capacity = 50, .time_to_live = 60s});
    cache.insert("puuid", 1);
    clock->advance(59s);
    EXPECT_EQ(cache.get("puuid"), 1);
    cache.insert("puuid", 2);  // restarts the 60 s
    clock->advance(59s);
    EXPECT_EQ(cache.get("puuid"), 2);
    // The entry is now exactly 60 s old, counted from the second insert: it is gone at its limit,
    // not only past it.
    clock->advance(1s);
    EXPECT_EQ(cache.get("puuid"), std::nullopt);
}

TEST(Cache, AnInsertDropsTheExpiredEntriesThatNobodyReads) {
    test::ScopedManualClock clock;
    Cache<int, int> cache({.capacity = {}, .time_to_live = 60s});
    for (int i = 0; i < 100; ++i) cache.insert(i, i);
    clock->advance(30s);
    cache.insert(1000, 0);  // none expired yet
    EXPECT_EQ(cache.size(), 101u);
    // Key 5 now dates from the 30 s mark, like key 1000. At 60 s the other 99 keys expire, so the
    // next insert leaves 5, 1000 and 1001. The size is checked before any get, so the insert alone
    // must have removed them.
    cache.insert(5, 5);  // a reinsert moves its key behind the others
    clock->advance(30s);
    cache.insert(1001, 0);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.get(5), 5);
    EXPECT_EQ(cache.get(1000), 0);
    clock->advance(1h);
    cache.insert(1002, 0);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(Cache, UnboundedEntriesWithoutTimeToLiveStay) {
    test::ScopedManualClock clock;
    Cache<std::string, std::string> cache;
    cache.insert("champion:1", "bytes");
    clock->advance(std::chrono::hours(24 * 365));
    EXPECT_EQ(cache.get("champion:1"), "bytes");
}

TEST(Cache, CapacityAlwaysHolds) {
    struct Row {
        size_t capacity;
        int inserts;
    };
    for (const auto& r : {Row{50, 51}, Row{500, 501}, Row{1, 3}, Row{0, 2}}) {
        Cache<long, int> cache({.capacity = r.capacity, .time_to_live = {}});
        for (int i = 0; i < r.inserts; ++i) cache.insert(i, i);
        // Hits are counted apart from size(), so both views must respect the bound. Capacity 0
        // must keep nothing, which is why the newest-entry check is skipped for it.
        size_t live = 0;
        for (int i = 0; i < r.inserts; ++i) live += cache.get(i).has_value();
        EXPECT_LE(live, r.capacity);
        EXPECT_LE(cache.size(), r.capacity);
        if (r.capacity > 0) {
            EXPECT_EQ(cache.get(r.inserts - 1), r.inserts - 1) << "the newest insert must stay";
        }
    }
}

TEST(Cache, ReinsertOfAKeyInAFullCacheKeepsTheOthers) {
    Cache<int, int> cache({.capacity = 2, .time_to_live = {}});
    cache.insert(1, 1);
    cache.insert(2, 2);
    // Replacing key 2 needs no new room, so key 1 must not be evicted although the cache is full.
    cache.insert(2, 3);
    EXPECT_EQ(cache.get(1), 1);
    EXPECT_EQ(cache.get(2), 3);
}

TEST(Cache, ConcurrentReadersAndWriters) {
    Cache<int, std::string> cache({.capacity = 64, .time_to_live = 1h});
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                // Keys run from 0 to 199 over 64 places, so entries are evicted while other
                // threads read. A value is the text of its key, so a hit can be checked whichever
                // thread wrote it.
                const int key = (i * 7 + t) % 200;
                if (i % 3 == 0) {
                    cache.insert(key, std::to_string(key));
                } else if (auto v = cache.get(key)) {
                    ASSERT_EQ(*v, std::to_string(key));
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_LE(cache.size(), 64u);
}

namespace {
Result<int> half(int v) {
    if (v % 2) return fail("odd");
    return v / 2;
}
// TRY leaves quarter with the error of the inner half. 8 gives 4, then 2; 5 fails in the inner
// call, while 6 gives 3 and fails in the outer one.
Result<int> quarter(int v) { return half(TRY(half(v))); }
}  // namespace

TEST(ResultHelpers, TryUnwrapsOrPassesTheErrorOn) {
    EXPECT_EQ(quarter(8), 2);
    EXPECT_EQ(quarter(6).error(), "odd");
    EXPECT_EQ(quarter(5).error(), "odd");
}
