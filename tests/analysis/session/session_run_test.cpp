// Runs of the live-game analysis against the simulated client, read from a recording event
// sink: the events in order with their payloads, the per-player failures, the exchange of
// the teams, and the request log with one request in flight at a time.

#include "analysis/session/session_analysis.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/client_sources.h"
#include "analysis/match_history/display_names.h"
#include "analysis/session/session_world.h"
#include "analysis/user_tag/default_tag_configs.h"
#include "command/session.h"
#include "ipc/events.h"
#include "lcu/api/client_fixture.h"
#include "support/log_capture.h"

namespace kestrune::analysis {
namespace {

using Json = nlohmann::ordered_json;

// One emitted event, with its payload already parsed so that the tests can look into it by key.
struct Event {
    std::string name;
    Json payload;
};

// Collects the events of a run in the order they are emitted. The emitter holds a pointer to this
// object, so the recorder must outlive every run that uses it. The mutex guards the list against
// an emit from another thread while a test reads it.
class Recorder {
public:
    EventEmitter emitter() {
        return [this](std::string_view name, std::string payload) -> Result<void> {
            std::lock_guard lock(mutex_);
            // Parsing here means that a payload which is not valid JSON throws at the moment it is
            // emitted, not later in some comparison.
            events_.push_back({std::string(name), Json::parse(payload)});
            return {};
        };
    }
    // Returns a copy made under the lock, so a test can go through the events without holding it.
    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Goes through events() and takes no lock of its own: std::mutex is not recursive, so locking
    // here as well would hang.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : events()) out.push_back(e.name);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<Event> events_;
};

// Reads the seats of a team in their order, which lets a test compare both who is present and how
// they are arranged.
std::vector<std::string> puuids(const Json& team) {
    std::vector<std::string> out;
    for (const auto& r : team) out.push_back(r["summoner"]["puuid"]);
    return out;
}

// Me, a duo and a solo player against a premade pair. Me and the duo won games 1 to 3
// together against p-e1; p-e1 and p-e2 played games 4 to 6 on one side; p-solo played
// game 7 with none of them.
test::SessionWorld standard_world() {
    test::SessionWorld w;
    w.me = "p-me";
    w.team_one = {{"p-me", 157}, {"p-duo", 64}, {"p-solo", 1}};
    w.team_two = {{"p-e1", 11}, {"p-e2", 22}};
    for (std::int64_t id = 1; id <= 3; ++id)
        w.games.push_back({id, 420, {{"p-me", 100, true}, {"p-duo", 100, true}, {"p-e1", 200, false}}});
    for (std::int64_t id = 4; id <= 6; ++id) w.games.push_back({id, 420, {{"p-e1", 100, true}, {"p-e2", 100, true}}});
    w.games.push_back({7, 450, {{"p-solo", 100, false}}});
    return w;
}

// One overview, one update per player with team one first (three, then two), then the markers and
// the complete record. Tests that expect the normal course compare with this list and then address
// events by position: 1 to 3 are team one, 4 and 5 team two, 6 the markers, 7 the complete record.
const std::vector<std::string> kUpdatesOfStandardWorld = {
    "session-basic-info",
    "session-player-update-team-one",
    "session-player-update-team-one",
    "session-player-update-team-one",
    "session-player-update-team-two",
    "session-player-update-team-two",
    "session-pre-group",
    "session-complete",
};

// Runs the analysis with the sources that read from the simulated client, except for the two
// configuration reads, which are answered here so that no stored settings affect the result.
class SessionRun : public test::ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        sources = client_sources();
        // The lambda reads the member when it is called, so a test may change count_setting after
        // SetUp and before run(). It gives the same value for every key.
        sources.get_config_value = [this](std::string_view) { return count_setting; };
        sources.load_tag_configs = [] { return user_tag::default_tag_configs(); };
    }

    void install(const test::SessionWorld& w, std::string_view phase = "InProgress") {
        test::install_world(client(), w);
        client().set_phase(phase);
    }

    // Calls the analysis directly and returns when it has ended, so the recorder holds all events
    // afterwards. The path through the command and its gate is tested at the end of the file.
    void run() { run_session_analysis(sources, recorder.emitter()); }

    Sources sources;
    config::Value count_setting;  // missing: the empty text
    Recorder recorder;
};

