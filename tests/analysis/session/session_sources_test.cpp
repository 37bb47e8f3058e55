// The analysis over fixture sources (no client): the games count from "matchHistoryCount",
// the window each count asks for, and what happens when sending an event fails.

#include "analysis/session/session_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/log_capture.h"

namespace kestrune::analysis {
namespace {

using config::Value;
using lcu::model::MatchHistory;

// An integer is narrowed to its low 32 bits, so 0x1'0000'0007 gives 7 and 0xFFFF'FFFF gives -1. A
// string has to be a whole decimal number that fits in 32 bits, with at most one sign; a space, a
// fraction or 2147483648 makes it fall back to 4. Values of other kinds fall back to 4 as well,
// even the double 7.0 or a list holding 7.
TEST(MatchHistoryCount, FollowsTheStoredValue) {
    const struct {
        Value stored;
        std::int32_t count;
    } cases[] = {
        {Value(10), 10},
        {Value(std::int64_t{0x1'0000'0007}), 7},  // the low 32 bits
        {Value(std::int64_t{0xFFFF'FFFF}), -1},
        {Value("7"), 7},
        {Value("+7"), 7},
        {Value("-3"), -3},
        {Value("2147483647"), 2147483647},
        {Value("-2147483648"), -2147483647 - 1},
        {Value("2147483648"), 4},
        {Value("7.0"), 4},
        {Value(" 7"), 4},
        {Value("7 "), 4},
        {Value("+"), 4},
        {Value("+-7"), 4},
        {Value(""), 4},
        {Value(), 4},
        {Value(7.0), 4},
        {Value(true), 4},
        {Value(Value::List{Value(7)}), 4},
        {Value(Value::Map{{"value", Value(7)}}), 4},
    };
    for (const auto& c : cases) EXPECT_EQ(match_history_count(c.stored), c.count) << c.stored.debug_text();
}

// One player in champion select, everything answered from records.
struct Fixture {
    // Most of these functions and the emitter keep this Fixture's address, so build it in place
    // and neither copy nor move it while they are in use.
    Sources sources;
    std::vector<std::pair<std::int32_t, std::int32_t>> windows;
    // Read when the analysis asks for a config value, so a test can set it after construction. It
    // is the answer to any key.
    Value count;
    std::vector<std::string> sent;
    std::string failing_event;

    Fixture() {
        sources.fetch_current_summoner = [] { return Result<lcu::model::Summoner>(summoner("p-me")); };
        sources.fetch_gameflow_phase = [] { return Result<std::string>("InProgress"); };
        sources.fetch_gameflow_session = [] {
            lcu::model::Session s;
            s.phase = "InProgress";
            // A queue id without a known name, which lets a test tell the mode number from the
            // fallback mode name.
            s.game_data.queue = {"ARAM_UNRANKED_5x5", 9999};
            // Two players, so a failing player update is logged twice and a complete record lists
            // two.
            s.game_data.team_one = {{1, "p-me"}, {2, "p-two"}};
            return Result<lcu::model::Session>(s);
        };
        sources.fetch_champ_select_session = [] { return Result<lcu::model::SelectSession>(fail("unused")); };
        sources.fetch_summoner_by_puuid = [](const std::string& p) {
            return Result<lcu::model::Summoner>(summoner(p));
        };
        sources.fetch_summoner_by_name = [](const std::string&) {
            return Result<lcu::model::Summoner>(fail("unused"));
        };
        sources.fetch_match_history = [this](const std::string&, std::int32_t beg,
                                             std::int32_t end) -> Result<MatchHistory> {
            // Recorded before the range check, so a refused window such as (0, -1) is still seen
            // by the tests.
            windows.emplace_back(beg, end);
            // An equal pair is refused too, which is why a count of one cannot simply ask for (0,
            // 0).
            if (end <= beg) return fail("开始索引必须小于结束索引");
            MatchHistory h;
            h.platform_id = "HN1";
            // The end index is inclusive: the window (0, 3) gives four games with ids 100 to 103.
            for (std::int32_t i = beg; i <= end; ++i) h.games.games.emplace_back().game_id = 100 + i;
            return h;
        };
        // With no details the player tag fails in each test built on this fixture, while the rest
        // of the player's record goes on.
        sources.fill_game_details = [](MatchHistory&) -> Result<void> { return fail("no details here"); };
        sources.fetch_rank_by_puuid = [](const std::string&) { return Result<lcu::model::Rank>(lcu::model::Rank{}); };
        sources.get_config_value = [this](std::string_view) { return count; };
        sources.load_tag_configs = [] { return std::vector<user_tag::TagConfig>{}; };
    }

    static lcu::model::Summoner summoner(const std::string& puuid) {
        lcu::model::Summoner s;
        s.puuid = puuid;
        return s;
    }

    EventEmitter emitter() {
        return [this](std::string_view name, std::string payload) -> Result<void> {
            // A failing event returns before it is recorded, so `sent` holds just the events that
            // got through.
            if (name == failing_event) return fail("the page is gone");
            // The name and the payload are joined by one space, and the tests split at the first
            // space, so an event name must not contain one.
            sent.push_back(std::string(name) + " " + payload);
            return {};
        };
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& s : sent) out.push_back(s.substr(0, s.find(' ')));
        return out;
    }
};

TEST(SessionGames, EachCountAsksForItsWindowAndACountOfOneStillGivesOneGame) {
    const struct {
        Value stored;
        std::pair<std::int32_t, std::int32_t> window;
        std::size_t games;
    } cases[] = {
        {Value(), {0, 3}, 4},
        {Value(10), {0, 9}, 10},
        {Value("7"), {0, 6}, 7},
        {Value(2), {0, 1}, 2},
        {Value(1), {0, 1}, 1},   // the window refuses (0, 0): ask for two,
                                 // keep one
        {Value(0), {0, -1}, 0},  // refused by the window, as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.debug_text());
        Fixture f;
        f.count = c.stored;
        // `inner` copies the fixture's function before the assignment replaces it, so the wrapper
        // does not call itself. The tag's window is recognised by its end of 19, so a case with a
        // count of 20 would be mistaken for it.
        f.sources.fetch_match_history = [&f, inner = f.sources.fetch_match_history](const std::string& p,
                                                                                    std::int32_t b, std::int32_t e) {
            // The tag's own window (0 to 19) is not the one under test.
            if (e == 19) return Result<MatchHistory>(fail("not this one"));
            return inner(p, b, e);
        };
        // A refused history does not fail the run: with a count of 0 the player update is still
        // sent, with no games in it.
        ASSERT_TRUE(process_session_data(f.sources, f.emitter()));
        ASSERT_FALSE(f.windows.empty());
        // Other players ask for windows as well, so the first one recorded is compared.
        EXPECT_EQ(f.windows.front(), c.window);
        // The overview is sent first, which makes the second event the first player's update.
        const auto update = nlohmann::json::parse(f.sent[1].substr(f.sent[1].find(' ') + 1));
        EXPECT_EQ(update["player"]["matchHistory"]["games"]["games"].size(), c.games);
    }
}

// The history for the tag is served but its details fail, so the tag is replaced by one that
// carries just the session's queue.
TEST(SessionGames, AFailedTagKeepsTheModeAndItsNameOrTheUnknownMode) {
    Fixture f;
    ASSERT_TRUE(process_session_data(f.sources, f.emitter()));
    const auto update = nlohmann::json::parse(f.sent[1].substr(f.sent[1].find(' ') + 1));
    EXPECT_EQ(update["player"]["userTag"]["recentData"]["selectMode"], 9999);
    EXPECT_EQ(update["player"]["userTag"]["recentData"]["selectModeCn"], "未知模式");
}

TEST(SessionSending, AFailedPlayerUpdateIsLoggedAndThePlayerStaysInTheCompleteRecord) {
    Fixture f;
    f.failing_event = "session-player-update-team-one";
    test::LogCapture log;
    run_session_analysis(f.sources, f.emitter());
    EXPECT_EQ(f.names(), (std::vector<std::string>{"session-basic-info", "session-complete"}));
    // Once for each of the two players: the first failure does not stop the second update from
    // being tried.
    EXPECT_EQ(log.count("Failed to emit player update event: the page is gone"), 2u);
    // Neither failed update was recorded, so the complete record is the second event here.
    const auto complete = nlohmann::json::parse(f.sent[1].substr(f.sent[1].find(' ') + 1));
    EXPECT_EQ(complete["teamOne"].size(), 2u);
}

TEST(SessionSending, AFailedOverviewOrCompleteRecordEndsTheRunWithSessionError) {
    for (const char* failing : {"session-basic-info", "session-complete"}) {
        SCOPED_TRACE(failing);
        Fixture f;
        f.failing_event = failing;
        test::LogCapture log;
        run_session_analysis(f.sources, f.emitter());
        ASSERT_FALSE(f.sent.empty());
        // The payload is a JSON string, so the quotes belong to it. The emitter fails one name at
        // a time, which lets session-error through.
        EXPECT_EQ(f.sent.back(), R"(session-error "the page is gone")");
        EXPECT_TRUE(log.contains("Failed to process session data: the page is gone"));
    }
}

}  // namespace
}  // namespace kestrune::analysis
