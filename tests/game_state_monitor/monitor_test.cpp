// The game-state monitor against the simulated client, on the test clock: an event when
// the connection or the phase changes, a heartbeat after more than 10 seconds, failed
// requests reported as not connected or no phase without a line of the monitor's.

#include "game_state_monitor/game_state_monitor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/record/codec.h"
#include "lcu/api/asset.h"
#include "lcu/api/asset_reload.h"
#include "lcu/api/client_fixture.h"
#include "support/log_capture.h"

namespace kestrune::game_state_monitor {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;

constexpr const char* kSummonerPath = "lol-summoner/v1/current-summoner";
constexpr const char* kPhasePath = "lol-gameflow/v1/gameflow-phase";
constexpr const char* kAlice =
    R"({"gameName":"Alice","tagLine":"1","summonerLevel":30,"profileIconId":29,"puuid":"p-alice"})";
constexpr const char* kBob = R"({"gameName":"Bob","tagLine":"2","summonerLevel":7,"profileIconId":1,"puuid":"p-bob"})";

// Collects the events the monitor sends.
class Events {
public:
    EventEmitter emitter() {
        return [this](std::string_view name, std::string payload) {
            std::lock_guard lock(mutex_);
            events_.push_back(std::string(name) + " " + payload);
            changed_.notify_all();
        };
    }

    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }
    // Waits (really) until `n` events have arrived.
    bool wait_for(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return events_.size() >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

std::string event(bool connected, const char* phase, const char* summoner) {
    return fmt::format(R"(game-state-changed {{"connected":{},"phase":{},"summoner":{}}})", connected,
                       phase ? fmt::format("\"{}\"", phase) : "null", summoner ? summoner : "null");
}

class Monitor : public test::ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        client().set_document(kSummonerPath, kAlice);
        client().set_phase("Lobby");
        monitor.emit = events.emitter();
        monitor.on_connected = [this] { ++connected_polls; };
    }

    // One poll `d` after the previous one, with the phase asked afresh.
    void poll_after(Clock::duration d) {
        clock_->advance(d);
        lcu::api::phase_cache().clear();
        poll_once(monitor);
    }

    Events events;
    GameStateMonitor monitor;  // created now: its last emit time is the test clock's start
    int connected_polls = 0;
};

TEST_F(Monitor, AClientRunningAtStartIsAnnouncedAtTheFirstPoll) {
    LogCapture log;
    poll_once(monitor);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, "Lobby", kAlice)}));
    EXPECT_TRUE(log.contains(R"(Game state changed: connected=true, phase="Lobby")"));
    EXPECT_EQ(connected_polls, 1);
}

TEST_F(Monitor, NoClientSendsNothingUntilTheFirstPollMoreThanTenSecondsIn) {
    point_scan_at({});
    LogCapture log;
    poll_once(monitor);
    poll_after(8s);
    poll_after(2s);  // exactly 10 s: not yet
    EXPECT_TRUE(events.take().empty());
    poll_after(2s);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(false, nullptr, nullptr)}));
    EXPECT_TRUE(log.contains("Game state changed: connected=false, phase=none"));
    EXPECT_EQ(connected_polls, 0);
}

TEST_F(Monitor, PhaseAndConnectionChangesAreSentAtOnce) {
    poll_once(monitor);
    poll_after(2s);
    EXPECT_EQ(events.take().size(), 1u);

    client().set_phase("ChampSelect");
    poll_after(2s);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, "ChampSelect", kAlice)}));

    client().set_phase("");  // an empty phase is a phase, and differs from none
    poll_after(2s);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, "", kAlice)}));

    fail_with_status(kPhasePath);
    poll_after(2s);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, nullptr, kAlice)}));

    client().clear_rules();  // and back from none to a phase
    client().set_phase("Lobby");
    poll_after(2s);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, "Lobby", kAlice)}));

    point_scan_at({});  // the client closes
    lcu::util::reset_lcu_client_for_testing();
    poll_after(2s);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(false, nullptr, nullptr)}));
}

TEST_F(Monitor, AnOverlongPhaseIsNoPhaseAndReachesNeitherTheLogNorTheEvent) {
    poll_once(monitor);
    EXPECT_EQ(events.take().size(), 1u);

    const std::string overlong(std::size_t{1} << 20, 'P');
    client().set_document(kPhasePath, "\"" + overlong + "\"");
    LogCapture log;
    poll_after(2s);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, nullptr, kAlice)}));
    EXPECT_TRUE(log.contains("Game state changed: connected=true, phase=none"));
    EXPECT_FALSE(log.contains("PPPPPPPP"));
    EXPECT_FALSE(monitor.last_phase.has_value());
}

