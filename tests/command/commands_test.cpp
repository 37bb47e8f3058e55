// The player, rank and match-history commands against the simulated client, through the
// real command table: results as the page receives them and every error text.

#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "analysis/history_builder.h"
#include "command/command_call.h"
#include "core/record/codec.h"
#include "core/text.h"
#include "lcu/api/client_fixture.h"
#include "lcu/model/rank.h"
#include "lcu/model/summoner.h"

namespace kestrune::command {
namespace {

using nlohmann::ordered_json;
using test::call_command;
using test::Line;

// Names take the form name#tag, as the name look-ups expect. The histories, ranks and details are
// keyed by puuid or game id instead.
constexpr const char* kAlice = "Alice#1";
constexpr const char* kAlicePuuid = "p-alice";
constexpr const char* kBob = "Bob#2";
constexpr const char* kBobPuuid = "p-bob";
constexpr const char* kCarol = "Carol#3";
constexpr const char* kCarolPuuid = "p-carol";
// The text of a failed client request. Commands pass it on unchanged except for the rank command,
// which puts a prefix before it.
constexpr const char* kRequestFailed = "请求失败或认证失效";

lcu::model::Summoner summoner(std::string name, std::string tag, std::string puuid) {
    // The fixed 30 and 29 are the level and the profile icon, which come back in the exact JSON
    // compared in the summoner test.
    return {std::move(name), std::move(tag), 30, 29, std::move(puuid)};
}

std::string window_key(std::string_view puuid) {
    // Histories are served for this one window, 0 to 49, whatever indexes a test asks for. The
    // commands cut smaller ranges out of it, so a request for another window would find no
    // document.
    return fmt::format("lol-match-history/v1/products/lol/{}/matches?begIndex=0&endIndex=49", puuid);
}

// Alice's twelve most recent games: queue, own champion and result by index.
//   0 420 c1 W | 1 420 c2 L | 2 450 c1 W | 3 420 c1 L | 4 420 c3 W | 5 420 c1 L
//   6 430 c1 L | 7 420 c4 L | 8 420 c1 L | 9 420 c5 W | 10 450 c6 L | 11 900 c7 W
// Queue 420: 3 wins in 8 games; queue 450: 1 in 2. Champion 1 in games 0 2 3 5 6 8.
std::vector<lcu::model::Game> alice_games() {
    struct Row {
        std::int32_t queue, champion;
        bool win;
    };
    const Row rows[] = {{420, 1, true},  {420, 2, false}, {450, 1, true},  {420, 1, false},
                        {420, 3, true},  {420, 1, false}, {430, 1, false}, {420, 4, false},
                        {420, 1, false}, {420, 5, true},  {450, 6, false}, {900, 7, true}};
    std::vector<lcu::model::Game> games;
    // Ids count up from 5000, so a game's id is 5000 plus its history index: 5008 is the game at
    // index 8.
    std::int64_t id = 5000;
    for (const auto& r : rows) {
        // Every game gives the player the same figures, 29 gold, 450 dealt, 100 taken and 0
        // healed. They are the numerators of the shares, while the team totals come from the
        // separate game detail.
        games.push_back(test::game(
            id++, r.queue,
            Line{
                .team = 100, .champion = r.champion, .win = r.win, .gold = 29, .dealt = 450, .taken = 100, .heal = 0}));
    }
    return games;
}

// Serves three players whose data differ in completeness: Alice has a history, details and a rank,
// Bob has games but an unknown server and no rank, and Carol has an empty history. Tests can
// therefore reach an error by choosing a player instead of changing the client.
class Commands : public test::ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The third argument of summoner is the puuid that links this record to the history and
        // rank documents below, so both must use the same constant.
        serve_player(summoner("Alice", "1", kAlicePuuid), kAlice);
        serve_player(summoner("Bob", "2", kBobPuuid), kBob);
        client().set_document("lol-summoner/v1/current-summoner",
                              record::encode_record(summoner("Alice", "1", kAlicePuuid)));

