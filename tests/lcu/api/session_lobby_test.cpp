/*
 * Checks three client calls that keep no result: reading the session, reading the lobby and
 * starting a search. Each is made twice, and two entries in the request log show that the second
 * call reached the client too. One more test covers a lobby document that can't be decoded.
 */
#include "lcu/api/lobby.h"
#include "lcu/api/session.h"

#include <gtest/gtest.h>

#include "lcu/api/client_fixture.h"

using namespace kestrune;
using namespace kestrune::lcu;
using kestrune::test::ClientTest;

TEST_F(ClientTest, GameflowSessionIsDecodedAndNeverCached) {
    client().set_document("lol-gameflow/v1/session",
                          test::project_fixture("lcu/gameflow-session/in-progress-aram.json"));
    const auto session = api::fetch_gameflow_session();
    ASSERT_TRUE(session.has_value()) << session.error();
    EXPECT_EQ(session->phase, "InProgress");
    // A value two levels down, which shows that nested objects are decoded as well.
    EXPECT_EQ(session->game_data.queue.id, 450);
    ASSERT_TRUE(api::fetch_gameflow_session().has_value());
    EXPECT_EQ(requests_to("/lol-gameflow/v1/session").size(), 2u);
}

TEST_F(ClientTest, LobbyIsDecodedAndNeverCached) {
    client().set_document("lol-lobby/v2/lobby", test::project_fixture("lcu/lobby/ranked-duo.json"));
    const auto lobby = api::fetch_lobby();
    ASSERT_TRUE(lobby.has_value()) << lobby.error();
    ASSERT_EQ(lobby->members.size(), 2u);
    EXPECT_TRUE(lobby->members[0].is_leader);
    EXPECT_FALSE(lobby->game_config.is_custom);
    ASSERT_TRUE(api::fetch_lobby().has_value());
    EXPECT_EQ(requests_to("/lol-lobby/v2/lobby").size(), 2u);
}

// gameConfig is required, so its absence gives an error naming the key, not a lobby with default
// values. Only the start of the message is compared.
TEST_F(ClientTest, LobbyLackingAKeyFailsToDecode) {
    client().set_document("lol-lobby/v2/lobby", R"({"canStartActivity":true})");
    const auto lobby = api::fetch_lobby();
    ASSERT_FALSE(lobby.has_value());
    EXPECT_TRUE(lobby.error().starts_with("反序列化失败: missing field `gameConfig`")) << lobby.error();
}

// The search takes no arguments but still sends a JSON body, "{}" with its content type, and a
// repeated start is sent again, not merged with the first.
TEST_F(ClientTest, MatchmakingSearchPostsAnEmptyObjectEveryTime) {
    ASSERT_TRUE(api::start_matchmaking_search().has_value());
    ASSERT_TRUE(api::start_matchmaking_search().has_value());
    const auto sent = requests_to("/lol-lobby/v2/lobby/matchmaking/search");
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, "{}");
        EXPECT_EQ(r.content_type, "application/json");
    }
}