// Follows one full run and checks what each event may already contain. Data is added in stages:
// seats and summoners in the overview, then games, tag and rank per player, then the markers, and
// last the games shared with the user.
TEST_F(SessionRun, InAGameBothTeamsGoOutAsOverviewPlayerUpdatesMarkersAndTheCompleteRecord) {
    install(standard_world());
    test::LogCapture log;
    run();

    const auto events = recorder.events();
    ASSERT_EQ(recorder.names(), kUpdatesOfStandardWorld);

    const Json& basic = events[0].payload;
    EXPECT_EQ(basic["phase"], "InProgress");
    EXPECT_EQ(basic["type"], "RANKED_SOLO_5x5");
    EXPECT_EQ(basic["typeCn"], std::string(*find_queue_type_name("RANKED_SOLO_5x5")));
    EXPECT_EQ(basic["queueId"], 420);
    EXPECT_EQ(puuids(basic["teamOne"]), (std::vector<std::string>{"p-me", "p-duo", "p-solo"}));
    EXPECT_EQ(puuids(basic["teamTwo"]), (std::vector<std::string>{"p-e1", "p-e2"}));
    // The overview goes out before any games are read, so each seat is marked as loading and has
    // an empty history and no map of co-players.
    for (const auto& r : basic["teamOne"]) {
        EXPECT_TRUE(r["isLoading"]);
        EXPECT_EQ(r["matchHistory"]["games"]["games"], Json::array());
        EXPECT_TRUE(r["userTag"]["recentData"]["oneGamePlayersMap"].is_null());
    }
    EXPECT_EQ(basic["teamOne"][0]["summoner"]["gameName"], "name-p-me");
    EXPECT_EQ(basic["teamOne"][0]["championKey"], "champion_157");

    // The index starts again at 0 for team two, so index and is_team_one together name a seat.
    // p-e1 is event 4 with index 0 of 2.
    const std::vector<std::pair<std::string, std::uint64_t>> updates = {
        {"p-me", 0}, {"p-duo", 1}, {"p-solo", 2}, {"p-e1", 0}, {"p-e2", 1}};
    for (std::size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE(updates[i].first);
        const Json& u = events[1 + i].payload;
        const bool one = i < 3;
        EXPECT_EQ(u["index"], updates[i].second);
        EXPECT_EQ(u["total"], one ? 3u : 2u);
        EXPECT_EQ(u["is_team_one"], one);
        EXPECT_EQ(u["player"]["summoner"]["puuid"], updates[i].first);
        EXPECT_FALSE(u["player"]["isLoading"]);
        // Groups can be found only once the maps of all players are there, so the markers are
        // still empty in every single update and follow in the session-pre-group event.
        EXPECT_EQ(u["player"]["preGroupMarkers"], (Json{{"name", ""}, {"type", ""}}));
        EXPECT_TRUE(u["player"]["userTag"]["recentData"]["oneGamePlayersMap"].is_object());
        EXPECT_EQ(u["player"]["userTag"]["recentData"]["selectMode"], 420);
        EXPECT_EQ(u["player"]["rank"]["queueMap"]["RANKED_SOLO_5x5"]["tierCn"], std::string(*find_tier_name("GOLD")));
        for (const auto& g : u["player"]["matchHistory"]["games"]["games"])
            EXPECT_EQ(g["queueName"], std::string(*find_queue_name(g["queueId"])));
    }
    EXPECT_EQ(events[1].payload["player"]["matchHistory"]["games"]["games"].size(), 3u);
    EXPECT_EQ(events[3].payload["player"]["matchHistory"]["games"]["games"].size(), 1u);
    // p-e1 took part in games 1 to 6, but only four are kept. The window must still hold games 4
    // to 6, or the pair with p-e2 would fall below the three shared games a group needs.
    EXPECT_EQ(events[4].payload["player"]["matchHistory"]["games"]["games"].size(), 4u) << "the default count";

    // p-me and p-duo share games 1 to 3 on one side, and p-e1 and p-e2 share games 4 to 6, so both
    // pairs reach three. p-solo shares none and is absent from the map rather than listed with an
    // empty marker.
    EXPECT_EQ(events[6].payload, Json::parse(R"({"p-me":{"name":"队伍1","type":"success"},
        "p-duo":{"name":"队伍1","type":"success"},"p-e1":{"name":"队伍2","type":"warning"},
        "p-e2":{"name":"队伍2","type":"warning"}})"));

    const Json& complete = events[7].payload;
    EXPECT_EQ(puuids(complete["teamOne"]), (std::vector<std::string>{"p-me", "p-duo", "p-solo"}));
    EXPECT_EQ(puuids(complete["teamTwo"]), (std::vector<std::string>{"p-e1", "p-e2"}));
    // The maps of co-players were present in the updates but are null here: they serve to find the
    // groups and the shared games and are dropped from the final record.
    for (const auto* team : {&complete["teamOne"], &complete["teamTwo"]})
        for (const auto& r : *team) {
            EXPECT_TRUE(r["userTag"]["recentData"]["oneGamePlayersMap"].is_null());
            EXPECT_FALSE(r["isLoading"]);
        }
    EXPECT_EQ(complete["teamOne"][0]["preGroupMarkers"]["name"], "队伍1");
    EXPECT_EQ(complete["teamOne"][2]["preGroupMarkers"]["name"], "");
    EXPECT_EQ(complete["teamTwo"][1]["preGroupMarkers"]["name"], "队伍2");
    EXPECT_EQ(complete["teamOne"][0]["meetGames"].size(), 0u) << "the user's own record";
    // p-duo was met in games 1 to 3 and so was p-e1, as an opponent, hence three games each.
    // p-solo's only game was played without the user and gives none.
    EXPECT_EQ(complete["teamOne"][1]["meetGames"].size(), 3u);
    EXPECT_EQ(complete["teamOne"][2]["meetGames"].size(), 0u);
    ASSERT_EQ(complete["teamTwo"][0]["meetGames"].size(), 3u);
    EXPECT_FALSE(complete["teamTwo"][0]["meetGames"][0]["isMyTeam"]) << "met on the other side";

    EXPECT_TRUE(log.contains("Processing player 1/3: p-me"));
    EXPECT_TRUE(log.contains("Emitted player update: 2 of 2"));
    EXPECT_TRUE(log.contains("Session data processing completed"));
}

