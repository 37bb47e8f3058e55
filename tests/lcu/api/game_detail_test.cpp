/*
 * Checks how single game details are fetched and stored, and how a match history is filled with
 * them. The helpers serve a minimal detail per game id and build histories that hold nothing but
 * ids, so a detail found in a history can only come from the fill. Request counts tell a stored
 * detail from a fetched one. The last test works on the cache directly and needs no client.
 */
#include "lcu/api/game_detail.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "lcu/api/client_fixture.h"
#include "lcu/api/match_history.h"

using namespace kestrune;
using namespace kestrune::lcu;
using kestrune::test::ClientTest;

namespace {

std::string games_path(std::int64_t id) { return "lol-match-history/v1/games/" + std::to_string(id); }

// A detail whose "endOfGameResult" names the game, so tests can tell details apart.
std::string detail_json(std::int64_t id) {
    // Both arrays are present though empty, because a detail without participantIdentities does
    // not decode. For id 7 the result text is GameComplete-7.
    return nlohmann::json{{"endOfGameResult", "GameComplete-" + std::to_string(id)},
                          {"participantIdentities", nlohmann::json::array()},
                          {"participants", nlohmann::json::array()},
                          {"gameId", id}}
        .dump();
}

// Only the id is set; game_detail keeps its default value, which later tests compare against to
// show that a game was not filled.
model::MatchHistory history_of(std::initializer_list<std::int64_t> ids) {
    model::MatchHistory h;
    for (const auto id : ids) {
        model::Game g;
        g.game_id = id;
        h.games.games.push_back(g);
    }
    return h;
}

class GameDetailTest : public ClientTest {
protected:
    std::size_t detail_requests(std::int64_t id) { return requests_to("/" + games_path(id)).size(); }
};

}  // namespace

TEST_F(GameDetailTest, CapturedGameIsDecodedAndAskedForOnce) {
    // Larger than 4294967295, so the id would not fit in 32 bits.
    const std::int64_t id = 8721485206;
    client().set_document(games_path(id), test::captured_fixture("lcu/game/queue-420.json"));
    const auto first = api::fetch_game_detail(id);
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(first->participant_identities.size(), 10u);
    EXPECT_EQ(first->participants.size(), 10u);
    const auto second = api::fetch_game_detail(id);
    ASSERT_TRUE(second.has_value());
    // The whole record is compared, so the stored copy must have lost nothing.
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(detail_requests(id), 1u);
}

TEST_F(GameDetailTest, FailureIsNotCachedAndTheNextCallAsksAgain) {
    client().set_document(games_path(7), detail_json(7));
    // Two failures use up both attempts of one call. The next call then reaches the document, for
    // 2 + 1 = 3 requests in all.
    fail_with_status(games_path(7), 500, 2);
    const auto failed = api::fetch_game_detail(7);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "请求失败或认证失效");
    EXPECT_FALSE(api::game_detail_cache().get(7).has_value());

    const auto found = api::fetch_game_detail(7);
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_EQ(found->end_of_game_result, "GameComplete-7");
    EXPECT_EQ(detail_requests(7), 3u);
}

TEST_F(GameDetailTest, UndecodableDetailFailsAfterOneRequest) {
    // Valid JSON with a required field left out, so the failure comes from decoding and is not
    // retried.
    client().set_document(games_path(9), R"({"endOfGameResult":"x","participants":[]})");
    const auto failed = api::fetch_game_detail(9);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().starts_with("反序列化失败: missing field `participantIdentities`")) << failed.error();
    EXPECT_EQ(detail_requests(9), 1u);
}

TEST_F(GameDetailTest, FillStopsAtTheFirstFailureInListOrder) {
    for (const std::int64_t id : {11, 12, 13, 14, 15}) client().set_document(games_path(id), detail_json(id));
    // Game 13 fails on every attempt, although its document is set.
    fail_with_status(games_path(13), 500);
    auto history = history_of({11, 12, 13, 14, 15});

    const auto filled = api::fill_game_details(history);
    ASSERT_FALSE(filled.has_value());
    EXPECT_EQ(filled.error(), "请求失败或认证失效");
    const auto& games = history.games.games;
    // Details filled before the failure stay in the history; nothing is rolled back.
    EXPECT_EQ(games[0].game_detail.end_of_game_result, "GameComplete-11");
    EXPECT_EQ(games[1].game_detail.end_of_game_result, "GameComplete-12");
    // Index 2 is the game that failed; 3 and 4 were never reached. All three keep the default
    // detail.
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(games[i].game_detail, model::GameDetail{}) << i;
    EXPECT_EQ(detail_requests(14), 0u);
    EXPECT_EQ(detail_requests(15), 0u);

    // One at a time, in list order.
    std::vector<std::string> order;
    for (const auto& r : client().requests()) order.push_back(r.path);
    // Game 13 appears twice because of its second attempt, and nothing follows it.
    EXPECT_EQ(order, (std::vector<std::string>{"/" + games_path(11), "/" + games_path(12), "/" + games_path(13),
                                               "/" + games_path(13)}));
}

