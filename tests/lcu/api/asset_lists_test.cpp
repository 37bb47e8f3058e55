// Loading the game-data lists: all three or none, in order, with the count lines.

#include <gtest/gtest.h>

#include "lcu/api/game_data_fixture.h"
#include "support/log_capture.h"

namespace kestrune::lcu::api {
namespace {

using test::LogCapture;

// Serves nothing by itself, so each test decides which lists the client has.
class AssetLists : public test::GameDataTest {};

TEST_F(AssetLists, AllThreeLoadInOrderAndFillTheirMaps) {
    serve_lists();
    LogCapture log;
    ASSERT_TRUE(init_asset_caches().has_value());
    EXPECT_TRUE(asset_lists_loaded());
    EXPECT_EQ(item_map().find(1001)->icon_path, "/lol-game-data/assets/ASSETS/Items/Icons2D/1001_Boots.png");
    EXPECT_EQ(champion_map().find(157)->alias, "Yasuo");
    EXPECT_EQ(spell_map().find(4)->icon_path, "/lol-game-data/assets/DATA/Spells/Icons2D/Summoner_Flash.png");

    std::vector<std::string> order;
    // The log keeps the leading "/" that the path constants lack. Comparing the whole vector also
    // proves that each list was asked for just once.
    for (const auto& r : client().requests()) order.push_back(r.path);
    EXPECT_EQ(order,
              (std::vector<std::string>{"/" + std::string(test::kItemsPath), "/" + std::string(test::kChampionsPath),
                                        "/" + std::string(test::kSpellsPath)}));
    for (const char* line : {"Initializing asset API caches", "item count: 2", "champion count: 2", "spell count: 1",
                             "Asset API caches initialized successfully"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

TEST_F(AssetLists, AFailedListStopsTheLoadAndLeavesEveryMapEmpty) {
    struct Case {
        const char* broken;
        std::string body;
        // Requests up to and including the failing list. Broken items cost two attempts; broken
        // champions cost one for items and one for champions; broken spells cost one for each of
        // the three lists.
        std::size_t requests;
        std::string error;
    };
    const Case cases[] = {
        {test::kItemsPath, "", 2, "请求失败或认证失效"},                                       // a 404 is asked twice
        {test::kChampionsPath, R"([{"id":1,"name":"x"}])", 2, "missing field `description`"},  // not retried
        {test::kSpellsPath, R"({"id":4})", 3, "反序列化失败: "},
    };
    for (const auto& c : cases) {
        // Without this the request counts would add up across the cases.
        client().reset();
        serve_lists();
        // An empty body stands for a missing document, not for an empty answer.
        if (c.body.empty()) {
            client().remove_document(c.broken);
        } else {
            client().set_document(c.broken, c.body);
        }
        LogCapture log;
        auto r = init_asset_caches();
        ASSERT_FALSE(r.has_value()) << c.broken;
        // The table holds only part of the error text, so this searches instead of comparing.
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
        // In the spells case the items and champions had already arrived intact, yet nothing of
        // them may show: the maps are filled, and the counts logged, only after all three lists
        // decode.
        EXPECT_EQ(map_entries(), 0u) << c.broken;
        EXPECT_FALSE(asset_lists_loaded());
        EXPECT_EQ(client().requests().size(), c.requests) << c.broken;
        EXPECT_FALSE(log.contains("item count"));
        EXPECT_FALSE(log.contains("initialized successfully"));
    }
}

TEST_F(AssetLists, ALaterDuplicateWinsAndTheCountIsOfTheListAsReceived) {
    serve_lists();
    // Both entries share id 7, so the map ends with one entry holding /b.png, while the logged
    // count is the two entries received.
    client().set_document(test::kItemsPath, R"([{"id":7,"iconPath":"/a.png"},{"id":7,"iconPath":"/b.png"}])");
    // An empty array is a valid list: it counts as 0 and does not fail the load.
    client().set_document(test::kSpellsPath, "[]");
    LogCapture log;
    ASSERT_TRUE(init_asset_caches().has_value());
    EXPECT_EQ(item_map().size(), 1u);
    EXPECT_EQ(item_map().find(7)->icon_path, "/b.png");
    EXPECT_TRUE(log.contains("item count: 2"));
    EXPECT_TRUE(log.contains("spell count: 0"));
    EXPECT_TRUE(log.contains("Asset API caches initialized successfully"));
}

TEST_F(AssetLists, NoClientRunningFailsAtTheFirstList) {
    // With no process to find, the load fails before any request is sent, and the log names the
    // item list because it comes first.
    point_scan_at({});
    LogCapture log;
    auto r = init_asset_caches();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "未找到英雄联盟客户端进程");
    EXPECT_EQ(map_entries(), 0u);
    EXPECT_TRUE(log.contains("Failed to load the item list: 未找到英雄联盟客户端进程"));
    EXPECT_TRUE(client().requests().empty());
}

}  // namespace
}  // namespace kestrune::lcu::api