// Fixes the whole sequence of requests, so a change that adds, repeats, reorders or overlaps one
// fails here even if the events stay the same.
TEST_F(SessionRun, TheClientIsAskedOneRequestAtATimeInTheRunsOrder) {
    install(standard_world());
    client().add_rule(test::FakeRule::delay(5));  // every request takes a while, so overlaps would show
    // Drops what was logged before this point, so that the list begins with the run's own first
    // request.
    client().clear_requests();
    run();
    ASSERT_EQ(recorder.names(), kUpdatesOfStandardWorld);

    const auto requests = client().requests();
    std::vector<std::string> paths;
    for (const auto& r : requests) {
        // The count includes the request itself, so 1 means that no other request was open at the
        // same time.
        EXPECT_EQ(r.in_flight, 1) << r.path;
        paths.push_back(r.path);
    }
    // What an earlier player brought in is not asked for again. p-duo played the same games 1 to 3
    // as p-me and needs no details; p-e1 asks for 4, 5 and 6 only, as the fourth game of its
    // window was already read for p-me. The window is asked for once per player although both the
    // games step and the tag step use it.
    const std::vector<std::string> expected = {
        "/lol-summoner/v1/current-summoner",
        "/lol-gameflow/v1/gameflow-phase",
        "/lol-gameflow/v1/session",
        "/lol-summoner/v2/summoners/puuid/p-me",
        "/lol-summoner/v2/summoners/puuid/p-duo",
        "/lol-summoner/v2/summoners/puuid/p-solo",
        "/lol-summoner/v2/summoners/puuid/p-e1",
        "/lol-summoner/v2/summoners/puuid/p-e2",
        // Each player: window, details not yet seen, rank (the summoners are cached now).
        "/lol-match-history/v1/products/lol/p-me/matches",
        "/lol-match-history/v1/games/1",
        "/lol-match-history/v1/games/2",
        "/lol-match-history/v1/games/3",
        "/lol-ranked/v1/ranked-stats/p-me",
        "/lol-match-history/v1/products/lol/p-duo/matches",
        "/lol-ranked/v1/ranked-stats/p-duo",
        "/lol-match-history/v1/products/lol/p-solo/matches",
        "/lol-match-history/v1/games/7",
        "/lol-ranked/v1/ranked-stats/p-solo",
        "/lol-match-history/v1/products/lol/p-e1/matches",
        "/lol-match-history/v1/games/4",
        "/lol-match-history/v1/games/5",
        "/lol-match-history/v1/games/6",
        "/lol-ranked/v1/ranked-stats/p-e1",
        "/lol-match-history/v1/products/lol/p-e2/matches",
        "/lol-ranked/v1/ranked-stats/p-e2",
    };
    EXPECT_EQ(paths, expected);
}