TEST_F(Monitor, AFailedSummonerRequestIsNotConnectedAndLeavesNoLineOfTheMonitors) {
    poll_once(monitor);
    events.take();
    fail_with_status(kSummonerPath);
    LogCapture log;
    poll_after(2s);
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(false, "Lobby", nullptr)}));
    // The only line of the monitor's own is the change line.
    std::size_t own = 0;
    for (const auto& line : log.all()) own += line.find("game_state_monitor.cpp") != std::string::npos;
    EXPECT_EQ(own, 1u);
    EXPECT_TRUE(log.contains(R"(Game state changed: connected=false, phase="Lobby")"));
}

TEST_F(Monitor, ANewPlayerAloneWaitsForTheHeartbeat) {
    poll_once(monitor);
    events.take();
    client().set_document(kSummonerPath, kBob);
    poll_after(2s);
    poll_after(2s);
    EXPECT_TRUE(events.take().empty());
    poll_after(8s);  // 12 s since the last event
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, "Lobby", kBob)}));
}

TEST_F(Monitor, HeartbeatsComeOnTheFirstPollMoreThanTenSecondsApart) {
    poll_once(monitor);
    events.take();
    std::vector<int> sent_at;
    for (int t = 2; t <= 36; t += 2) {
        poll_after(2s);
        if (!events.take().empty()) sent_at.push_back(t);
    }
    EXPECT_EQ(sent_at, (std::vector<int>{12, 24, 36}));
}

TEST_F(Monitor, TheLoopPollsAtOnceThenEveryTwoSecondsAndLoadsTheListsOnceConnected) {
    lcu::api::reset_asset_stores_for_testing();
    lcu::api::reset_asset_reload_for_testing();
    client().set_document("lol-game-data/assets/v1/items.json", R"([{"id":1001,"iconPath":"/i.png"}])");
    client().set_document("lol-game-data/assets/v1/champion-summary.json",
                          R"([{"id":1,"name":"黑暗之女","description":"","alias":"Annie","contentId":"",)"
                          R"("squarePortraitPath":"/c.png"}])");
    client().set_document("lol-game-data/assets/v1/summoner-spells.json", R"([{"id":4,"iconPath":"/s.png"}])");

    LogCapture log;
    auto handle = start_game_state_monitor(events.emitter());
    // Both start lines, in this order, by the time the start has returned.
    const auto lines = log.all();
    const auto at = [&](std::string_view part) {
        return std::ranges::find_if(lines, [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    ASSERT_NE(at("Game state monitor started"), lines.end());
    EXPECT_LT(at("Starting game state monitor"), at("Game state monitor started"));
    ASSERT_TRUE(events.wait_for(1));
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, "Lobby", kAlice)}));

    // The reload was started by that poll; wait (really) for it to finish.
    for (int i = 0; i < 3000 && !lcu::api::asset_lists_loaded(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(lcu::api::asset_lists_loaded());
    EXPECT_EQ(lcu::api::champion_map().size(), 1u);

    client().set_phase("InProgress");
    clock_->wait_for_sleepers(1);  // the loop waits for its next tick
    lcu::api::phase_cache().clear();
    clock_->advance(2s);
    ASSERT_TRUE(events.wait_for(1));
    EXPECT_EQ(events.take(), (std::vector<std::string>{event(true, "InProgress", kAlice)}));

    handle.request_stop();
    handle.join();
    lcu::api::reset_asset_stores_for_testing();
    lcu::api::reset_asset_reload_for_testing();
}

TEST(GameStatePayload, KeysInOrderWithNullsForWhatIsAbsent) {
    GameStatePayload p;
    EXPECT_EQ(record::encode_record(p), R"({"connected":false,"phase":null,"summoner":null})");
    p.connected = true;
    p.phase = "Lobby";
    p.summoner = lcu::model::Summoner{"A", "1", 3, 4, "p"};
    EXPECT_EQ(
        record::encode_record(p),
        R"({"connected":true,"phase":"Lobby","summoner":{"gameName":"A","tagLine":"1","summonerLevel":3,"profileIconId":4,"puuid":"p"}})");
}

}  // namespace
}  // namespace kestrune::game_state_monitor
