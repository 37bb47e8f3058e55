// Loading the game-data lists again once the client is there, with a growing pause while
// they keep failing.

#include <gtest/gtest.h>

#include "lcu/api/game_data_fixture.h"

namespace kestrune::lcu::api {
namespace {

using namespace std::chrono_literals;

class AssetReload : public test::GameDataTest {
protected:
    // Starts a reload if one is due and waits for it; false when none was started.
    static bool reload_now() {
        auto handle = reload_asset_lists_when_due();
        if (!handle) return false;
        handle->join();
        return true;
    }
    std::size_t item_list_requests() const { return requests_to("/" + std::string(test::kItemsPath)).size(); }
};

TEST_F(AssetReload, TheListsLoadOnceTheClientAppearsAfterAFailedStart) {
    point_scan_at({});  // the program starts before the client
    ASSERT_FALSE(init_asset_caches().has_value());
    EXPECT_EQ(map_entries(), 0u);

    serve_lists();
    point_scan_at({client().pid()});
    ASSERT_TRUE(reload_now());
    EXPECT_TRUE(asset_lists_loaded());
    EXPECT_EQ(champion_map().size(), 2u);
    EXPECT_EQ(item_map().size(), 2u);
    EXPECT_EQ(spell_map().size(), 1u);

    // Loaded: no further load, whatever the clock says.
    clock_->advance(1h);
    EXPECT_FALSE(reload_now());
}

TEST_F(AssetReload, FailedLoadsAreTriedAgainAfterADoublingPause) {
    // The client answers, but its item list does not (yet).
    ASSERT_TRUE(reload_now());
    EXPECT_EQ(item_list_requests(), 2u);

    const std::pair<Clock::duration, bool> steps[] = {
        {1s, false}, {1s, true},  // 2 s after the first failure
        {3s, false}, {1s, true},  // then 4 s
        {7s, false}, {1s, true},  // then 8 s
    };
    for (const auto& [advance, expected] : steps) {
        clock_->advance(advance);
        EXPECT_EQ(reload_now(), expected);
    }
    EXPECT_EQ(item_list_requests(), 8u);

    serve_lists();
    clock_->advance(16s);
    ASSERT_TRUE(reload_now());
    EXPECT_TRUE(asset_lists_loaded());
}

TEST_F(AssetReload, ThePauseStopsGrowingAtSixtyFourSeconds) {
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(reload_now());
        clock_->advance(64s);
    }
    EXPECT_FALSE(asset_lists_loaded());
}

TEST_F(AssetReload, ALoadRunningAlreadyIsNotStartedTwice) {
    serve_lists();
    delay(test::kItemsPath, 300);
    auto first = reload_asset_lists_when_due();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(reload_asset_lists_when_due().has_value());
    first->join();
    EXPECT_TRUE(asset_lists_loaded());
    EXPECT_EQ(item_list_requests(), 1u);
}

}  // namespace
}  // namespace kestrune::lcu::api