// A phase without a game is no error: the run still ends with session-complete, here with every
// field empty, so the receiver can clear what it shows. The payload is compared as text to include
// the key order.
TEST_F(SessionRun, OutsideAGamePhaseOnlyTheEmptyCompleteRecordIsSent) {
    install(standard_world(), "Lobby");
    client().clear_requests();
    test::LogCapture log;
    run();
    const auto events = recorder.events();
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"session-complete"});
    EXPECT_EQ(events[0].payload.dump(), R"({"phase":"","type":"","typeCn":"","queueId":0,"teamOne":[],"teamTwo":[]})");
    // The run stops as soon as it knows the phase and does not go on to read the session or any
    // player.
    EXPECT_EQ(client().requests().size(), 2u) << "the current summoner and the phase only";
    EXPECT_TRUE(log.contains("Not in a valid game phase: Lobby"));
}

// The seat without a puuid gets neither a record in the overview nor an update, but it keeps its
// place in the count: p-me has index 0, p-duo has index 2, and the total is 3. Team two is empty,
// and the markers event is sent all the same.
TEST_F(SessionRun, InChampionSelectOnlyMyTeamIsAnalysedAndEmptyPuuidsStillCount) {
    install(standard_world(), "ChampSelect");
    test::install_champ_select(client(), {{"p-me", 157}, {"", 0}, {"p-duo", 64}});
    run();
    const auto events = recorder.events();
    ASSERT_EQ(recorder.names(),
              (std::vector<std::string>{"session-basic-info", "session-player-update-team-one",
                                        "session-player-update-team-one", "session-pre-group", "session-complete"}));
    EXPECT_EQ(puuids(events[0].payload["teamOne"]), (std::vector<std::string>{"p-me", "p-duo"}));
    EXPECT_EQ(events[0].payload["teamTwo"], Json::array());
    EXPECT_EQ(events[1].payload["index"], 0);
    EXPECT_EQ(events[2].payload["index"], 2);
    EXPECT_EQ(events[2].payload["total"], 3);
    EXPECT_EQ(events[4].payload["teamTwo"], Json::array());
}

// The failure is logged once and does not end the run. The teams are then taken from the gameflow
// session, so the events are those of a normal game.
TEST_F(SessionRun, AFailedChampionSelectReadAnalysesTheGameflowTeams) {
    install(standard_world(), "ChampSelect");  // no champion-select document: 404
    test::LogCapture log;
    run();
    EXPECT_EQ(recorder.names(), kUpdatesOfStandardWorld);
    EXPECT_EQ(log.count("Failed to get champion select session: "), 1u);
}

// The recorded teams are swapped, yet the events must look as if the user had been in team one
// from the start. The last check depends on it: shared games are filled from the user's record in
// team one, and p-duo still gets its three.
TEST_F(SessionRun, AUserInTeamTwoHasTheTeamsExchanged) {
    auto w = standard_world();
    std::swap(w.team_one, w.team_two);
    install(w);
    run();
    const auto events = recorder.events();
    ASSERT_EQ(recorder.names(), kUpdatesOfStandardWorld);
    EXPECT_EQ(puuids(events[0].payload["teamOne"]), (std::vector<std::string>{"p-me", "p-duo", "p-solo"}));
    EXPECT_TRUE(events[1].payload["is_team_one"]);
    EXPECT_EQ(events[1].payload["player"]["summoner"]["puuid"], "p-me");
    EXPECT_EQ(events[7].payload["teamOne"][1]["meetGames"].size(), 3u);
}

