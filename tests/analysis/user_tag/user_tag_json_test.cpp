// The page's JSON form of a player tag, byte for byte: keys in the page's order, numbers
// as the page has always received them.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "analysis/user_tag/user_tag.h"
#include "core/record/codec.h"

namespace kestrune::analysis::user_tag {
namespace {

// Builds UserTag values by hand, encodes them through record::encode_record and compares the whole
// resulting string. A renamed key, a changed key order, added whitespace or a different number
// format therefore fails a test. One test fills the tag with values that need care in JSON, and
// the other encodes a default-constructed tag to fix how absent data is written.
std::string encode(const UserTag& tag) { return record::encode_record(tag); }

// The values are positional, so their order must follow the field order of OneGamePlayer. Index 0
// gives game 7000000000 on the player's own team and won; index 1 gives 7000000001 on the other
// team and lost. The game ids don't fit in 32 bits, and the quote in the tag line needs escaping.
OneGamePlayer game(std::int32_t index, std::string puuid) {
    return OneGamePlayer{index,
                         7000000000 + index,
                         std::move(puuid),
                         "2024-05-01 10:00:00",
                         index == 0,
                         "名字",
                         "T\"1",
                         157,
                         "champion_157",
                         3,
                         0,
                         12,
                         index == 0,
                         "单双排"};
}

TEST(UserTagJson, AFullTagIsWrittenExactly) {
    UserTag tag;
    RecentData& r = tag.recent_data;
    // These four cover the floating-point forms: 3.0 keeps its ".0", 0.1 is written without extra
    // digits, and 1e-7 comes out as 1e-07 with a two-digit exponent.
    r.kda = 2.5;
    r.kills = 3.0;
    r.deaths = 0.1;
    r.assists = 1e-7;
    r.select_mode = 420;
    r.select_mode_cn = "单双排";
    r.select_wins = 2;
    r.select_losses = -1;
    r.group_rate = 50;
    r.average_gold = 12345;
    r.gold_rate = 20;
    r.average_damage_dealt_to_champions = 30000;
    r.damage_dealt_to_champions_rate = 25;
    RelatedSummoner pal{60, 3, 2, lcu::model::Summoner{"Pal", "EUW", 30, 4, "p-2"}, {game(1, "p-2")}};
    r.friend_and_dispute = FriendAndDispute{40, 10, {pal}, {}};
    // The empty list under "p-2" must still be written as "p-2":[], so a player without games
    // keeps the key.
    r.one_game_players_map = OneGamePlayersMap{{"p-1", {game(0, "p-1"), game(1, "p-1")}}, {"p-2", {}}};
    // The line break in the second name must come out as a backslash and an n, while the Chinese
    // text stays as plain UTF-8.
    tag.tag = {RankTag{true, "三连胜", "d"}, RankTag{false, "x\n", ""}};

    // In a raw string the backslash before the quote is literal, so this is the escaped text the
    // encoder must produce.
    const std::string player1 =
        R"({"index":1,"gameId":7000000001,"puuid":"p-1","gameCreatedAt":"2024-05-01 10:00:00","isMyTeam":false,)"
        R"("gameName":"名字","tagLine":"T\"1","championId":157,"championKey":"champion_157","kills":3,"deaths":0,)"
        R"("assists":12,"win":false,"queueIdCn":"单双排"})";
    const std::string player0 =
        R"({"index":0,"gameId":7000000000,"puuid":"p-1","gameCreatedAt":"2024-05-01 10:00:00","isMyTeam":true,)"
        R"("gameName":"名字","tagLine":"T\"1","championId":157,"championKey":"champion_157","kills":3,"deaths":0,)"
        R"("assists":12,"win":true,"queueIdCn":"单双排"})";
    const std::string pal1 =
        R"({"index":1,"gameId":7000000001,"puuid":"p-2","gameCreatedAt":"2024-05-01 10:00:00","isMyTeam":false,)"
        R"("gameName":"名字","tagLine":"T\"1","championId":157,"championKey":"champion_157","kills":3,"deaths":0,)"
        R"("assists":12,"win":false,"queueIdCn":"单双排"})";
    EXPECT_EQ(
        encode(tag),
        R"({"recentData":{"kda":2.5,"kills":3.0,"deaths":0.1,"assists":1e-07,"selectMode":420,)"
        R"("selectModeCn":"单双排","selectWins":2,"selectLosses":-1,"groupRate":50,"averageGold":12345,)"
        R"("goldRate":20,"averageDamageDealtToChampions":30000,"damageDealtToChampionsRate":25,)"
        R"("friendAndDispute":{"friendsRate":40,"disputeRate":10,"friendsSummoner":[{"winRate":60,"wins":3,)"
        R"("losses":2,"Summoner":{"gameName":"Pal","tagLine":"EUW","summonerLevel":30,"profileIconId":4,)"
        R"("puuid":"p-2"},"OneGamePlayer":[)" +
            pal1 +
            R"(]}],"disputeSummoner":[]},)"
            R"("oneGamePlayersMap":{"p-1":[)" +
            player0 + "," + player1 +
            R"(],"p-2":[]}},)"
            R"("tag":[{"good":true,"tagName":"三连胜","tagDesc":"d"},{"good":false,"tagName":"x\n","tagDesc":""}]})");
}

// Empty lists are written as [] but the untouched map as null, so the two must not be unified.
// Zero doubles read 0.0 and zero integers 0.
TEST(UserTagJson, AnEmptyTagHasEveryKeyAndANullMap) {
    EXPECT_EQ(
        encode(UserTag{}),
        R"({"recentData":{"kda":0.0,"kills":0.0,"deaths":0.0,"assists":0.0,"selectMode":0,"selectModeCn":"",)"
        R"("selectWins":0,"selectLosses":0,"groupRate":0,"averageGold":0,"goldRate":0,)"
        R"("averageDamageDealtToChampions":0,"damageDealtToChampionsRate":0,"friendAndDispute":)"
        R"({"friendsRate":0,"disputeRate":0,"friendsSummoner":[],"disputeSummoner":[]},"oneGamePlayersMap":null},)"
        R"("tag":[]})");
}

}  // namespace
}  // namespace kestrune::analysis::user_tag
