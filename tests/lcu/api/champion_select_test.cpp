/*
 * Checks the champion-select session read, the action update and the ready-check accept against
 * the simulated client. The session tests replace the served document behind a session that may
 * still be stored, then use the cell number to tell which version a call returned. Request counts
 * confirm whether the client was asked. Freshness is driven by the manual clock, while the
 * concurrent test relies on a real delay in the client.
 */
#include "lcu/api/champion_select.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lcu/api/client_fixture.h"

using namespace kestrune;
using namespace kestrune::lcu;
using namespace std::chrono_literals;
using kestrune::test::ClientTest;

namespace {

// Written without the leading "/", as documents and rules expect; the request log includes it, so
// session_requests spells the path out with one.
constexpr std::string_view kSessionPath = "lol-champ-select/v1/session";

// A session whose "localPlayerCellId" tells the versions apart.
std::string session_json(int cell) {
    // The "actions" value is a list of lists, here one group with one action. session_json(2) puts
    // 2 in both cell fields.
    return R"({"myTeam":[{"championId":0,"puuid":"p1"}],"actions":[[{"actorCellId":)" + std::to_string(cell) +
           R"(,"id":1,"championId":0,"completed":false,"isAllyAction":true,"isInProgress":true,"type":"ban"}]],)"
           R"("timer":{},"localPlayerCellId":)" +
           std::to_string(cell) + "}";
}

class ChampSelectTest : public ClientTest {
protected:
    std::size_t session_requests() { return requests_to("/lol-champ-select/v1/session").size(); }
    // Makes a real fetch, so it can add to the request count. A failure becomes -1, which none of
    // the served versions (1 to 3) uses.
    int cell_now() {
        const auto s = api::fetch_champ_select_session();
        return s ? s->local_player_cell_id : -1;
    }
};

}  // namespace

TEST_F(ChampSelectTest, WholeSessionIsDecoded) {
    client().set_document(kSessionPath, test::project_fixture("lcu/champ-select/ban-pick.json"));
    const auto session = api::fetch_champ_select_session();
    ASSERT_TRUE(session.has_value()) << session.error();
    EXPECT_EQ(session->local_player_cell_id, 1);
    EXPECT_EQ(session->my_team.size(), 5u);
    EXPECT_EQ(session->actions.size(), 3u);
}

TEST_F(ChampSelectTest, SessionIsReusedForOneSecondInclusive) {
    client().set_document(kSessionPath, session_json(1));
    EXPECT_EQ(cell_now(), 1);  // the first call always asks
    client().set_document(kSessionPath, session_json(2));

    clock_->advance(400ms);
    EXPECT_EQ(cell_now(), 1);
    // 400 ms + 600 ms puts the session at exactly 1000 ms, which still counts as fresh.
    clock_->advance(600ms);  // exactly 1 second
    EXPECT_EQ(cell_now(), 1);
    EXPECT_EQ(session_requests(), 1u);

    // Now 1200 ms after the fetch. The reads in between did not renew the session: counted from
    // the last read it would be only 200 ms old and would still be reused.
    clock_->advance(200ms);
    EXPECT_EQ(cell_now(), 2);
    EXPECT_EQ(session_requests(), 2u);
}

TEST_F(ChampSelectTest, FailureKeepsNothingAndEveryLaterCallAsksUntilOneSucceeds) {
    client().set_document(kSessionPath, session_json(1));
    EXPECT_EQ(cell_now(), 1);
    clock_->advance(1500ms);

    // Four failures cover two calls of two attempts each. With the first successful request that
    // makes the 5 counted below.
    fail_with_status(std::string(kSessionPath), 404, 4);
    const auto failed = api::fetch_champ_select_session();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "请求失败或认证失效");
    // The older session is not handed out in place of the failure.
    EXPECT_EQ(cell_now(), -1);
    EXPECT_EQ(session_requests(), 5u);

    client().set_document(kSessionPath, session_json(3));
    // The rule is used up, so request 6 succeeds. The clock has not moved since, so the next call
    // takes the stored session and sends nothing.
    EXPECT_EQ(cell_now(), 3);
    EXPECT_EQ(cell_now(), 3);
    EXPECT_EQ(session_requests(), 6u);
}