// Two irregular seats in one run. A player whose summoner cannot be read still gets an overview
// record and an update, so the number of events for team one does not change. A seat without a
// puuid gets no event and only moves the index.
TEST_F(SessionRun, APlayerWhoseSummonerFailsKeepsItsSeatAndABotCountsForTheIndex) {
    auto w = standard_world();
    // Put at the front, so it takes index 0: p-e1 moves to 1, p-e2 to 2, and the total of team two
    // becomes 3.
    w.team_two.insert(w.team_two.begin(), {"", 0});  // a bot: no puuid
    install(w);
    fail_with_status("lol-summoner/v2/summoners/puuid/p-solo");
    test::LogCapture log;
    run();
    const auto events = recorder.events();
    ASSERT_EQ(recorder.names(),
              (std::vector<std::string>{"session-basic-info", "session-player-update-team-one",
                                        "session-player-update-team-one", "session-player-update-team-one",
                                        "session-player-update-team-two", "session-player-update-team-two",
                                        "session-pre-group", "session-complete"}));
    // The overview holds the player with the empty summoner but for the puuid of its seat.
    EXPECT_EQ(puuids(events[0].payload["teamOne"]), (std::vector<std::string>{"p-me", "p-duo", "p-solo"}));
    EXPECT_EQ(events[0].payload["teamOne"][2]["summoner"]["gameName"], "");
    EXPECT_TRUE(events[0].payload["teamOne"][2]["isLoading"]);
    EXPECT_EQ(puuids(events[0].payload["teamTwo"]), (std::vector<std::string>{"p-e1", "p-e2"}));

    // Its update carries only the champion and the puuid, not loading: the page shows the failure.
    const Json& failed = events[3].payload;
    EXPECT_EQ(failed["index"], 2);
    EXPECT_EQ(failed["player"]["summoner"]["puuid"], "p-solo");
    EXPECT_EQ(failed["player"]["summoner"]["gameName"], "");
    EXPECT_EQ(failed["player"]["championId"], 1);
    EXPECT_FALSE(failed["player"]["isLoading"]);
    EXPECT_EQ(failed["player"]["matchHistory"]["games"]["games"], Json::array());

    EXPECT_EQ(events[4].payload["index"], 1);
    EXPECT_EQ(events[5].payload["index"], 2);
    EXPECT_EQ(events[5].payload["total"], 3);
    EXPECT_EQ(puuids(events[7].payload["teamOne"]), (std::vector<std::string>{"p-me", "p-duo", "p-solo"}));
    // Later steps add nothing to a failed player: no marker, no shared games and no loading flag,
    // so the record in the final event equals the one already sent.
    EXPECT_EQ(events[7].payload["teamOne"][2], failed["player"]);
    // The summoner is needed for the overview and again for the player's own step, but the failure
    // may be logged only once.
    EXPECT_EQ(log.count("Failed to get summoner for p-solo: "), 1u);
    EXPECT_TRUE(log.contains("Processing player 2/3: p-e1"));
    // Nothing more is asked about the player once its summoner has failed.
    EXPECT_EQ(requests_to("/lol-match-history/v1/products/lol/p-solo/matches").size(), 0u);
}

// Here the summoner is read and only the steps after it fail. Each failure is logged for itself
// and leaves its own part empty, so one failing step does not keep the next from running or the
// update from being sent.
TEST_F(SessionRun, GamesTagAndRankFailuresGiveTheEmptyFormsAndThePlayerIsStillSent) {
    install(standard_world());
    fail_with_status("lol-match-history/v1/products/lol/p-solo/matches");
    fail_with_status("lol-ranked/v1/ranked-stats/p-solo");
    test::LogCapture log;
    run();
    const auto events = recorder.events();
    ASSERT_EQ(recorder.names(), kUpdatesOfStandardWorld);
    const Json& solo = events[3].payload["player"];
    EXPECT_EQ(solo["summoner"]["puuid"], "p-solo");
    EXPECT_EQ(solo["matchHistory"]["platformId"], "");
    EXPECT_EQ(solo["rank"]["queueMap"]["RANKED_SOLO_5x5"]["queueType"], "");
    // The mode comes from the queue of the current game and not from the player's games, so it is
    // filled in even when the tag itself could not be made.
    EXPECT_EQ(solo["userTag"]["recentData"]["selectMode"], 420);
    EXPECT_EQ(solo["userTag"]["recentData"]["selectModeCn"], std::string(*find_queue_name(420)));
    EXPECT_TRUE(solo["userTag"]["recentData"]["oneGamePlayersMap"].is_null());
    EXPECT_EQ(log.count("Failed to get match history for p-solo: "), 1u);
    EXPECT_EQ(log.count("Failed to get user tag for p-solo: "), 1u);
    EXPECT_EQ(log.count("Failed to get rank for p-solo: "), 1u);
    // The tag step takes the failure of the window the games read just asked for.
    EXPECT_EQ(requests_to("/lol-match-history/v1/products/lol/p-solo/matches").size(), 2u) << "one request's attempts";
}

