// Start matchmaking, tick by tick over the phases the simulated client reports: one search
// per entry into "Lobby", only as the leader of a lobby that is no custom game.

#include "automation/start_match.h"

#include <nlohmann/json.hpp>

#include "automation/automation_fixture.h"

namespace kestrune::automation {
namespace {

using test::LogRow;
using test::LogTable;

// The puuid served for the signed-in user must equal one in the lobby's member list, since the
// leader scan finds the user by it. kOther stands for someone else in the same lobby.
constexpr const char* kMe = "00000001-aaaa-5bbb-8ccc-000000000001";
constexpr const char* kOther = "00000002-aaaa-5bbb-8ccc-000000000002";
// Recorded requests are looked up with a leading slash, while documents and forced failures are
// keyed without one.
constexpr const char* kSearchPath = "/lol-lobby/v2/lobby/matchmaking/search";

// Each test calls the tick function itself instead of running the task, so no thread or clock is
// involved and a pause is only a return value. What links one tick to the next is the fixture's
// state member, which decides whether "Lobby" counts as newly entered.
class StartMatch : public test::AutomationTest {
protected:
    void SetUp() override {
        AutomationTest::SetUp();
        client().set_document(
            "lol-summoner/v1/current-summoner",
            fmt::format(R"({{"gameName":"A","tagLine":"1","summonerLevel":1,"profileIconId":1,"puuid":"{}"}})", kMe));
        // The default is a lobby that allows a search: not custom, with the user as leader. Tests
        // that need another one replace it before their first tick.
        serve_lobby(false, {{kMe, true}, {kOther, false}});
    }

    // Builds the lobby from the project fixture and clones its first member for every entry, so
    // only the puuid and leader flag differ between members. Duplicate puuids and an empty list
    // are both accepted.
    void serve_lobby(bool custom, const std::vector<std::pair<const char*, bool>>& members) {
        auto lobby = nlohmann::json::parse(test::project_fixture("lcu/lobby/ranked-duo.json"));
        lobby["gameConfig"]["isCustom"] = custom;
        // Copied by value, because the next statement overwrites the array it comes from.
        const auto model = lobby["members"][0];
        // An explicit array keeps an empty member list as [] in the JSON rather than null.
        lobby["members"] = nlohmann::json::array();
        for (const auto& [puuid, leader] : members) {
            auto m = model;
            m["puuid"] = puuid;
            m["isLeader"] = leader;
            lobby["members"].push_back(m);
        }
        client().set_document("lol-lobby/v2/lobby", lobby.dump());
    }

    // One tick on which the client reports `phase`.
    AfterTick tick(std::string_view phase) {
        client().set_phase(phase);
        // Without clearing the cache, the tick could read the phase stored by the tick before
        // instead of the one just set.
        lcu::api::phase_cache().clear();
        return start_match_tick(state, {});
    }
    std::size_t searches() const { return count("POST", kSearchPath); }

