// Every endpoint hands the request helper's error text on unchanged.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lcu/api/champion_select.h"
#include "lcu/api/client_fixture.h"
#include "lcu/api/game_detail.h"
#include "lcu/api/lobby.h"
#include "lcu/api/match_history.h"
#include "lcu/api/phase.h"
#include "lcu/api/rank.h"
#include "lcu/api/session.h"
#include "lcu/api/summoner.h"

using namespace kestrune;
using namespace kestrune::lcu;
using kestrune::test::ClientTest;

namespace {

// One row per endpoint call, so that each test can run the same failure against the whole table.
struct Endpoint {
    const char* name;
    std::string path;  // as the client sees it, without leading "/"
    // The calls return different record types; reducing them to Result<void> lets them share one
    // table.
    std::function<Result<void>()> call;
    const char* final_text;  // after two failed attempts
    bool decodes;            // its answer goes through the record codec
};

// Wraps a call so that only success or failure is left, with the error text passed on untouched.
// The callable is captured by value because the returned function outlives this one's parameter.
template <class F>
std::function<Result<void>()> dropping_value(F f) {
    return [f]() -> Result<void> {
        auto r = f();
        if (!r) return fail(r.error());
        return ok();
    };
}

// Paths carry no query string, since the request log is matched on the bare path. The two
// match-history rows therefore share a path and differ only in the range they ask for. Calls that
// already return Result<void> need no wrapper.
std::vector<Endpoint> endpoints() {
    using namespace api;
    return {
        {"current summoner", "lol-summoner/v1/current-summoner", dropping_value(fetch_current_summoner),
         "请求失败或认证失效", true},
        {"summoner by name", "lol-summoner/v1/summoners/", dropping_value([] { return fetch_summoner_by_name("a#1"); }),
         "请求失败或认证失效", true},
        {"summoner by puuid", "lol-summoner/v2/summoners/puuid/p1",
         dropping_value([] { return fetch_summoner_by_puuid("p1"); }), "请求失败或认证失效", true},
        {"rank", "lol-ranked/v1/ranked-stats/p1", dropping_value([] { return fetch_rank_by_puuid("p1"); }),
         "请求失败或认证失效", true},
        {"phase", "lol-gameflow/v1/gameflow-phase", dropping_value(fetch_gameflow_phase), "请求失败或认证失效", true},
        {"match-history window", "lol-match-history/v1/products/lol/p1/matches",
         dropping_value([] { return fetch_match_history("p1", 0, 19); }), "请求失败或认证失效", true},
        {"match-history page", "lol-match-history/v1/products/lol/p1/matches",
         dropping_value([] { return fetch_match_history_page("p1", 0, 99); }), "请求失败或认证失效", true},
        {"game detail", "lol-match-history/v1/games/42", dropping_value([] { return fetch_game_detail(42); }),
         "请求失败或认证失效", true},
        {"gameflow session", "lol-gameflow/v1/session", dropping_value(fetch_gameflow_session), "请求失败或认证失效",
         true},
        {"champion-select session", "lol-champ-select/v1/session", dropping_value(fetch_champ_select_session),
         "请求失败或认证失效", true},
        {"lobby", "lol-lobby/v2/lobby", dropping_value(fetch_lobby), "请求失败或认证失效", true},
        {"action update", "lol-champ-select/v1/session/actions/3",
         [] { return patch_champ_select_action(3, 1, "pick", Choice::LockIn); }, "PATCH请求失败或认证失效", false},
        {"matchmaking search", "lol-lobby/v2/lobby/matchmaking/search", start_matchmaking_search,
         "POST请求失败或认证失效", false},
        {"ready-check accept", "lol-matchmaking/v1/ready-check/accept", accept_ready_check, "POST请求失败或认证失效",
         false},
    };
}

class EndpointErrorsTest : public ClientTest {
protected:
    // Each case starts from empty stores and a client that has seen nothing.
    void fresh() {
        // The stores are shared across the process, so an answer kept from an earlier case could
        // keep a call from reaching the client at all.
        test::clear_endpoint_stores();
        client().reset();
    }
};

}  // namespace

TEST_F(EndpointErrorsTest, NoClientProcessFailsAtOnceWithTheDiscoveryText) {
    // The scan finds no process, so there is nowhere to connect. The updates and posts must fail
    // with the same discovery text as the reads, not with their own PATCH or POST wording.
    point_scan_at({});
    for (const auto& e : endpoints()) {
        fresh();
        const auto r = e.call();
        ASSERT_FALSE(r.has_value()) << e.name;
        EXPECT_EQ(r.error(), "未找到英雄联盟客户端进程") << e.name;
        EXPECT_TRUE(client().requests().empty()) << e.name;
    }
}

TEST_F(EndpointErrorsTest, TwoFailedAttemptsGiveTheHelpersFinalText) {
    // Three statuses over 14 endpoints make 42 cases. 401 and 404 are retried just like 500, so
    // each case expects two requests.
    for (const int status : {401, 404, 500}) {
        for (const auto& e : endpoints()) {
            fresh();
            // No count is passed, so the rule also covers the second attempt.
            fail_with_status(e.path, status);
            const auto r = e.call();
            ASSERT_FALSE(r.has_value()) << e.name << " " << status;
            EXPECT_EQ(r.error(), e.final_text) << e.name << " " << status;
            EXPECT_EQ(requests_to("/" + e.path).size(), 2u) << e.name << " " << status;
        }
    }
}

// Here no HTTP status arrives at all, yet the final text must be the same as for a bad status. The
// number of attempts is not checked.
TEST_F(EndpointErrorsTest, DroppedConnectionsGiveTheHelpersFinalText) {
    for (const auto& e : endpoints()) {
        fresh();
        test::FakeRule drop;
        drop.action = test::FakeRule::Action::Drop;
        drop.path = e.path;
        client().add_rule(drop);
        const auto r = e.call();
        ASSERT_FALSE(r.has_value()) << e.name;
        EXPECT_EQ(r.error(), e.final_text) << e.name;
    }
}

TEST_F(EndpointErrorsTest, UndecodableAnswerFailsAfterOneRequest) {
    for (const auto& e : endpoints()) {
        // The action update, matchmaking search and ready-check accept do not decode their answer,
        // so a malformed one would not make them fail.
        if (!e.decodes) continue;
        fresh();
        // Every endpoint's record is an object (the phase a string): an array of one
        // number fits none of them.
        client().set_document(e.path, "[1]");
        // Documents can be registered with their query, so the bad answer is set for the forms the
        // endpoints send as well. The match-history call for 0 to 19 asks for 0 to 49, the page
        // call asks for 0 to 99, and "a#1" travels as a%231. The variants an endpoint does not use
        // have no effect on it.
        client().set_document(e.path + "?begIndex=0&endIndex=49", "[1]");
        client().set_document(e.path + "?begIndex=0&endIndex=99", "[1]");
        client().set_document(e.path + "?name=a%231", "[1]");
        const auto r = e.call();
        ASSERT_FALSE(r.has_value()) << e.name;
        // Only the prefix is fixed; what follows depends on the record being decoded.
        EXPECT_TRUE(r.error().starts_with("反序列化失败: ")) << e.name << ": " << r.error();
        // A decoding failure is not retried, unlike a bad status, which costs two requests.
        EXPECT_EQ(requests_to("/" + e.path).size(), 1u) << e.name;
    }
}