// The number of games to read is taken from the settings, and 0 makes the games step fail on its
// index. The tag step has a window of its own and does not inherit that failure, so the tags are
// made and the groups are still found.
TEST_F(SessionRun, TheTagStepAsksForTheWindowItselfWhenTheGamesReadWasNotAWindowRead) {
    install(standard_world());
    count_setting = config::Value(std::int64_t{0});  // end index -1: refused before any request
    test::LogCapture log;
    run();
    ASSERT_EQ(recorder.names(), kUpdatesOfStandardWorld);
    EXPECT_EQ(log.count("Failed to get match history for p-solo: 索引不能为负数"), 1u);
    EXPECT_EQ(log.count("Failed to get user tag for "), 0u);
    // Four entries are the two pairs p-me with p-duo and p-e1 with p-e2, the same as in a normal
    // run.
    EXPECT_EQ(recorder.events()[6].payload.size(), 4u) << "the markers come from the tag step's window";
}

// Without a client there is nothing to fall back on, so the run sends session-error as its only
// event and no session-complete. The payload is a bare JSON string, and the log holds the same
// text after its prefix.
TEST_F(SessionRun, NoClientEndsTheRunWithTheErrorText) {
    point_scan_at({});
    test::LogCapture log;
    run();
    const auto events = recorder.events();
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"session-error"});
    EXPECT_TRUE(events[0].payload.is_string());
    EXPECT_TRUE(log.contains("Failed to process session data: " + events[0].payload.get<std::string>()));
}

// The command answers at once. Calls while a run goes start no run of their own: they mark
// one follow-up run, whatever their number, and the client never sees two runs at once.
TEST_F(SessionRun, GetSessionDataKeepsOneRunInFlightAndFoldsCallsIntoOneFollowUp) {
    // In the lobby a run sends exactly one event, the empty session-complete, so the number of
    // events equals the number of finished runs.
    install(standard_world(), "Lobby");
    // Holds up the request a run begins with, which keeps the first run open long enough for the
    // other calls to arrive during it.
    test::FakeRule slow = test::FakeRule::delay(800, 1);
    slow.path = "lol-summoner/v1/current-summoner";
    client().add_rule(slow);
    client().clear_requests();
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> events;
    // The events arrive while the test thread waits, so the list is filled under the mutex and
    // each arrival wakes the waiter. The sink refers to local variables of this test and is
    // therefore removed before they go out of scope.
    ipc::set_event_sink([&](std::string name, std::string payload) {
        std::lock_guard lock(mutex);
        events.push_back(name + " " + payload);
        arrived.notify_all();
    });
    EXPECT_TRUE(command::get_session_data(ipc::AppHandle{}).has_value());
    // The first run is held by the client before the other calls come.
    while (requests_to("/lol-summoner/v1/current-summoner").empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // These five calls fall into the first run. They leave one mark between them, so two events
    // follow in all, where a run for each call would give six.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(command::get_session_data(ipc::AppHandle{}).has_value());
    {
        // The predicate is checked under the lock before waiting, so events that came in earlier
        // are not missed. The time limit turns a run that never ends into a failed check.
        std::unique_lock lock(mutex);
        EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return events.size() >= 2; }));
    }
    // A later call finds the gate open again and starts a run at once.
    EXPECT_TRUE(command::get_session_data(ipc::AppHandle{}).has_value());
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return events.size() >= 3; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // room for a run too many to show
    ipc::set_event_sink(nullptr);
    const std::string empty =
        R"(session-complete {"phase":"","type":"","typeCn":"","queueId":0,"teamOne":[],"teamTwo":[]})";
    // The first run, the one follow-up for the five calls, and the run of the later call make
    // three. A fourth event would mean that the calls were not folded together.
    EXPECT_EQ(events, (std::vector<std::string>{empty, empty, empty}));
    const auto requests = client().requests();
    EXPECT_EQ(requests_to("/lol-summoner/v1/current-summoner").size(), 3u) << "three runs";
    for (const auto& r : requests) EXPECT_EQ(r.in_flight, 1) << r.path;
}

}  // namespace
}  // namespace kestrune::analysis