TEST_F(GameDetailTest, FillUsesStoredDetailsAndEmptyHistoryAsksNothing) {
    auto empty = history_of({});
    // An empty history counts as success.
    EXPECT_TRUE(api::fill_game_details(empty).has_value());
    EXPECT_TRUE(client().requests().empty());

    client().set_document(games_path(21), detail_json(21));
    client().set_document(games_path(22), detail_json(22));
    // Stores 21 ahead of the fill, so in the list 21, 22, 21 only game 22 still needs a request.
    ASSERT_TRUE(api::fetch_game_detail(21).has_value());
    auto history = history_of({21, 22, 21});
    ASSERT_TRUE(api::fill_game_details(history).has_value());
    EXPECT_EQ(history.games.games[2].game_detail.end_of_game_result, "GameComplete-21");
    EXPECT_EQ(detail_requests(21), 1u);
    EXPECT_EQ(detail_requests(22), 1u);
}

TEST_F(GameDetailTest, DetailsFilledIntoAReadNeverReachTheStoredWindow) {
    const std::string puuid = "a1b2c3";
    nlohmann::json games = nlohmann::json::array();
    for (const int id : {31, 32})
        games.push_back({{"gameId", id},
                         {"gameCreationDate", "d"},
                         {"gameDuration", 1},
                         {"gameMode", "CLASSIC"},
                         {"gameType", "MATCHED_GAME"},
                         {"mapId", 11},
                         {"queueId", 420},
                         {"platformId", "HN10"},
                         {"participantIdentities", nlohmann::json::array()},
                         {"participants", nlohmann::json::array()}});
    // The read below asks for games 0 to 1, but the request that goes out covers 0 to 49, so the
    // document is set for that range.
    client().set_document("lol-match-history/v1/products/lol/" + puuid + "/matches?begIndex=0&endIndex=49",
                          nlohmann::json{{"platformId", "HN10"}, {"games", {{"games", games}}}}.dump());
    client().set_document(games_path(31), detail_json(31));
    client().set_document(games_path(32), detail_json(32));

    auto part = api::fetch_match_history(puuid, 0, 1);
    ASSERT_TRUE(part.has_value()) << part.error();
    // The fill writes into the caller's history, which is why part is not const.
    ASSERT_TRUE(api::fill_game_details(*part).has_value());
    EXPECT_EQ(part->games.games[1].game_detail.end_of_game_result, "GameComplete-32");

    // Reading the same range again must give default details. If the fill had written into the
    // stored games, GameComplete-31 and GameComplete-32 would show up here.
    const auto again = api::fetch_match_history(puuid, 0, 1);
    ASSERT_TRUE(again.has_value());
    for (const auto& g : again->games.games) EXPECT_EQ(g.game_detail, model::GameDetail{});
}

// Runs without the client fixture, so it installs its own clock and must clear the shared cache
// both before and after.
TEST(GameDetailCache, HoldsAtMost500GamesWithoutExpiry) {
    test::ScopedManualClock clock;
    auto& cache = api::game_detail_cache();
    cache.clear();
    // Ids 0 to 500 are 501 entries, one more than the limit, so exactly one must be gone.
    for (std::int64_t id = 0; id < 501; ++id) cache.insert(id, {});
    int held = 0;
    for (std::int64_t id = 0; id < 501; ++id) held += cache.get(id).has_value();
    EXPECT_EQ(held, 500);
    clock->advance(std::chrono::hours(24 * 365));
    // After a year on the clock (8760 hours) the newest entry is still held, so neither age nor
    // the limit removed it.
    EXPECT_TRUE(cache.get(500).has_value());
    cache.clear();
}