    // Assigning {} to it makes the next "Lobby" tick a first entry again.
    StartMatchState state;
};

TEST_F(StartMatch, SearchesOncePerEntryIntoLobby) {
    EXPECT_EQ(tick("Lobby"), AfterTick::Pause);
    EXPECT_EQ(tick("Lobby"), AfterTick::NextTick);
    EXPECT_EQ(tick("Lobby"), AfterTick::NextTick);
    EXPECT_EQ(searches(), 1u);
    const auto sent = requests_to(kSearchPath);
    EXPECT_EQ(sent[0].body, "{}");
    // A ready check that ends in the lobby keeps auto-match on.
    (void)tick("Matchmaking");
    (void)tick("ReadyCheck");
    // The phase before this one was "ReadyCheck", so the return is a new entry. Coming straight
    // from "Matchmaking" would count as a cancelled search.
    EXPECT_EQ(tick("Lobby"), AfterTick::Pause);
    EXPECT_EQ(searches(), 2u);
}

TEST_F(StartMatch, ACancelledSearchWaitsUntilTheLobbyIsLeftOnce) {
    test::LogCapture log;
    // The table below is compared row for row, so the debug lines must be kept out of the capture.
    log::set_filter("info");
    (void)tick("Lobby");
    (void)tick("Matchmaking");
    EXPECT_EQ(tick("Lobby"), AfterTick::NextTick);  // cancelled
    (void)tick("Lobby");
    EXPECT_EQ(searches(), 1u);
    (void)tick("None");
    // The "None" tick switched auto-match on again, so this entry searches although the previous
    // one did not.
    EXPECT_EQ(tick("Lobby"), AfterTick::Pause);
    EXPECT_EQ(searches(), 2u);
    // The second tick in the cancelled lobby adds no row at this level, and the "None" tick logs
    // the re-enabling without a "Not in lobby" warning.
    const LogTable expected{
        {"INFO", "State changed: '' -> 'Lobby'"},
        {"INFO", "I am the leader, starting match search"},
        {"INFO", "Starting match search"},
        {"INFO", "State changed: 'Lobby' -> 'Matchmaking'"},
        {"WARN",
         R"(Not in lobby, skipping. cur_state: "Matchmaking" (len=11), LOBBY constant: "Lobby" (len=5), equal: false)"},
        {"INFO", "State changed: 'Matchmaking' -> 'Lobby'"},
        {"INFO", "Match cancelled, disabling auto-match"},
        {"INFO", "State changed: 'Lobby' -> 'None'"},
        {"INFO", "Re-enabling auto-match"},
        {"INFO", "State changed: 'None' -> 'Lobby'"},
        {"INFO", "I am the leader, starting match search"},
        {"INFO", "Starting match search"},
    };
    EXPECT_EQ(test::automation_rows(log), expected);
}

TEST_F(StartMatch, DebugLinesWithLengthsAndTheLeaderScan) {
    // The user is listed twice, first without the leader flag. A scan that stopped at the first
    // match would not search, so the search proves that it goes on to the second.
    serve_lobby(false, {{kMe, false}, {kMe, true}});
    test::LogCapture log;
    (void)tick("Lobby\n");
    (void)tick("Lobby");
    // The second tick reports "Lobby" without the line break and still logs "State not changed",
    // which shows that the trimmed phase is what the state keeps.
    const LogTable expected{
        {"WARN", R"(Phase string had whitespace! Original: "Lobby\n", Trimmed: "Lobby")"},
        {"DEBUG", R"(Current phase: "Lobby" (len=5))"},
        {"DEBUG", "State changed: '' (len=0) -> 'Lobby' (len=5)"},
        {"DEBUG", fmt::format("My PUUID: {}", kMe)},
        {"DEBUG", "Found myself in members, is_leader: false"},
        {"DEBUG", "Found myself in members, is_leader: true"},
        {"INFO", "I am the leader, starting match search"},
        {"INFO", "Starting match search"},
        {"DEBUG", R"(Current phase: "Lobby" (len=5))"},
        {"DEBUG", "State not changed: 'Lobby'"},
    };
    EXPECT_EQ(test::automation_rows(log), expected);
    EXPECT_EQ(searches(), 1u);
}

TEST_F(StartMatch, NoSearchWhereTheUserMayNotStartOne) {
    struct Case {
        const char* name;
        const char* phase;
        bool custom;
        std::vector<std::pair<const char*, bool>> members;
        // Searched for anywhere among the captured rows, not only at the end.
        LogRow last;
    };
    const std::vector<Case> cases{
        {"a custom game",
         "Lobby",
         true,
         {{kMe, true}},
         {"INFO", "Is custom game, skipping, last_search_state: Lobby, cur_state: Lobby"}},
        {"a member, not the leader",
         "Lobby",
         false,
         {{kOther, true}, {kMe, false}},
         {"DEBUG", "Not the leader, skipping match search"}},
        {"not a member", "Lobby", false, {{kOther, true}}, {"DEBUG", "Not the leader, skipping match search"}},
        {"no members", "Lobby", false, {}, {"DEBUG", "Not the leader, skipping match search"}},
        {"lobby in lower case",
         "lobby",
         false,
         {{kMe, true}},
         {"WARN",
          R"(Not in lobby, skipping. cur_state: "lobby" (len=5), LOBBY constant: "Lobby" (len=5), equal: false)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so a state left by the previous case would hide the entry
        // into the lobby.
        state = {};
        serve_lobby(c.custom, c.members);
        test::LogCapture log;
        EXPECT_EQ(tick(c.phase), AfterTick::NextTick);
        // Becoming searchable while the phase stays does not lead to a search either.
        serve_lobby(false, {{kMe, true}});
        (void)tick(c.phase);
        // The count runs over the whole test, so it must still be zero after every case.
        EXPECT_EQ(searches(), 0u);
        const auto rows = test::automation_rows(log);
        EXPECT_NE(std::ranges::find(rows, c.last), rows.end());
    }
}

TEST_F(StartMatch, FailedRequestsAreLoggedAndNotRetriedWhileInLobby) {
    test::LogCapture log;
    // Two failures use up both attempts of one phase read, so the next tick reads the phase
    // normally.
    fail_with_status("lol-gameflow/v1/gameflow-phase", 500, 2);
    EXPECT_EQ(tick("Lobby"), AfterTick::NextTick);
    // Because the state is untouched, the following "Lobby" tick is still an entry and does
    // search.
    EXPECT_EQ(state.last_search_state, "");  // nothing of the state changes
    fail_with_status("lol-lobby/v2/lobby/matchmaking/search", 500, 2);
    EXPECT_EQ(tick("Lobby"), AfterTick::Pause);  // a failed search pauses too
    EXPECT_EQ(tick("Lobby"), AfterTick::NextTick);
    EXPECT_EQ(searches(), 2u);  // the helper's own two attempts
    const auto rows = test::automation_rows(log);
    EXPECT_NE(std::ranges::find(rows, LogRow{"ERROR", "Get phase error: 请求失败或认证失效"}), rows.end());
    EXPECT_NE(std::ranges::find(rows, LogRow{"ERROR", "Start match search error: POST请求失败或认证失效"}), rows.end());

    // A fresh state is needed to get past the entry check and reach the lobby request, which fails
    // this time.
    state = {};
    fail_with_status("lol-lobby/v2/lobby", 500, 2);
    (void)tick("Lobby");
    // Now the lobby can be read and the look-up of the user's own puuid fails, one step later.
    state = {};
    fail_with_status("lol-summoner/v1/current-summoner", 500, 2);
    (void)tick("Lobby");
    const auto more = test::automation_rows(log);
    EXPECT_NE(std::ranges::find(more, LogRow{"ERROR", "Get lobby error: 请求失败或认证失效"}), more.end());
    EXPECT_NE(std::ranges::find(more, LogRow{"ERROR", "Failed to check leader status: 请求失败或认证失效"}),
              more.end());
    // Still the two attempts from above: neither a failed lobby read nor a failed leader check
    // sends a search.
    EXPECT_EQ(searches(), 2u);
}

}  // namespace
}  // namespace kestrune::automation
