/*
 * Serves the asset tests three lists and four icons, but only once a test calls serve_lists or
 * serve_icons, so a test can also break a list or start without one. Icon bodies are short texts
 * such as ITEM-1001, which show which image came back. The icon paths inside the lists must match
 * the documents registered by serve_icons, apart from the leading "/".
 */
#pragma once
// The simulated client with small game-data lists and an icon for each kind; the asset
// stores start empty, as in a fresh process.

#include <string>

#include "lcu/api/asset.h"
#include "lcu/api/asset_reload.h"
#include "lcu/api/client_fixture.h"

namespace kestrune::test {

inline constexpr const char* kItemsPath = "lol-game-data/assets/v1/items.json";
inline constexpr const char* kChampionsPath = "lol-game-data/assets/v1/champion-summary.json";
inline constexpr const char* kSpellsPath = "lol-game-data/assets/v1/summoner-spells.json";

// Item 3006 has no name and the list still loads, so that field is optional.
inline constexpr const char* kItems =
    R"([{"id":1001,"name":"鞋子","iconPath":"/lol-game-data/assets/ASSETS/Items/Icons2D/1001_Boots.png"},)"
    R"({"id":3006,"iconPath":"/lol-game-data/assets/ASSETS/Items/Icons2D/3006_Greaves.png"}])";
// Champions give their icon as squarePortraitPath, where items and spells use iconPath. Champion
// 157 has no roles.
inline constexpr const char* kChampions =
    R"([{"id":1,"name":"黑暗之女","description":"安妮","alias":"Annie","contentId":"c1",)"
    R"("squarePortraitPath":"/lol-game-data/assets/v1/champion-icons/1.png","roles":["mage"]},)"
    R"({"id":157,"name":"疾风剑豪","description":"亚索","alias":"Yasuo","contentId":"c157",)"
    R"("squarePortraitPath":"/lol-game-data/assets/v1/champion-icons/157.png"}])";
inline constexpr const char* kSpells =
    R"([{"id":4,"name":"闪现","iconPath":"/lol-game-data/assets/DATA/Spells/Icons2D/Summoner_Flash.png"}])";

class GameDataTest : public ClientTest {
protected:
    // The base class clears only the endpoint stores; the asset maps, images and reload state need
    // their own reset.
    void SetUp() override {
        ClientTest::SetUp();
        lcu::api::reset_asset_stores_for_testing();
        lcu::api::reset_asset_reload_for_testing();
    }
    void TearDown() override {
        lcu::api::reset_asset_stores_for_testing();
        lcu::api::reset_asset_reload_for_testing();
        ClientTest::TearDown();
    }

    void serve_lists() {
        client().set_document(kItemsPath, kItems);
        client().set_document(kChampionsPath, kChampions);
        client().set_document(kSpellsPath, kSpells);
    }

    // Item 3006 and champion 157 are listed but have no icon document.
    void serve_icons() {
        client().set_document("lol-game-data/assets/ASSETS/Items/Icons2D/1001_Boots.png", "ITEM-1001", "image/png");
        client().set_document("lol-game-data/assets/v1/champion-icons/1.png", "CHAMPION-1", "image/png");
        client().set_document("lol-game-data/assets/DATA/Spells/Icons2D/Summoner_Flash.png", "SPELL-4", "image/png");
        client().set_document("lol-game-data/assets/v1/profile-icons/29.jpg", "PROFILE-29", "image/jpeg");
    }

    // 5 once the served lists are loaded (2 + 2 + 1); 0 proves that all three maps are empty.
    static std::size_t map_entries() {
        return lcu::api::item_map().size() + lcu::api::champion_map().size() + lcu::api::spell_map().size();
    }
};

}  // namespace kestrune::test