        client().set_document(window_key(kAlicePuuid), record::encode_record(test::history(alice_games(), "HN1")));
        // Game 5000's detail: Alice and three team-mates against two others. Gold 29 of a
        // team total of 100 (29 / 100 * 100 is 28.999... in double precision: 28); damage
        // 450 of 1350: 33; damage taken 100 of 300: 33; healing 0 of 0 divides by 1: 0.
        client().set_document("lol-match-history/v1/games/5000",
                              record::encode_record(test::detail({
                                  Line{.team = 100, .gold = 29, .dealt = 450, .taken = 100, .heal = 0},
                                  Line{.team = 100, .gold = 30, .dealt = 300, .taken = 100, .heal = 0},
                                  Line{.team = 100, .gold = 41, .dealt = 600, .taken = 100, .heal = 0},
                                  Line{.team = 200, .gold = 9000, .dealt = 9000, .taken = 9000, .heal = 9000},
                                  Line{.team = 200, .gold = 1, .dealt = 1, .taken = 1, .heal = 1},
                              })));
        // Covers the other eleven games, 5001 to 5011. A history window fetches the detail of each
        // game it returns and fails as a whole if one is missing, so even games without
        // interesting details need a document.
        for (std::int64_t id = 5001; id < 5012; ++id) {
            client().set_document(fmt::format("lol-match-history/v1/games/{}", id),
                                  record::encode_record(test::detail({})));
        }

        // Bob plays on a server the table does not know and has no readable rank.
        client().set_document(
            window_key(kBobPuuid),
            record::encode_record(test::history({test::game(1, 420, Line{}), test::game(2, 420, Line{})}, "XX9")));

        // Carol has not played a game yet.
        serve_player(summoner("Carol", "3", kCarolPuuid), kCarol);
        // The document exists but lists no games, so the request succeeds and the error comes from
        // the index check instead.
        client().set_document(window_key(kCarolPuuid), record::encode_record(test::history({}, "HN1")));

        // Only Alice gets a rank document. Her flex entry is left without a tier to reach the
        // display name for an unranked queue.
        lcu::model::Rank rank;
        rank.queue_map.ranked_solo_5x5.queue_type = "RANKED_SOLO_5x5";
        rank.queue_map.ranked_solo_5x5.tier = "GOLD";
        rank.queue_map.ranked_solo_5x5.wins = 10;
        rank.queue_map.ranked_flex_sr.queue_type = "RANKED_FLEX_SR";
        client().set_document(fmt::format("lol-ranked/v1/ranked-stats/{}", kAlicePuuid), record::encode_record(rank));
    }

    // Registers the same record under both look-ups, because some commands start from a name and
    // others from a puuid. The name has to be percent-encoded since a bare # would begin the URL's
    // fragment.
    void serve_player(const lcu::model::Summoner& s, std::string_view name) {
        const auto body = record::encode_record(s);
        client().set_document("lol-summoner/v1/summoners/?name=" + text::percent_encode(name), body);
        client().set_document("lol-summoner/v2/summoners/puuid/" + s.puuid, body);
    }

    // A failed result is reported with its error text and yields a null value, so the result is
    // never dereferenced without a value.
    static ordered_json json_of(const Result<std::string>& r) {
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
        return r ? ordered_json::parse(*r) : ordered_json();
    }

    // Keeps the order of the answer, so comparing the list checks sorting as well as selection.
    static std::vector<std::int64_t> game_ids(const ordered_json& history) {
        std::vector<std::int64_t> ids;
        for (const auto& g : history["games"]["games"]) ids.push_back(g["gameId"].get<std::int64_t>());
        return ids;
    }
};

TEST_F(Commands, SummonerLookUpsAnswerTheClientsRecord) {
    // Compared as text, so the key order and the compact form are part of the expectation.
    const std::string alice =
        R"({"gameName":"Alice","tagLine":"1","summonerLevel":30,"profileIconId":29,"puuid":"p-alice"})";
    EXPECT_EQ(*call_command("get_my_summoner"), alice);
    EXPECT_EQ(*call_command("get_summoner_by_name", {{"name", kAlice}}), alice);
    EXPECT_EQ(*call_command("get_summoner_by_puuid", {{"puuid", kAlicePuuid}}), alice);

    // The signed-in player is asked afresh each time: a failing client fails the next call.
    fail_with_status("lol-summoner/v1/current-summoner");
    // The same command succeeded a moment ago. A kept answer would hide the failure here, so this
    // shows that the record is requested again.
    EXPECT_EQ(call_command("get_my_summoner").error(), kRequestFailed);
}