TEST_F(ChampSelectTest, ConcurrentCallsWithAStaleSessionBothAsk) {
    client().set_document(kSessionPath, session_json(1));
    // Holds only the first request, for 1.5 s of real time; the second caller is answered without
    // that delay.
    delay(std::string(kSessionPath), 1500, 1);
    std::thread slow([] { (void)api::fetch_champ_select_session(); });
    // The first request is being held by the client; a second caller finds nothing fresh.
    while (session_requests() == 0) std::this_thread::sleep_for(5ms);
    // The store was empty at the start and the first fetch has not finished, so this call has to
    // send its own request. The check is non-fatal on purpose of the thread: returning before the
    // join would destroy a running std::thread, which terminates the process.
    EXPECT_EQ(cell_now(), 1);
    slow.join();
    EXPECT_EQ(session_requests(), 2u);
}

// Bodies are compared as text, so the key order championId, type, completed matters. LockIn gives
// completed true and Hover gives false; negative ids pass through unchanged.
TEST_F(ChampSelectTest, ActionUpdateIsOnePatchWithTheBodyInKeyOrder) {
    struct Case {
        std::int32_t action, champion;
        std::string type;
        api::Choice choice;
        std::string path, body;
    };
    const std::vector<Case> cases = {
        {5, 157, "ban", api::Choice::LockIn, "/lol-champ-select/v1/session/actions/5",
         R"({"championId":157,"type":"ban","completed":true})"},
        {12, 157, "pick", api::Choice::Hover, "/lol-champ-select/v1/session/actions/12",
         R"({"championId":157,"type":"pick","completed":false})"},
        {-3, -1, "pick", api::Choice::LockIn, "/lol-champ-select/v1/session/actions/-3",
         R"({"championId":-1,"type":"pick","completed":true})"},
    };
    for (const auto& c : cases) {
        client().clear_requests();
        const auto done = api::patch_champ_select_action(c.action, c.champion, c.type, c.choice);
        ASSERT_TRUE(done.has_value()) << done.error();
        const auto sent = client().requests();
        // Fatal, because the lines below index the first request.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "PATCH");
        EXPECT_EQ(sent[0].path, c.path);
        EXPECT_EQ(sent[0].body, c.body);
        EXPECT_EQ(sent[0].content_type, "application/json");
        EXPECT_TRUE(sent[0].authorized);
    }
}

// Both attempts fail, and the error is the PATCH wording rather than the one reads give.
TEST_F(ChampSelectTest, ActionUpdateFailureIsThePatchText) {
    fail_with_status("lol-champ-select/v1/session/actions/5", 500);
    const auto done = api::patch_champ_select_action(5, 157, "pick", api::Choice::LockIn);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error(), "PATCH请求失败或认证失效");
    EXPECT_EQ(requests_to("/lol-champ-select/v1/session/actions/5").size(), 2u);
}

// Nothing is remembered between accepts: two calls send two requests. The body is the JSON literal
// null, not an empty body.
TEST_F(ChampSelectTest, ReadyCheckAcceptPostsNullEveryTime) {
    ASSERT_TRUE(api::accept_ready_check().has_value());
    ASSERT_TRUE(api::accept_ready_check().has_value());
    const auto sent = requests_to("/lol-matchmaking/v1/ready-check/accept");
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, "null");
        EXPECT_EQ(r.content_type, "application/json");
    }
}

TEST_F(ChampSelectTest, ReadyCheckAcceptTakesAnyTwoHundredAnswer) {
    // The client answers with 204 and no body, or 200 with a body; both are accepted.
    client().set_document("lol-matchmaking/v1/ready-check/accept", "");
    EXPECT_TRUE(api::accept_ready_check().has_value());
    client().set_document("lol-matchmaking/v1/ready-check/accept", R"({"state":"Accepted"})");
    EXPECT_TRUE(api::accept_ready_check().has_value());
    // The document from the previous step is still set, but the rule takes precedence over it.
    fail_with_status("lol-matchmaking/v1/ready-check/accept", 404);
    const auto failed = api::accept_ready_check();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "POST请求失败或认证失效");
}
