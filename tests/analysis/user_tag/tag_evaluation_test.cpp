/*
 * Checks how a tag rule is judged against a player's games, from the smallest part up: the streak
 * count, the filter that lets a game into a statistic, then whole rules with the name they yield,
 * and last the JSON of the result. The larger tests are tables whose rows carry a label that is
 * traced on failure. Games are read from the front of the list, so their order in a row matters
 * wherever a streak is involved.
 */
#include "analysis/user_tag/tag_evaluation.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/user_tag/default_tag_configs.h"
#include "analysis/user_tag/games.h"
#include "core/record/codec.h"

// Test games name only the fields that matter to them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace kestrune::analysis::user_tag;
using namespace kestrune::analysis::user_tag::testing;

namespace {

constexpr bool W = true;
constexpr bool L = false;

// Trigger groups are alternatives: one group whose conditions all hold is enough. So {{}} is a
// single empty group and holds on any history, while {} has no group and never holds.
TagConfig rule_of(std::vector<TriggerGroup> triggers, TagScope scope = TagScope::global(), std::string name = "tag") {
    return TagConfig{.id = "r",
                     .name = std::move(name),
                     .desc = "desc",
                     .good = true,
                     .enabled = true,
                     .scope = std::move(scope),
                     .triggers = std::move(triggers),
                     .is_default = false};
}

TagStatCondition stat(std::string metric, std::string op, double value) {
    return TagStatCondition{.metric = std::move(metric), .op = std::move(op), .value = value};
}

// The third value, the champion filter, stays unset, so modes alone can narrow the games counted.
TagCondition win_streak(std::int32_t min, std::optional<QueueIds> modes = std::nullopt) {
    return WinStreak{{min, std::move(modes), std::nullopt}};
}

TagCondition lose_streak(std::int32_t min, std::optional<QueueIds> modes = std::nullopt) {
    return LoseStreak{{min, std::move(modes), std::nullopt}};
}

// The games of 3 wins in 8, all in queue 420.
std::vector<G> three_of_eight() { return join(repeat(3, G{.win = W}), repeat(5, G{.win = L})); }

}  // namespace