TEST_F(Commands, AnUnknownPlayerFailsWithTheLookUpsTextAndNothingFollows) {
    // These commands need no argument but the name. Those below also take a mode, indexes or
    // filters, and must fail at the look-up before using them.
    for (const char* name : {"get_summoner_by_name", "get_rank_by_name", "get_platform_name_by_name"}) {
        EXPECT_EQ(call_command(name, {{"name", "Nobody#0"}}).error(), kRequestFailed) << name;
    }
    EXPECT_EQ(call_command("get_win_rate_by_name_mode", {{"name", "Nobody#0"}, {"mode", 420}}).error(), kRequestFailed);
    EXPECT_EQ(
        call_command("get_match_history_by_name", {{"name", "Nobody#0"}, {"begIndex", 0}, {"endIndex", 9}}).error(),
        kRequestFailed);
    EXPECT_EQ(
        call_command(
            "get_filter_match_history_by_name",
            {{"name", "Nobody#0"}, {"begIndex", 0}, {"endIndex", 49}, {"filterQueueId", 0}, {"filterChampionId", 0}})
            .error(),
        kRequestFailed);
    EXPECT_EQ(call_command("get_summoner_by_puuid", {{"puuid", "p-nobody"}}).error(), kRequestFailed);
    EXPECT_TRUE(requests_to("/lol-ranked/v1/ranked-stats/p-nobody").empty());
    // Goes through every request made so far, so none of the commands above may have gone on to a
    // match history after its failed look-up.
    for (const auto& r : client().requests()) EXPECT_EQ(r.path.find("/lol-match-history/"), std::string::npos);
}

TEST_F(Commands, RankHasItsDisplayNamesOrThePrefixedRequestError) {
    const auto rank = json_of(call_command("get_rank_by_name", {{"name", kAlice}}));
    EXPECT_EQ(rank["queueMap"]["RANKED_SOLO_5x5"]["queueTypeCn"], "单双排");
    // The display names are added by the command: the served record holds only the raw queue type
    // and "GOLD".
    EXPECT_EQ(rank["queueMap"]["RANKED_SOLO_5x5"]["tierCn"], "荣耀黄金");
    EXPECT_EQ(rank["queueMap"]["RANKED_FLEX_SR"]["queueTypeCn"], "灵活组排");
    EXPECT_EQ(rank["queueMap"]["RANKED_FLEX_SR"]["tierCn"], "无");
    EXPECT_EQ(rank["queueMap"]["RANKED_SOLO_5x5"]["wins"], 10);

    // Bob's name look-up succeeds and the rank request after it fails. The prefix tells this error
    // from an unknown player, whose text has none.
    EXPECT_EQ(call_command("get_rank_by_name", {{"name", kBob}}).error(),
              std::string("Failed to get rank by puuid: ") + kRequestFailed);
}

TEST_F(Commands, PlatformNameFromTheRecentHistory) {
    // The answer is JSON, so the plain string arrives with its quotes.
    EXPECT_EQ(*call_command("get_platform_name_by_name", {{"name", kAlice}}), R"("艾欧尼亚")");
    // Bob has games, so the index check passes and the failure comes from "XX9" having no name in
    // the table.
    EXPECT_EQ(call_command("get_platform_name_by_name", {{"name", kBob}}).error(), "未找到对应的服务器名称");
}

TEST_F(Commands, APlayerWithoutGamesGetsTheWindowsErrorInsteadOfZerosOrAServer) {
    // Index 0 is already out of range when the total is 0, so the window is refused before a rate
    // or server name is worked out.
    const std::string no_games = "开始索引 0 超出范围，总游戏数 0";
    EXPECT_EQ(call_command("get_platform_name_by_name", {{"name", kCarol}}).error(), no_games);
    EXPECT_EQ(call_command("get_win_rate_by_name_mode", {{"name", kCarol}, {"mode", 420}}).error(), no_games);
    EXPECT_EQ(call_command("get_win_rate_by_puuid_mode", {{"puuid", kCarolPuuid}, {"mode", 0}}).error(), no_games);
}

