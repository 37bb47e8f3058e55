// Pick and ban over captured champion-select sessions and hand-made ones: the unavailable
// sets, the choice order, the fallback champion and the exact update bodies.

#include "automation/champion_select.h"

#include <nlohmann/json.hpp>

#include "automation/automation_fixture.h"

namespace kestrune::automation {
namespace {

using config::Value;
using test::LogRow;
using test::LogTable;

// Serves a champion-select session from the simulated client, runs one tick of the pick or ban
// task and compares the PATCH requests it sent, and in some tests its log lines. Sessions are
// either captured files or built from short action lists by session(), and patch() writes the
// update expected for an action. Each tick reads the lists from the settings store and the turn
// from the session, so a test changes the situation by serving another document between ticks.
// This path has no leading slash, whereas the recorded request paths do.
constexpr const char* kSessionPath = "lol-champ-select/v1/session";

// One action, filled by position: {5, 9, 157, true, false, "ban"} is cell 5's action 9, a
// completed ban of champion 157 that is no longer in progress. With three values, as in {1, 3, 0},
// it is a pick that is neither completed nor in progress.
struct A {
    int cell, id, champion;
    bool completed = false, in_progress = false;
    const char* type = "pick";
};

// A session of the given groups for the user's cell `me`.
std::string session(int me, const std::vector<std::vector<A>>& groups) {
    // The nesting is kept because the tasks read it: each inner vector becomes one group, and the
    // order of groups and of actions within a group affects the result.
    nlohmann::json actions = nlohmann::json::array();
    for (const auto& g : groups) {
        nlohmann::json group = nlohmann::json::array();
        for (const A& a : g)
            group.push_back({{"actorCellId", a.cell},
                             {"id", a.id},
                             {"championId", a.champion},
                             {"completed", a.completed},
                             {"isAllyAction", true},
                             {"isInProgress", a.in_progress},
                             {"type", a.type}});
        actions.push_back(group);
    }
    // The team and the timer are empty but present, since a session that lacks required keys fails
    // to decode.
    return nlohmann::json{{"myTeam", nlohmann::json::array()},
                          {"actions", actions},
                          {"timer", nlohmann::json::object()},
                          {"localPlayerCellId", me}}
        .dump();
}

// Gives the same "path body" text as test::patches, with the keys in the order they are sent. For
// example, patch(2, 157, "pick", true) ends in actions/2
// {"championId":157,"type":"pick","completed":true}. The doubled braces are how fmt writes a
// single one.
std::string patch(int action, int champion, const char* type, bool completed) {
    return fmt::format(R"(/lol-champ-select/v1/session/actions/{} {{"championId":{},"type":"{}","completed":{}}})",
                       action, champion, type, completed);
}

class ChampionSelect : public test::AutomationTest {
protected:
    void serve(const std::string& body) {
        // Without this, a tick could still work from the session cached by an earlier one and
        // never see the new document.
        lcu::api::champ_select_session_cache().clear();
        client().set_document(kSessionPath, body);
    }
    Result<void> pick() { return try_pick_champion(store()); }
    Result<void> ban() { return try_ban_champion(store()); }
    void lists(Value pick_list, Value ban_list) {
        put(kPickListKey, std::move(pick_list));
        put(kBanListKey, std::move(ban_list));
    }
};

TEST(CollectChampionIds, KeepsIntegersInOrderByTheirLow32Bits) {
    struct Case {
        const char* name;
        Value setting;
        std::vector<std::int32_t> ids;
    };
    // Only 12, 40 and the second 12 are integers at the top level. The text "7", the fraction, the
    // boolean, the null and the nested list are skipped without ending the walk.
    const Value::List mixed{
        Value(12), Value("7"), Value(3.5), Value(40), Value(true), Value(nullptr), Value(Value::List{Value(5)}),
        Value(12)};
    // The large integer is 2^32 + 7, so its low 32 bits are 7; -1 stays -1. A setting of the wrong
    // shape gives an empty list rather than an error, and so does a map whose key is "values"
    // instead of "value".
    const std::vector<Case> cases{
        {"a plain list", Value(Value::List{Value(157), Value(238)}), {157, 238}},
        {"the page's wrapped list, other entries skipped, duplicates kept",
         Value(Value::Map{{"value", Value(mixed)}}),
         {12, 40, 12}},
        {"the low 32 bits of a large integer",
         Value(Value::List{Value(std::int64_t{0x1'0000'0007}), Value(-1)}),
         {7, -1}},
        {"a map without value", Value(Value::Map{{"values", Value(Value::List{Value(1)})}}), {}},
        {"a map whose value is no list", Value(Value::Map{{"value", Value(3)}}), {}},
        {"a text", Value("[1, 2]"), {}},
        {"an integer", Value(5), {}},
        {"null", Value(nullptr), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(collect_champion_ids(c.setting), c.ids) << c.name;
}

// Captured sessions of 2020 to 2025 clients, with pick list [157, 238, 90] and ban list
// [157, 238, 25]: the updates each task sends, if any.
TEST_F(ChampionSelect, CapturedSessionsGetExactlyTheseUpdates) {
    // The captures live outside the repository, so without their folder the test is skipped rather
    // than failed.
    const auto captures = test::more_captures();
    if (captures.empty() || !std::filesystem::exists(captures / "champ-select"))
        GTEST_SKIP() << "KESTRUNE_TEST_MORE_CAPTURES names no folder with the champ-select captures";
    // The pick list is stored plain and the ban list wrapped in a map under "value", so both
    // accepted shapes go through the real tasks.
    lists(Value(Value::List{Value(157), Value(238), Value(90)}),
          Value(Value::Map{{"value", Value(Value::List{Value(157), Value(238), Value(25)})}}));
    struct Case {
        const char* file;
        // The expected updates of each task. A pick with completed false is only a hover, sent
        // before the user's turn; completed true locks the champion in. An empty list means that
        // the tick must send nothing.
        std::vector<std::string> pick, ban;
        bool decodes = true;
    };
    const std::vector<Case> cases{
        // Bans in progress for all, nothing hovered: the ban goes out, the pick is hovered.
        {"Siutanrez-champ-select-capture_20251208_121814-event0.json",
         {patch(18, 157, "pick", false)},
         {patch(4, 157, "ban", true)}},
        {"Siutanrez-champ-select-capture_20251208_121814-event41.json", {}, {}},
        {"Siutanrez-champ-select-capture_20251208_132711-event0.json",
         {patch(17, 157, "pick", false)},
         {patch(3, 157, "ban", true)}},
        // 238 banned by another cell does not matter while 157 is free.
        {"Siutanrez-champ-select-capture_20251208_132711-event20.json", {patch(17, 157, "pick", false)}, {}},
        {"Siutanrez-champ-select-capture_20251208_132711-event42.json", {}, {}},
        {"Siutanrez-champ-select-capture_20251208_132711-event43.json", {}, {}},
        // Something already hovered before the turn: left alone.
        {"jacob2467champselect-2.0-api_json_output-champselect_session.json", {}, {patch(3, 157, "ban", true)}},
        {"jacob2467champselect-2.0-champselect.json", {patch(1, 157, "pick", true)}, {}},
        {"jacob2467champselect-2.0-output.json", {patch(3, 157, "pick", true)}, {}},
        // The 2020 captures lack keys that the session requires: both ticks fail, sending nothing.
        {"jeff99955LCU-AR_champ.json", {}, {}, false},
        {"jeff99955LCU-ar-event200.json", {}, {}, false},
        {"jeff99955LCU-ar-event334.json", {}, {}, false},
        {"jeff99955LCU-champ_select.json", {}, {}, false},
        {"tyroneous9League-Scripts-2-docs-lcu_data-c8c1e24.json", {}, {}},
        {"tyroneous9League-Scripts-2-docs-lcu_data-f9faaa5.json", {patch(28, 157, "pick", true)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        serve(test::read_file(captures / "champ-select" / c.file));
        client().clear_requests();
        const auto picked = pick();
        EXPECT_EQ(test::patches(client()), c.pick);
        // Cleared between the two ticks so that an update sent by the wrong task shows up in the
        // wrong list.
        client().clear_requests();
        const auto banned = ban();
        EXPECT_EQ(test::patches(client()), c.ban);
        if (c.decodes) {
            EXPECT_TRUE(picked) << picked.error();
            EXPECT_TRUE(banned) << banned.error();
        } else {
            // Both ticks must fail at decoding, with the same text, before either sends an update.
            ASSERT_FALSE(picked);
            ASSERT_FALSE(banned);
            EXPECT_TRUE(picked.error().starts_with("反序列化失败: ")) << picked.error();
            EXPECT_EQ(banned.error(), picked.error());
        }
    }
}

TEST_F(ChampionSelect, TheChoiceSkipsWhatOthersMadeUnavailable) {
    struct Case {
        const char* name;
        std::vector<std::vector<A>> groups;  // the user is cell 0 and bans with action 1, picks with 2
        Value::List list;
        int pick_champion, ban_champion;
    };
    // The user's ban and pick are both in progress, so a single session makes each task send a
    // completing update, and one row can check both choices.
    const A my_ban{0, 1, 0, false, true, "ban"};
    const A my_pick{0, 2, 0, false, true};
    const Value::List list{Value(157), Value(238)};
    // The first free champion of the list wins. In the first row cell 5's completed ban takes 157,
    // which leaves 238. An unfinished ban by another cell takes nothing, but an unfinished pick
    // does, and the user's own hover never counts against the user. With 157 banned and 238 picked
    // by cell 1, or with an empty list, the choice falls back to champion 1. In the last row the
    // unfinished ban of 157 stands in a pick group, so it counts as a hover and 157 is taken.
    const std::vector<Case> cases{
        {"a completed ban by another cell", {{my_ban, {5, 9, 157, true, false, "ban"}}, {my_pick}}, list, 238, 238},
        {"a hover by another cell", {{my_ban}, {my_pick, {1, 3, 157}}}, list, 238, 238},
        {"a ban by another cell not yet completed",
         {{my_ban, {5, 9, 157, false, true, "ban"}}, {my_pick}},
         list,
         157,
         157},
        {"the user's own hover", {{my_ban}, {{0, 2, 157, false, true}}}, list, 157, 157},
        {"both listed champions unavailable",
         {{my_ban, {5, 9, 157, true, false, "ban"}}, {my_pick, {1, 3, 238, true}}},
         list,
         1,
         1},
        {"an empty list", {{my_ban}, {my_pick}}, {}, 1, 1},
        {"champion 1 listed and free", {{my_ban}, {my_pick}}, {Value(1), Value(7)}, 1, 1},
        // A group is what its first action is: the ban inside a pick group counts as a pick.
        {"a ban action inside a pick group", {{my_ban}, {my_pick, {4, 8, 157, false, false, "ban"}}}, list, 238, 238},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lists(Value(c.list), Value(c.list));
        serve(session(0, c.groups));
        client().clear_requests();
        ASSERT_TRUE(pick());
        ASSERT_TRUE(ban());
        // The pick's update comes first because pick() ran first; the comparison covers order as
        // well as content.
        EXPECT_EQ(test::patches(client()), (std::vector<std::string>{patch(2, c.pick_champion, "pick", true),
                                                                     patch(1, c.ban_champion, "ban", true)}));
    }
}

TEST_F(ChampionSelect, BanTaskCountsEveryPickByOthersEvenNothingHovered) {
    // Champion 0 is listed first so that the two tasks visibly differ: the ban passes over it and
    // takes 157, while the pick takes 0 itself.
    lists(Value(Value::List{Value(0), Value(157)}), Value(Value::List{Value(0), Value(157)}));
    serve(session(0, {{{0, 1, 0, false, true, "ban"}}, {{0, 2, 0, false, true}, {1, 3, 0}}}));
    test::LogCapture log;
    ASSERT_TRUE(ban());
    ASSERT_TRUE(pick());
    // For the ban task champion 0 is pre-picked by cell 1; for the pick task an empty hover is no pick.
    EXPECT_EQ(test::patches(client()),
              (std::vector<std::string>{patch(1, 157, "ban", true), patch(2, 0, "pick", true)}));
    // Looks for two rows only, since the log also holds the lines of the pick that ran after the
    // ban.
    const auto rows = test::automation_rows(log);
    EXPECT_NE(std::ranges::find(rows, LogRow{"DEBUG", "Champion pre-picked by teammates: 0"}), rows.end());
    EXPECT_NE(std::ranges::find(rows, LogRow{"INFO", "Champions unavailable for ban: [0]"}), rows.end());
}

// The mend: the user's pick action that is in progress is the one completed, whatever group
// comes after it.
TEST_F(ChampionSelect, OfTwoOwnPickActionsTheOneInProgressIsPatched) {
    // The two sessions differ only in which action is in progress. Always taking the last own
    // action would patch 8 in the first session, and always taking the first would patch 7 in the
    // second; the right answers are 7, then 8.
    lists(Value(Value::List{Value(157)}), Value(Value::List{}));
    serve(session(0, {{{0, 7, 0, false, true}}, {{0, 8, 0, false, false}}}));
    ASSERT_TRUE(pick());
    serve(session(0, {{{0, 7, 0, false, false}}, {{0, 8, 0, false, true}}}));
    ASSERT_TRUE(pick());
    EXPECT_EQ(test::patches(client()),
              (std::vector<std::string>{patch(7, 157, "pick", true), patch(8, 157, "pick", true)}));
}

TEST_F(ChampionSelect, PickHoversOnceThenCompletesWhenTheTurnComes) {
    lists(Value(Value::List{Value(157), Value(238)}), Value(Value::List{}));
    test::LogCapture log;
    // Follows one pick through five ticks. With no champion set and the turn not yet come, the
    // first tick hovers 157.
    serve(session(0, {{{0, 2, 0}}}));
    ASSERT_TRUE(pick());
    // The action now holds 157, so this tick must not send the hover again; otherwise each tick
    // would repeat it.
    serve(session(0, {{{0, 2, 157}}}));  // the hover is in
    ASSERT_TRUE(pick());
    // Cell 1's hover makes 157 unavailable although the user hovers it too, so the champion
    // completed is 238 and not the one hovered.
    serve(session(0, {{{0, 2, 157, false, true}, {1, 3, 157}}}));  // the turn, 157 meanwhile hovered by cell 1
    ASSERT_TRUE(pick());
    // The action is completed, so nothing may be sent, even though the list would again give 157.
    serve(session(0, {{{0, 2, 238, true}}}));
    ASSERT_TRUE(pick());
    serve(session(0, {{{1, 3, 0}}}));  // no action of the user's cell
    ASSERT_TRUE(pick());
    // Five ticks, two updates: the hover of 157 and the completion with 238.
    EXPECT_EQ(test::patches(client()),
              (std::vector<std::string>{patch(2, 157, "pick", false), patch(2, 238, "pick", true)}));

    // The champion is chosen and logged before the user's action is examined, so "Will select"
    // also appears in ticks that send nothing. When the user's cell has no pick action, the id and
    // the champion are both logged as -1 and the tick ends with a warning, not an error. Cell 1's
    // empty pick in the last session produces no "picked by teammates" line.
    const LogTable expected{
        {"INFO", "Current player cell ID: 0"},
        {"INFO", "Configured champion selection list: [157, 238]"},
        {"INFO", "Will select champion ID: 157"},
        {"INFO", "Action ID: 2, Is In Progress: false, Completed: false, My Picked Champion ID: 0"},
        {"INFO", "Hovering champion with ID: 157"},
        {"INFO", "Champion hover successful"},
        {"INFO", "Current player cell ID: 0"},
        {"INFO", "Configured champion selection list: [157, 238]"},
        {"INFO", "Will select champion ID: 157"},
        {"INFO", "Action ID: 2, Is In Progress: false, Completed: false, My Picked Champion ID: 157"},
        {"INFO", "No action needed for champion selection"},
        {"INFO", "Current player cell ID: 0"},
        {"INFO", "Configured champion selection list: [157, 238]"},
        {"DEBUG", "Champion picked by teammates: 157"},
        {"INFO", "Will select champion ID: 238"},
        {"INFO", "Action ID: 2, Is In Progress: true, Completed: false, My Picked Champion ID: 157"},
        {"INFO", "Completing champion selection with ID: 238"},
        {"INFO", "Champion selection completed successfully"},
        {"INFO", "Current player cell ID: 0"},
        {"INFO", "Configured champion selection list: [157, 238]"},
        {"INFO", "Will select champion ID: 157"},
        {"INFO", "Action ID: 2, Is In Progress: false, Completed: true, My Picked Champion ID: 238"},
        {"INFO", "No action needed for champion selection"},
        {"INFO", "Current player cell ID: 0"},
        {"INFO", "Configured champion selection list: [157, 238]"},
        {"INFO", "Will select champion ID: 157"},
        {"INFO", "Action ID: -1, Is In Progress: false, Completed: false, My Picked Champion ID: -1"},
        {"WARN", "No pick action found for current player"},
    };
    auto rows = test::automation_rows(log);
    std::erase_if(rows, [](const LogRow& r) { return r.level == "DEBUG" && r.message.starts_with("Champion banned"); });
    EXPECT_EQ(rows, expected);
}

TEST_F(ChampionSelect, BanLinesAndTheTurnsThatNeedNoRequest) {
    test::LogCapture log;
    // Not yet the user's turn; then one of the user's bans completed; then no ban of the user's.
    serve(session(0, {{{0, 1, 0, false, false, "ban"}, {3, 4, 99, true, false, "ban"}}}));
    ASSERT_TRUE(ban());
    // The completed ban in the second group ends the tick, although another ban of the user's in
    // the first group is still waiting.
    serve(session(0, {{{0, 1, 0, false, false, "ban"}}, {{0, 5, 12, true, false, "ban"}}}));
    ASSERT_TRUE(ban());
    serve(session(0, {{{3, 4, 99, true, false, "ban"}}}));
    ASSERT_TRUE(ban());
    EXPECT_TRUE(test::patches(client()).empty());
    // No list is configured, so the first tick warns and falls back to champion 1. Its waiting ban
    // is logged with id -1, not 1, because it is not in progress. The other two ticks stop before
    // the unavailable set is logged or a champion is chosen, so they have only three lines each.
    const LogTable expected{
        {"INFO", "Current player cell ID: 0"},
        {"INFO", "Configured champion ban list: []"},
        {"DEBUG", "Champion banned by others: 99"},
        {"INFO", "Champions unavailable for ban: [99]"},
        {"WARN", "No champions configured in banChampionSlice, using default ID: 1"},
        {"INFO", "Action ID: -1, Is In Progress: false"},
        {"INFO", "No action needed for champion ban"},
        {"INFO", "Current player cell ID: 0"},
        {"INFO", "Configured champion ban list: []"},
        {"INFO", "Ban already completed"},
        {"INFO", "Current player cell ID: 0"},
        {"INFO", "Configured champion ban list: []"},
        {"INFO", "Ban action not found for current player"},
    };
    EXPECT_EQ(test::automation_rows(log), expected);
}

TEST_F(ChampionSelect, FailuresEndTheTickWithTheRequestsErrorText) {
    // The pick is in progress, so the tick gets as far as sending its update, and that request is
    // the one made to fail.
    serve(session(0, {{{0, 2, 0, false, true}}}));
    fail_with_status("lol-champ-select/v1/session/actions/2", 500);
    EXPECT_EQ(pick().error(), "PATCH请求失败或认证失效");
    // The session read by the first pick may still be cached; clearing it makes the next tick ask
    // the client again and meet the 404.
    lcu::api::champ_select_session_cache().clear();
    fail_with_status(kSessionPath, 404);
    EXPECT_EQ(pick().error(), "请求失败或认证失效");
    // The ban reports the failure as well, so the pick's failed read has not left a session behind
    // that it could use.
    EXPECT_EQ(ban().error(), "请求失败或认证失效");
}

}  // namespace
}  // namespace kestrune::automation