// The result is signed: positive for a run of wins, negative for losses, 0 when no game passes the
// filters. The first passing game sets the direction and the next one with the other outcome ends
// the run, so a loss followed by two wins gives -1.
TEST(ComputeStreak, WalksFromTheFirstCountedGame) {
    struct Row {
        const char* what;
        std::vector<G> games;
        std::optional<QueueIds> modes;
        std::optional<std::int32_t> champion;
        std::int32_t expected;
    };
    // In the champion row only the games of champion 7 count: loss, loss, win, so the run is -2.
    // With both filters, the 450 game and the champion 3 game drop out, though both are losses,
    // and the wins in 420 and 440 join to 2.
    const std::vector<Row> rows = {
        {"no game", {}, std::nullopt, std::nullopt, 0},
        {"loss then wins", {{.win = L}, {.win = W}, {.win = W}}, std::nullopt, std::nullopt, -1},
        {"three wins then a loss",
         {{.win = W}, {.win = W}, {.win = W}, {.win = L}, {.win = W}},
         std::nullopt,
         std::nullopt,
         3},
        {"skipped games neither count nor end the run",
         {{.queue = 450, .win = L},
          {.queue = 420, .win = W},
          {.queue = 420, .win = W},
          {.queue = 440, .win = W},
          {.queue = 420, .win = L}},
         QueueIds{420, 440},
         std::nullopt,
         3},
        {"every game skipped",
         {{.queue = 450, .win = W}, {.queue = 900, .win = L}},
         QueueIds{420, 440},
         std::nullopt,
         0},
        {"empty filter lets nothing through", {{.win = W}}, QueueIds{}, std::nullopt, 0},
        {"champion filter",
         {{.win = W, .champion = 2},
          {.win = L, .champion = 7},
          {.win = L, .champion = 7},
          {.win = W, .champion = 2},
          {.win = W, .champion = 7}},
         std::nullopt,
         7,
         -2},
        {"both filters",
         {{.queue = 420, .win = W, .champion = 7},
          {.queue = 450, .win = L, .champion = 7},
          {.queue = 420, .win = L, .champion = 3},
          {.queue = 440, .win = W, .champion = 7}},
         QueueIds{420, 440},
         7,
         2},
        {"four losses", repeat(4, G{.win = L}), std::nullopt, std::nullopt, -4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(compute_streak(make_history(row.games).games.games, row.modes, row.champion), row.expected);
    }
}

TEST(ComputeStreak, SkipsGamesWithoutThePlayer) {
    auto history = make_history({{.win = W}, {.win = W}});
    // After both inserts the list reads: no player, win, no player, win. The gap in front must not
    // make the streak 0, nor the one in the middle cut it to 1.
    history.games.games.insert(history.games.games.begin() + 1, game_without_player());
    history.games.games.insert(history.games.games.begin(), game_without_player());
    EXPECT_EQ(compute_streak(history.games.games, std::nullopt, std::nullopt), 2);
}

// The filters are joined by "and", so a queue named by both lists is rejected. Empty lists differ
// from each other: an empty filter rejects every game, an empty exclusion rejects none.
TEST(GamePassesStatFilter, AppliesFilterExcludeAndChampionTogether) {
    struct Row {
        const char* what;
        TagStatCondition condition;
        G game;
        bool expected;
    };
    // Passing {} leaves a filter unset, while QueueIds{} sets it to a list without entries; the
    // table relies on that difference.
    auto with = [](std::optional<QueueIds> filter, std::optional<QueueIds> exclude,
                   std::optional<std::int32_t> champion) {
        auto c = stat("gameCount", ">", 0);
        c.mode_filter = std::move(filter);
        c.mode_exclude = std::move(exclude);
        c.champion_id = champion;
        return c;
    };
    const std::vector<Row> rows = {
        {"no filter", with({}, {}, {}), {.queue = 450}, true},
        {"in the filter", with(QueueIds{420, 440}, {}, {}), {.queue = 440}, true},
        {"outside the filter", with(QueueIds{420, 440}, {}, {}), {.queue = 450}, false},
        {"empty filter", with(QueueIds{}, {}, {}), {.queue = 420}, false},
        {"excluded", with({}, QueueIds{420, 440}, {}), {.queue = 420}, false},
        {"not excluded", with({}, QueueIds{420, 440}, {}), {.queue = 450}, true},
        {"empty exclude", with({}, QueueIds{}, {}), {.queue = 420}, true},
        {"right champion", with({}, {}, 901), {.champion = 901}, true},
        {"other champion", with({}, {}, 901), {.champion = 141}, false},
        {"filter and exclude both name the queue", with(QueueIds{420}, QueueIds{420}, {}), {.queue = 420}, false},
        {"champion right but queue excluded", with({}, QueueIds{420}, 901), {.queue = 420, .champion = 901}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(game_passes_stat_filter(row.condition, make_game(row.game)), row.expected);
    }
    EXPECT_FALSE(game_passes_stat_filter(with({}, {}, {}), game_without_player()));
}

// A rule tags when it is enabled, its scope admits the mode and at least one group has all its
// conditions met. An unknown metric or operator makes its condition false, which spoils that group
// but not the others.
TEST(EvaluateTag, RulesOverSmallHistories) {
    struct Row {
        const char* what;
        TagConfig rule;
        std::vector<G> games;
        // Matched against the rule's scope. Which games count is left to each condition's own
        // filters, so rows with mode 0 still count games from queue 420.
        std::int32_t mode;
        bool tagged;
    };
    // The empty group would hold, so a missing tag can come only from the switch.
    auto disabled = rule_of({{}});
    disabled.enabled = false;
    // The champion may be unset so that a row can show championGames failing without one, although
    // five games would satisfy >= 0.
    auto with_champion = [](std::string metric, std::optional<std::int32_t> champion, std::string op, double v,
                            std::optional<QueueIds> filter = std::nullopt) {
        auto c = stat(std::move(metric), std::move(op), v);
        c.champion_id = champion;
        c.mode_filter = std::move(filter);
        return c;
    };
    // 11 games in 450 plus 5 in 420 count as 11 and pass > 10; 10 in 450 plus 9 in 440 count as 10
    // and do not.
    auto excluding_ranked = [](double v) {
        auto c = stat("gameCount", ">", v);
        c.mode_exclude = QueueIds{420, 440};
        return c;
    };
    // When no game passes the filter the metric is 0: with queue 1700 alone kda == 0 holds, and
    // with an empty list winRate <= 0 holds.
    auto filtered = [](std::string metric, std::string op, double v, QueueIds filter) {
        auto c = stat(std::move(metric), std::move(op), v);
        c.mode_filter = std::move(filter);
        return c;
    };
    // The totals are 6 kills, 7 assists and 2 deaths, so kda is 13 / 2 = 6.5. Averaging game by
    // game would give (4 + 5) / 2 = 4.5 instead.
    const std::vector<G> kda_games = {{.kills = 5, .deaths = 2, .assists = 3}, {.kills = 1, .deaths = 0, .assists = 4}};
    // Without deaths the divisor counts as 1, so kda is 3 + 4 + 1 + 1 = 9.
    const std::vector<G> deathless = {{.kills = 3, .assists = 4}, {.kills = 1, .assists = 1}};

    // Three wins in eight give 37.5, so > 37 holds and == 38 does not. For the tolerance, 20005 /
    // 10000 = 2.0005 still equals 2.0, while 2.0015 does not. A lose streak holds when the signed
    // streak is at or below minus min; for the lowest 32-bit min that is 2147483648, too large for
    // 32 bits, so the negation must not be done in that width.
    const std::vector<Row> rows = {
        // Switch, scope and groups.
        {"disabled rule", disabled, {}, 0, false},
        {"mode scope, other mode", rule_of({{}}, TagScope::mode({420})), {}, 440, false},
        {"mode scope, that mode", rule_of({{}}, TagScope::mode({420})), {}, 420, true},
        {"empty mode scope", rule_of({{}}, TagScope::mode({})), {}, 0, false},
        {"global scope, mode 0", rule_of({{}}), {}, 0, true},
        {"global scope, any mode", rule_of({{}}), {}, 1700, true},
        {"no group", rule_of({}), {{.win = W}}, 0, false},
        {"only group empty", rule_of({{}}), {}, 0, true},
        {"first group fails, second passes", rule_of({{win_streak(5)}, {win_streak(1)}}), {{.win = W}}, 0, true},
        {"one failing condition fails its group", rule_of({{win_streak(1), lose_streak(1)}}), {{.win = W}}, 0, false},
        // Streak conditions.
        {"win streak reached", rule_of({{win_streak(3)}}), repeat(3, G{.win = W}), 0, true},
        {"win streak short", rule_of({{win_streak(3)}}), repeat(2, G{.win = W}), 0, false},
        {"lose streak reached", rule_of({{lose_streak(3)}}), repeat(4, G{.win = L}), 0, true},
        {"lose streak is not a win streak", rule_of({{lose_streak(3)}}), repeat(4, G{.win = W}), 0, false},
        {"win streak counted in its queues",
         rule_of({{win_streak(3, QueueIds{420, 440})}}),
         {{.queue = 450, .win = L}, {.queue = 420, .win = W}, {.queue = 420, .win = W}, {.queue = 440, .win = W}},
         0,
         true},
        {"lose streak with the lowest min does not overflow",
         rule_of({{lose_streak(std::numeric_limits<std::int32_t>::min())}}),
         {{.win = W}},
         0,
         true},
        {"min 0 holds on no game", rule_of({{win_streak(0), lose_streak(0)}}), {}, 0, true},
        // kda.
        {"kda sums before dividing", rule_of({{stat("kda", "==", 6.5)}}), kda_games, 0, true},
        {"kda is not above itself", rule_of({{stat("kda", ">", 6.5)}}), kda_games, 0, false},
        {"kda without deaths", rule_of({{stat("kda", "==", 9)}}), deathless, 0, true},
        {"kda of no passing game", rule_of({{filtered("kda", "==", 0, {1700})}}), kda_games, 0, true},
        // winRate.
        {"winRate above 37", rule_of({{stat("winRate", ">", 37)}}), three_of_eight(), 0, true},
        {"winRate is not rounded", rule_of({{stat("winRate", "==", 38)}}), three_of_eight(), 0, false},
        {"winRate exactly", rule_of({{stat("winRate", "==", 37.5)}}), three_of_eight(), 0, true},
        {"winRate of no passing game", rule_of({{filtered("winRate", "<=", 0, {})}}), three_of_eight(), 0, true},
        // Tolerance of "==".
        {"== within 0.001", rule_of({{stat("kda", "==", 2.0)}}), {{.kills = 20005, .deaths = 10000}}, 0, true},
        {"== outside 0.001", rule_of({{stat("kda", "==", 2.0)}}), {{.kills = 20015, .deaths = 10000}}, 0, false},
        // Unknown metric and operator.
        {"metric in capitals", rule_of({{stat("KDA", ">=", 0)}}), kda_games, 0, false},
        {"operator !=", rule_of({{stat("kda", "!=", 0)}}), kda_games, 0, false},
        {"operator =", rule_of({{stat("kda", "=", 6.5)}}), kda_games, 0, false},
        {"operator with a space", rule_of({{stat("kda", " >", 0)}}), kda_games, 0, false},
        {"bad condition fails only its group", rule_of({{stat("kda", "!=", 0)}, {}}), kda_games, 0, true},
        // Operators.
        {"<", rule_of({{stat("gameCount", "<", 3)}}), repeat(2, G{}), 0, true},
        {"< at equality", rule_of({{stat("gameCount", "<", 2)}}), repeat(2, G{}), 0, false},
        {"<= at equality", rule_of({{stat("gameCount", "<=", 2)}}), repeat(2, G{}), 0, true},
        {">= at equality", rule_of({{stat("gameCount", ">=", 2)}}), repeat(2, G{}), 0, true},
        // gameCount and championGames.
        {"more than 10 games outside ranked", rule_of({{excluding_ranked(10)}}),
         join(repeat(11, G{.queue = 450}), repeat(5, G{.queue = 420})), 0, true},
        {"exactly 10 games outside ranked", rule_of({{excluding_ranked(10)}}),
         join(repeat(10, G{.queue = 450}), repeat(9, G{.queue = 440})), 0, false},
        {"championGames without a champion", rule_of({{with_champion("championGames", std::nullopt, ">=", 0)}}),
         repeat(5, G{}), 0, false},
        {"championGames counts that champion in its queues",
         rule_of({{with_champion("championGames", 901, ">=", 5, QueueIds{420, 440})}}),
         join(join(repeat(3, G{.queue = 420, .champion = 901}), repeat(2, G{.queue = 440, .champion = 901})),
              repeat(4, G{.queue = 450, .champion = 901})),
         0, true},
        {"championGames short of five", rule_of({{with_champion("championGames", 901, ">=", 5, QueueIds{420, 440})}}),
         join(repeat(4, G{.queue = 420, .champion = 901}), repeat(6, G{.queue = 420, .champion = 10})), 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto tag = evaluate_tag(row.rule, make_history(row.games), row.mode);
        EXPECT_EQ(tag.has_value(), row.tagged);
        // Reading an empty optional is undefined, so the fields are compared only when there is a
        // tag. The name comes back unchanged because "tag" holds no placeholder.
        if (tag) {
            EXPECT_EQ(tag->tag_name, row.rule.name);
            EXPECT_EQ(tag->tag_desc, row.rule.desc);
            EXPECT_EQ(tag->good, row.rule.good);
        }
    }
}

// The extra game must not enter any total: two games, both won, give 2 and 100, where counting a
// third would give 3 and about 66.7. kda is (4 + 4) / (1 + 1) = 4.
TEST(EvaluateTag, SkipsGamesWithoutThePlayerInStatistics) {
    auto history = make_history(repeat(2, G{.win = W, .kills = 4, .deaths = 1}));
    history.games.games.push_back(game_without_player());
    EXPECT_TRUE(evaluate_tag(rule_of({{stat("gameCount", "==", 2)}}), history, 0));
    EXPECT_TRUE(evaluate_tag(rule_of({{stat("winRate", "==", 100)}}), history, 0));
    EXPECT_TRUE(evaluate_tag(rule_of({{stat("kda", "==", 4)}}), history, 0));
}

// The number is the streak over queues 420 and 440 without its sign, whatever games the rule
// itself counts. Each {N} is replaced, by a Chinese numeral up to 9 and by digits from 10 on. In
// the near-miss row only the inner {N} matches, so the braces around it stay.
TEST(EvaluateTag, ReplacesThePlaceholderWithTheRankedStreak) {
    struct Row {
        const char* what;
        std::string name;
        std::vector<G> games;
        std::string expected;
    };
    std::vector<Row> rows = {
        {"four losses", "{N}连败", repeat(4, G{.win = L}), "四连败"},
        {"twice", "{N}-{N}", repeat(2, G{.win = W}), "二-二"},
        {"alone", "{N}", repeat(3, G{.win = W}), "三"},
        {"without placeholder", "连胜", repeat(15, G{.win = W}), "连胜"},
        {"ten or more in digits", "{N}连胜", repeat(10, G{.win = W}), "10连胜"},
        {"twelve", "{N}连胜", repeat(12, G{.win = W}), "12连胜"},
        {"only ranked queues count, whatever the rule", "{N}",
         join(repeat(5, G{.queue = 450, .win = L}), repeat(2, G{.queue = 440, .win = W})), "二"},
        {"no ranked game", "{N}", repeat(3, G{.queue = 450}), "零"},
        {"a near miss is left alone", "{n} {N {N}}", repeat(1, G{.win = W}), "{n} {N 一}"},
    };
    const char* numerals[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    // Even lengths are wins and odd ones losses, which shows that the sign is dropped: k = 3 is a
    // streak of -3 and still reads 三. k = 0 builds no game and gives 零.
    for (std::size_t k = 0; k <= 9; ++k)
        rows.push_back({"numeral", "{N}", repeat(k, G{.win = k % 2 == 0}), numerals[k]});
    for (const auto& row : rows) {
        // The inner parentheses are needed: row.what + " " would add two character pointers, which
        // does not compile.
        SCOPED_TRACE(row.what + (" " + row.name));
        const auto tag = evaluate_tag(rule_of({{}}, TagScope::global(), row.name), make_history(row.games), 0);
        ASSERT_TRUE(tag.has_value());
        EXPECT_EQ(tag->tag_name, row.expected);
    }
}

TEST(EvaluateTag, BuiltInRules) {
    const auto rules = default_tag_configs();
    // Names come out in the order of the rules, and the comparisons below depend on it.
    auto tags_of = [&](const std::vector<G>& games) {
        std::vector<std::string> names;
        for (const auto& rule : rules)
            if (auto tag = evaluate_tag(rule, make_history(games), 420)) names.push_back(tag->tag_name);
        return names;
    };
    // Three ranked wins after a casual loss; eleven casual games; five Smolder ranked games.
    const auto games = join(join({{.queue = 450, .win = L}}, repeat(3, G{.queue = 420, .win = W, .champion = 901})),
                            join(repeat(2, G{.queue = 440, .win = L, .champion = 901}), repeat(10, G{.queue = 450})));
    // The win streak skips the casual loss in front and ends at the first ranked loss, after three
    // wins. Casual games add up to 1 + 10 = 11, games of champion 901 to 3 + 2 = 5.
    EXPECT_EQ(tags_of(games), (std::vector<std::string>{"三连胜", "娱乐", "小火龙"}));
    EXPECT_EQ(tags_of(repeat(3, G{.queue = 440, .win = L, .champion = 10})), (std::vector<std::string>{"三连败"}));
    EXPECT_TRUE(tags_of({}).empty());
}

TEST(RankTagJson, KeysInOrder) {
    EXPECT_EQ(kestrune::record::encode_record(RankTag{true, "三连胜", "d"}),
              R"({"good":true,"tagName":"三连胜","tagDesc":"d"})");
}