TEST_F(Commands, WinRatesCountOnlyTheAskedQueueOverTheRecentWindow) {
    // 3 wins in 8 games is 37.5 percent, which is rounded up to 38. The share figures of a history
    // are cut down instead.
    EXPECT_EQ(*call_command("get_win_rate_by_name_mode", {{"name", kAlice}, {"mode", 420}}),
              R"({"wins":3,"losses":5,"winRate":38})");
    EXPECT_EQ(*call_command("get_win_rate_by_puuid_mode", {{"puuid", kAlicePuuid}, {"mode", 450}}),
              R"({"wins":1,"losses":1,"winRate":50})");
    // Mode 0 is taken as a queue number like any other, and no game has it. It does not mean all
    // queues, unlike a filterQueueId of 0, and with no games counted the rate is 0 rather than a
    // division by zero.
    EXPECT_EQ(*call_command("get_win_rate_by_puuid_mode", {{"puuid", kAlicePuuid}, {"mode", 0}}),
              R"({"wins":0,"losses":0,"winRate":0})");
    // The window is read once and reused for the next call.
    EXPECT_EQ(requests_to("/lol-match-history/v1/products/lol/p-alice/matches").size(), 1u);
    // Wins are read from the history itself, so a win rate costs no detail requests.
    EXPECT_TRUE(requests_to("/lol-match-history/v1/games/5000").empty());
}

TEST_F(Commands, AHistoryWindowCarriesDetailsQueueNamesSharesAndTheRequestedIndexes) {
    // Both indexes are inclusive: 0 to 2 returns three games.
    const auto h =
        json_of(call_command("get_match_history_by_puuid", {{"puuid", kAlicePuuid}, {"begIndex", 0}, {"endIndex", 2}}));
    EXPECT_EQ(h["begIndex"], 0);
    EXPECT_EQ(h["endIndex"], 2);
    EXPECT_EQ(h["platformId"], "HN1");
    EXPECT_EQ(game_ids(h), (std::vector<std::int64_t>{5000, 5001, 5002}));
    const auto& first = h["games"]["games"][0];
    EXPECT_EQ(first["queueName"], "单双排");
    EXPECT_EQ(h["games"]["games"][2]["queueName"], "大乱斗");
    // The detail keeps all five participants, opponents included, although only the player's own
    // team enters the share totals.
    EXPECT_EQ(first["gameDetail"]["participants"].size(), 5u);
    const auto& stats = first["participants"][0]["stats"];
    // Shares are truncated. Here 29 / 100 * 100 falls just below 29 in double precision and
    // becomes 28, so a changed order of the arithmetic or added rounding would show up.
    EXPECT_EQ(stats["goldEarnedRate"], 28);
    EXPECT_EQ(stats["damageDealtToChampionsRate"], 33);
    EXPECT_EQ(stats["damageTakenRate"], 33);
    EXPECT_EQ(stats["healRate"], 0);
    // A game whose detail has no participants keeps its rates as they came.
    EXPECT_EQ(h["games"]["games"][1]["participants"][0]["stats"]["goldEarnedRate"], 0);

    // Twelve games end at index 11, so 10 to 19 is cut to two games without an error. The answer
    // still reports the requested endIndex of 19, not the last index found.
    const auto by_name =
        json_of(call_command("get_match_history_by_name", {{"name", kAlice}, {"begIndex", 10}, {"endIndex", 19}}));
    EXPECT_EQ(game_ids(by_name), (std::vector<std::int64_t>{5010, 5011}));
    EXPECT_EQ(by_name["begIndex"], 10);
    EXPECT_EQ(by_name["endIndex"], 19);
    EXPECT_EQ(by_name["games"]["games"][1]["queueName"], "无限乱斗");
}

TEST_F(Commands, HistoryIndexErrorsAndAFailedDetail) {
    struct Case {
        int beg, end;
        std::string error;
    };
    // The pair 0 and -1 breaks both the sign rule and the order rule, and its text shows that the
    // sign is checked first. Equal indexes are refused as well. Index 12 is the first one beyond
    // twelve games.
    const Case cases[] = {
        {-1, 5, "索引不能为负数"},
        {0, -1, "索引不能为负数"},
        {5, 5, "开始索引必须小于结束索引"},
        {7, 3, "开始索引必须小于结束索引"},
        {12, 20, "开始索引 12 超出范围，总游戏数 12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call_command("get_match_history_by_puuid",
                               {{"puuid", kAlicePuuid}, {"begIndex", c.beg}, {"endIndex", c.end}})
                      .error(),
                  c.error)
            << c.beg << ".." << c.end;
    }
    // Game 5003 lies inside the window 2 to 4. One missing detail fails the whole answer instead
    // of returning the other two games.
    client().remove_document("lol-match-history/v1/games/5003");
    EXPECT_EQ(
        call_command("get_match_history_by_puuid", {{"puuid", kAlicePuuid}, {"begIndex", 2}, {"endIndex", 4}}).error(),
        kRequestFailed);
}

TEST_F(Commands, FilteredHistoryPagesOverTheRecentWindow) {
    // A filter of 0 lets everything through. The last field is the endIndex the answer must
    // report, which tells how far the search got and not what was asked for.
    struct Case {
        int beg, end, queue, champion;
        std::vector<std::int64_t> games;
        int end_index;
    };
    // The cap is the lower of the requested endIndex and 49. With fewer than ten matches the
    // answer reports the cap minus one: 3 to 20 gives 20 - 1 = 19, and 60 to 80 gives 49 - 1 = 48.
    // Once ten games are kept, it reports the index of the tenth.
    const Case cases[] = {
        // Champion 1: six games, fewer than ten: the search stops one before the cap.
        {0, 49, 0, 1, {5000, 5002, 5003, 5005, 5006, 5008}, 48},
        {0, 49, 420, 1, {5000, 5003, 5005, 5008}, 48},
        {3, 20, 420, 0, {5003, 5004, 5005, 5007, 5008, 5009}, 19},
        // No filter: the tenth kept game is at history index 10.
        {1, 49, 0, 0, {5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5010}, 10},
        {0, 49, 1700, 0, {}, 48},
        // A begIndex not below the cap reads no batch.
        {49, 49, 0, 0, {}, 48},
        {60, 80, 0, 0, {}, 48},
        // The lowest endIndex the page can send: no batch, and no index before it.
        {0, std::numeric_limits<std::int32_t>::min(), 0, 0, {}, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<std::int32_t>::min(),
         std::numeric_limits<std::int32_t>::min(),
         0,
         0,
         {},
         std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        // All cases ask for the same player, so the differences come from the indexes and filters
        // alone.
        const auto h = json_of(call_command("get_filter_match_history_by_name", {{"name", kAlice},
                                                                                 {"begIndex", c.beg},
                                                                                 {"endIndex", c.end},
                                                                                 {"filterQueueId", c.queue},
                                                                                 {"filterChampionId", c.champion}}));
        EXPECT_EQ(game_ids(h), c.games) << c.beg << " " << c.queue << " " << c.champion;
        // For the lowest 32-bit endIndex, subtracting one would overflow, so that value has to
        // come back unchanged.
        EXPECT_EQ(h["endIndex"], c.end_index) << c.beg << " " << c.queue << " " << c.champion;
        // The requested begIndex is returned as it came, even when no batch was read.
        EXPECT_EQ(h["begIndex"], c.beg);
        // The filtered answer leaves the server empty although Alice's history names "HN1", so a
        // caller cannot take the platform from it.
        EXPECT_EQ(h["platformId"], "");
    }
    // A begIndex below the cap but beyond the player's games fails with the window's text.
    EXPECT_EQ(call_command(
                  "get_filter_match_history_by_name",
                  {{"name", kAlice}, {"begIndex", 20}, {"endIndex", 49}, {"filterQueueId", 0}, {"filterChampionId", 0}})
                  .error(),
              "开始索引 20 超出范围，总游戏数 12");
}

TEST_F(Commands, FilteredGamesKeepTheirDetailsAndShares) {
    const auto h = json_of(call_command(
        "get_filter_match_history_by_name",
        {{"name", kAlice}, {"begIndex", 0}, {"endIndex", 49}, {"filterQueueId", 420}, {"filterChampionId", 1}}));
    // Game 5000 is the first that matches both queue 420 and champion 1, and also the only one
    // whose detail has participants. A filter that dropped it would leave nothing to check the
    // shares against.
    const auto& first = h["games"]["games"][0];
    EXPECT_EQ(first["gameDetail"]["participants"].size(), 5u);
    // The same truncated 28 as in the unfiltered history, so filtering must not skip the step that
    // works out the shares.
    EXPECT_EQ(first["participants"][0]["stats"]["goldEarnedRate"], 28);
    EXPECT_EQ(first["queueName"], "单双排");
}

}  // namespace
}  // namespace kestrune::command
