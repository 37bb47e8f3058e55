/*
 * Checks how lists of tag rules are read from JSON and written back, comparing output and error
 * messages as exact text. The table tests build their inputs with small string helpers and send
 * each row through one checker, which parses, converts, and then compares either the rewritten
 * list or the error. A row that reads is also read a second time from its expected text, so reader
 * and writer are held to each other. The last two tests work on the built-in rules instead,
 * covering their exact content and number values at the extremes.
 */
#include "analysis/user_tag/tag_config_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/user_tag/default_tag_configs.h"

using namespace kestrune::analysis::user_tag;

namespace {

// One rule list holding a single rule whose scope and triggers are the given JSON texts.
std::string rule(const std::string& scope, const std::string& triggers) {
    // Both arguments are spliced in as raw JSON, so a text scope must bring its own quotes:
    // `R"("global")"` yields `"scope":"global"`. The keys stand in the order the writer emits
    // them, which lets the same helper build inputs and expected outputs.
    return R"([{"id":"r1","name":"n","desc":"d","good":true,"enabled":true,"scope":)" + scope + R"(,"triggers":)" +
           triggers + R"(,"isDefault":false}])";
}

// Triggers are a list of groups and each group is a list of conditions, hence the double brackets:
// the given condition becomes the sole member of a single group.
std::string with_condition(const std::string& condition) { return rule(R"("global")", "[[" + condition + "]]"); }

// The inner text must be the full object form with its six keys in written order when this builds
// an expected result, because the comparison is made on text.
std::string stat_written(const std::string& inner) { return with_condition(R"({"stat":)" + inner + "}"); }

// Rows fill this by position, so reordering the fields would change the meaning of every table
// below.
struct Case {
    const char* what;
    std::string input;
    // Selects the branch taken in `check` and, with it, how `expected` is interpreted.
    bool reads;
    std::string expected;  // the written list when it reads, else the error text
};

// Must return void, since the ASSERT macros leave the function with a plain return. That return
// ends only the current row, so the calling loop still goes on to the next one.
void check(const Case& c) {
    // The assertions below are shared by all rows, so a failure's own location would not tell
    // which row caused it.
    SCOPED_TRACE(c.what);
    // Inputs have to be well-formed JSON; the errors expected in the tables concern the shape and
    // range of values, not syntax.
    const auto parsed = Json::parse(c.input);
    const auto configs = tag_configs_from_json(parsed);
    if (c.reads) {
        // Has to be an ASSERT: the lines after it dereference `configs`, which is only valid when
        // it holds a value.
        ASSERT_TRUE(configs.has_value()) << configs.error();
        // A text comparison also pins key order, explicit nulls and number format, none of which a
        // comparison of parsed values would notice.
        EXPECT_EQ(serialize_tag_configs(*configs), c.expected);
        // What was written reads back to the same rules.
        const auto again = tag_configs_from_json(Json::parse(c.expected));
        ASSERT_TRUE(again.has_value()) << again.error();
        // Compares structures rather than text. For example, a streak read without `mode_filter`
        // must equal the one read back from `"mode_filter":null`.
        EXPECT_EQ(*again, *configs);
    } else {
        // On an unexpected success the message shows the rules the input was taken for.
        ASSERT_FALSE(configs.has_value()) << serialize_tag_configs(*configs);
        EXPECT_EQ(configs.error(), c.expected);
    }
}

// Written form of a streak given only `min` 3: absent filters are spelled out as null. Streak keys
// use underscores, while stat keys use capitals inside the word.
const std::string kEmptyStreak = R"({"min":3,"mode_filter":null,"champion_id":null})";
// The inputs give the value as 3, but it is held as a floating point number and written as 3.0.
const std::string kStatKda =
    R"({"metric":"kda","operator":">=","value":3.0,"championId":null,"modeFilter":null,"modeExclude":null})";

}  // namespace

// A scope is a bare name or an object with exactly one key. `global` carries no content, so only
// null is accepted beside it, while `mode` needs a list, which may be empty. The id 4294967296 is
// 2^32, whose low 32 bits are all zero, so it must be refused before narrowing or it would turn
// into 0.
TEST(TagConfigJson, ScopeForms) {
    // Triggers stay empty in all these rows, so the scope alone decides the outcome.
    const std::vector<Case> cases = {
        {"global as text", rule(R"("global")", "[]"), true, rule(R"("global")", "[]")},
        {"global with null content", rule(R"({"global":null})", "[]"), true, rule(R"("global")", "[]")},
        {"mode with ids", rule(R"({"mode":[420,440]})", "[]"), true, rule(R"({"mode":[420,440]})", "[]")},
        {"mode with no id", rule(R"({"mode":[]})", "[]"), true, rule(R"({"mode":[]})", "[]")},
        {"mode as bare text", rule(R"("mode")", "[]"), false, "invalid type: unit variant, expected newtype variant"},
        {"mode with null", rule(R"({"mode":null})", "[]"), false, "invalid type: null, expected a sequence"},
        {"mode with a text", rule(R"({"mode":"420"})", "[]"), false,
         R"(invalid type: string "420", expected a sequence)"},
        {"mode id out of range", rule(R"({"mode":[4294967296]})", "[]"), false,
         "invalid value: integer `4294967296`, expected i32"},
        {"global with content", rule(R"({"global":1})", "[]"), false,
         "invalid type: integer `1`, expected unit variant"},
        {"empty object", rule("{}", "[]"), false, "invalid value: map, expected map with a single key"},
        {"two alternatives", rule(R"({"global":null,"mode":[]})", "[]"), false,
         "invalid value: map, expected map with a single key"},
        {"capitalised name", rule(R"("Global")", "[]"), false, "unknown variant `Global`, expected `global` or `mode`"},
        {"unknown name as object", rule(R"({"modes":[1]})", "[]"), false,
         "unknown variant `modes`, expected `global` or `mode`"},
        {"null", rule("null", "[]"), false, "invalid type: null, expected enum TagScope"},
        {"a number", rule("7", "[]"), false, "invalid type: integer `7`, expected enum TagScope"},
    };
    for (const auto& c : cases) check(c);
}

// Only `min` is required, and it must be an integer within 32 signed bits: 2147483647 reads,
// 2147483648 does not, and 3.0 is refused despite being whole. An empty `mode_filter` stays
// distinct from an absent one. Values that are present are checked before missing keys are
// reported, so a bad `champion_id` wins over an absent `min`.
TEST(TagConfigJson, StreakConditions) {
    // Misspelled keys are skipped rather than refused: `modeFilter` inside a streak leaves
    // `mode_filter` null. A streak must be an object, unlike a stat condition, which also reads
    // from an array.
    const std::vector<Case> cases = {
        {"min only", with_condition(R"({"winStreak":{"min":3}})"), true,
         with_condition(R"({"winStreak":)" + kEmptyStreak + "}")},
        {"both filters", with_condition(R"({"loseStreak":{"champion_id":901,"min":2,"mode_filter":[420]}})"), true,
         with_condition(R"({"loseStreak":{"min":2,"mode_filter":[420],"champion_id":901}})")},
        {"null filters are absent", with_condition(R"({"winStreak":{"min":3,"mode_filter":null,"champion_id":null}})"),
         true, with_condition(R"({"winStreak":)" + kEmptyStreak + "}")},
        {"empty filter stays empty", with_condition(R"({"winStreak":{"min":3,"mode_filter":[]}})"), true,
         with_condition(R"({"winStreak":{"min":3,"mode_filter":[],"champion_id":null}})")},
        {"the stat key is not the streak key", with_condition(R"({"winStreak":{"min":3,"modeFilter":[420]}})"), true,
         with_condition(R"({"winStreak":)" + kEmptyStreak + "}")},
        {"no min", with_condition(R"({"winStreak":{}})"), false, "missing field `min`"},
        {"min as float", with_condition(R"({"winStreak":{"min":3.0}})"), false,
         "invalid type: floating point `3.0`, expected i32"},
        {"min above range", with_condition(R"({"winStreak":{"min":2147483648}})"), false,
         "invalid value: integer `2147483648`, expected i32"},
        {"min below range", with_condition(R"({"winStreak":{"min":-2147483649}})"), false,
         "invalid value: integer `-2147483649`, expected i32"},
        {"min at the bounds",
         rule(R"("global")", R"([[{"winStreak":{"min":-2147483648}},{"loseStreak":{"min":2147483647}}]])"), true,
         rule(R"("global")", R"([[{"winStreak":{"min":-2147483648,"mode_filter":null,"champion_id":null}},)"
                             R"({"loseStreak":{"min":2147483647,"mode_filter":null,"champion_id":null}}]])")},
        {"min as text", with_condition(R"({"winStreak":{"min":"3"}})"), false,
         R"(invalid type: string "3", expected i32)"},
        {"bad value before missing key", with_condition(R"({"winStreak":{"champion_id":true}})"), false,
         "invalid type: boolean `true`, expected i32"},
        {"bare name", with_condition(R"("winStreak")"), false, "invalid type: unit variant, expected newtype variant"},
        {"array form refused", with_condition(R"({"winStreak":[3,null,null]})"), false,
         "invalid type: sequence, expected struct StreakCondition"},
        {"null content", with_condition(R"({"loseStreak":null})"), false,
         "invalid type: null, expected struct StreakCondition"},
        {"unknown condition", with_condition(R"({"streak":{"min":3}})"), false,
         "unknown variant `streak`, expected one of `winStreak`, `loseStreak`, `stat`"},
        {"condition as number", with_condition("3"), false, "invalid type: integer `3`, expected enum TagCondition"},
        {"condition with two keys", with_condition(R"({"winStreak":{"min":3},"stat":[]})"), false,
         "invalid value: map, expected map with a single key"},
    };
    for (const auto& c : cases) check(c);
}

// The array form is positional: metric, operator, value, championId, modeFilter, modeExclude. It
// needs exactly six elements, with null standing for an absent filter, and it is written back as
// an object. Metric and operator are kept as plain text, so `KDA` and `!=` survive reading
// unchanged.
TEST(TagConfigJson, StatConditions) {
    // Rows with two faults fix which one is reported. Members are visited in sorted key order, not
    // input order, so `modeExclude` comes before `modeFilter` and its text value gives the error
    // although `modeFilter` is also wrong.
    const std::vector<Case> cases = {
        {"object form", with_condition(R"({"stat":{"metric":"kda","operator":">=","value":3}})"), true,
         stat_written(kStatKda)},
        {"array form", with_condition(R"({"stat":["kda",">=",3,null,null,null]})"), true, stat_written(kStatKda)},
        {"array form with filters", with_condition(R"({"stat":["winRate","<",50.5,7,[420],[]]})"), true,
         stat_written(
             R"({"metric":"winRate","operator":"<","value":50.5,"championId":7,"modeFilter":[420],"modeExclude":[]})")},
        {"five elements", with_condition(R"({"stat":["kda",">=",3,null,null]})"), false,
         "invalid length 5, expected struct TagStatCondition with 6 elements"},
        {"seven elements", with_condition(R"({"stat":["kda",">=",3,null,null,null,null]})"), false,
         "invalid length 7, expected fewer elements in array"},
        {"whole value written with one decimal",
         with_condition(R"({"stat":{"metric":"gameCount","operator":">","value":10}})"), true,
         stat_written(
             R"({"metric":"gameCount","operator":">","value":10.0,"championId":null,"modeFilter":null,"modeExclude":null})")},
        {"fractional value kept", with_condition(R"({"stat":{"metric":"kda","operator":"==","value":0.1}})"), true,
         stat_written(
             R"({"metric":"kda","operator":"==","value":0.1,"championId":null,"modeFilter":null,"modeExclude":null})")},
        {"value as text", with_condition(R"({"stat":{"metric":"kda","operator":">","value":"10"}})"), false,
         R"(invalid type: string "10", expected f64)"},
        {"value as null", with_condition(R"({"stat":{"metric":"kda","operator":">","value":null}})"), false,
         "invalid type: null, expected f64"},
        {"unknown metric and operator are kept",
         with_condition(R"({"stat":{"metric":"KDA","operator":"!=","value":1.5}})"), true,
         stat_written(
             R"({"metric":"KDA","operator":"!=","value":1.5,"championId":null,"modeFilter":null,"modeExclude":null})")},
        {"the streak key is not the stat key",
         with_condition(R"({"stat":{"metric":"kda","operator":">=","value":3,"mode_filter":[420]}})"), true,
         stat_written(kStatKda)},
        {"missing operator", with_condition(R"({"stat":{"metric":"kda","value":3}})"), false,
         "missing field `operator`"},
        {"metric checked before value (sorted keys)",
         with_condition(R"({"stat":{"value":"x","metric":1,"operator":">"}})"), false,
         "invalid type: integer `1`, expected a string"},
        {"modeExclude checked before modeFilter",
         with_condition(R"({"stat":{"metric":"kda","operator":">","value":1,"modeFilter":5,"modeExclude":"x"}})"),
         false, R"(invalid type: string "x", expected a sequence)"},
        {"bare name", with_condition(R"("stat")"), false, "invalid type: unit variant, expected newtype variant"},
        {"content as text", with_condition(R"({"stat":"kda"})"), false,
         R"(invalid type: string "kda", expected struct TagStatCondition)"},
    };
    for (const auto& c : cases) check(c);
}

// One faulty rule fails the whole list; the good rules around it are not returned. Keys are
// matched by exact case, so a stray `Id` holding a number does not disturb `id`.
TEST(TagConfigJson, RuleRecords) {
    // Expected result for the array form too: a rule read from eight positional elements is
    // written as an object.
    const std::string good_rule = rule(R"("global")", "[]");
    // Backslashes inside these raw strings belong to the JSON, not to C++: `\n` is two characters
    // here and becomes a line break only when parsed. The writer escapes it again, but leaves the
    // slash and non-ASCII text as they are.
    const std::vector<Case> cases = {
        {"top level must be a list", R"({"id":"r1"})", false, "invalid type: map, expected a sequence"},
        {"top level null", "null", false, "invalid type: null, expected a sequence"},
        {"empty list", "[]", true, "[]"},
        {"empty group and triggers", rule(R"("global")", "[[]]"), true, rule(R"("global")", "[[]]")},
        {"keys in any order, unknown keys skipped at every level",
         R"([{"zzz":{"deep":[1,2]},"isDefault":true,"triggers":[[{"winStreak":{"min":1,"extra":null}}]],)"
         R"("scope":"global","enabled":false,"good":false,"desc":"说明","name":"{N}连胜","id":"x","Id":5}])",
         true,
         R"([{"id":"x","name":"{N}连胜","desc":"说明","good":false,"enabled":false,"scope":"global",)"
         R"("triggers":[[{"winStreak":{"min":1,"mode_filter":null,"champion_id":null}}]],"isDefault":true}])"},
        {"array form", R"([["r1","n","d",true,true,"global",[],false]])", true, good_rule},
        {"array form with nine elements", R"([["r1","n","d",true,true,"global",[],false,1]])", false,
         "invalid length 9, expected fewer elements in array"},
        {"array form with seven elements", R"([["r1","n","d",true,true,"global",[]]])", false,
         "invalid length 7, expected struct TagConfig with 8 elements"},
        {"array form null for a required text", R"([[null,"n","d",true,true,"global",[],false]])", false,
         "invalid type: null, expected a string"},
        {"no isDefault",
         R"([{"id":"r1","name":"n","desc":"d","good":true,"enabled":true,"scope":"global","triggers":[]}])", false,
         "missing field `isDefault`"},
        {"no id and no isDefault",
         R"([{"name":"n","desc":"d","good":true,"enabled":true,"scope":"global","triggers":[]}])", false,
         "missing field `id`"},
        {"desc sorts before name",
         R"([{"id":"r1","name":1,"desc":2,"good":true,"enabled":true,"scope":"global","triggers":[],"isDefault":false}])",
         false, "invalid type: integer `2`, expected a string"},
        {"enabled sorts before triggers",
         R"([{"id":"r1","name":"n","desc":"d","good":true,"enabled":0,"scope":"global","triggers":{},"isDefault":false}])",
         false, "invalid type: integer `0`, expected a boolean"},
        {"good as number",
         R"([{"id":"r1","name":"n","desc":"d","good":1,"enabled":true,"scope":"global","triggers":[],"isDefault":false}])",
         false, "invalid type: integer `1`, expected a boolean"},
        {"id as null",
         R"([{"id":null,"name":"n","desc":"d","good":true,"enabled":true,"scope":"global","triggers":[],"isDefault":false}])",
         false, "invalid type: null, expected a string"},
        {"triggers as object", rule(R"("global")", "{}"), false, "invalid type: map, expected a sequence"},
        {"group as object", rule(R"("global")", R"([{"winStreak":{"min":1}}])"), false,
         "invalid type: map, expected a sequence"},
        {"rule as text", R"(["rule"])", false, R"(invalid type: string "rule", expected struct TagConfig)"},
        {"second of three rules faulty",
         R"([["a","n","d",true,true,"global",[],false],["b","n","d",true,true,"global",[],"no"],)"
         R"(["c","n","d",true,true,"global",[],false]])",
         false, R"(invalid type: string "no", expected a boolean)"},
        {"texts escaped, Chinese unchanged",
         R"([{"id":"a\"b\\c\n\u0001","name":"连胜\t","desc":"é/","good":true,"enabled":true,"scope":"global","triggers":[],"isDefault":false}])",
         true,
         R"([{"id":"a\"b\\c\n\u0001","name":"连胜\t","desc":"é/","good":true,"enabled":true,"scope":"global","triggers":[],"isDefault":false}])"},
    };
    for (const auto& c : cases) check(c);
}

TEST(TagConfigJson, BuiltInRulesAreWrittenExactly) {
    const auto rules = default_tag_configs();
    // Stops the test before any indexing: the fixed positions below and the six-entry `rows` table
    // both rely on this size.
    ASSERT_EQ(rules.size(), 6u);
    // Serializing a single rule gives the bare object, without the list brackets that
    // `serialize_tag_configs` adds.
    EXPECT_EQ(rules[0].serialize(),
              R"({"id":"default_streak_win","name":"{N}连胜","desc":"最近胜率较高的大腿玩家哦","good":true,)"
              R"("enabled":true,"scope":"global","triggers":[[{"winStreak":{"min":3,"mode_filter":[420,440],)"
              R"("champion_id":null}}]],"isDefault":true})");
    EXPECT_EQ(rules[2].serialize(),
              R"({"id":"default_casual","name":"娱乐","desc":"排位比例较少的玩家哦,请宽容一点","good":false,)"
              R"("enabled":true,"scope":"global","triggers":[[{"stat":{"metric":"gameCount","operator":">",)"
              R"("value":10.0,"championId":null,"modeFilter":null,"modeExclude":[420,440]}}]],"isDefault":true})");
    EXPECT_EQ(rules[3].serialize(),
              R"({"id":"default_special_smolder","name":"小火龙","desc":"该玩家使用上述英雄比例较高","good":false,)"
              R"("enabled":true,"scope":"global","triggers":[[{"stat":{"metric":"championGames","operator":">=",)"
              R"("value":5.0,"championId":901,"modeFilter":[420,440],"modeExclude":null}}]],"isDefault":true})");

    // Holds just the fields that differ between rules; what they share is asserted directly in the
    // loop.
    struct Row {
        const char* id;
        const char* name;
        const char* desc;
        bool good;
    };
    const Row rows[] = {
        {"default_streak_win", "{N}连胜", "最近胜率较高的大腿玩家哦", true},
        {"default_streak_loss", "{N}连败", "最近连败的玩家哦", false},
        {"default_casual", "娱乐", "排位比例较少的玩家哦,请宽容一点", false},
        {"default_special_smolder", "小火龙", "该玩家使用上述英雄比例较高", false},
        {"default_special_kayn", "凯隐", "该玩家使用上述英雄比例较高", false},
        {"default_special_kayle", "天使", "该玩家使用上述英雄比例较高", false},
    };
    // Belongs to rules 3 to 5, hence the index `i - 3` below: rule 3 has 901, rule 4 has 141 and
    // rule 5 has 10.
    const std::int32_t champions[] = {901, 141, 10};
    for (std::size_t i = 0; i < rules.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(rules[i].id, rows[i].id);
        EXPECT_EQ(rules[i].name, rows[i].name);
        EXPECT_EQ(rules[i].desc, rows[i].desc);
        EXPECT_EQ(rules[i].good, rows[i].good);
        EXPECT_TRUE(rules[i].enabled);
        EXPECT_TRUE(rules[i].is_default);
        EXPECT_TRUE(rules[i].scope.is_global());
        // This and the next check guard the `[0][0]` access that follows.
        ASSERT_EQ(rules[i].triggers.size(), 1u);
        ASSERT_EQ(rules[i].triggers[0].size(), 1u);
        if (i >= 3) {
            // `std::get` throws if the condition is of another kind, so the test also fails when a
            // rule changes its type of condition.
            const auto& stat = std::get<TagStatCondition>(rules[i].triggers[0][0]);
            EXPECT_EQ(stat.champion_id, champions[i - 3]);
        }
    }
    const auto& loss = std::get<LoseStreak>(rules[1].triggers[0][0]).streak;
    // Rule 1 is not among those compared as text above, so its content is checked here. The outer
    // parentheses keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(loss, (StreakCondition{3, QueueIds{420, 440}, std::nullopt}));
    // The whole list reads back from what it writes.
    EXPECT_EQ(tag_configs_from_json(Json::parse(serialize_tag_configs(rules))).value(), rules);
}

TEST(TagConfigJson, NumbersOfEveryWidth) {
    // An unsigned integer beyond the signed range is still a number for "value".
    const auto big = tag_configs_from_json(
        Json::parse(with_condition(R"({"stat":{"metric":"kda","operator":">","value":18446744073709551615}})")));
    ASSERT_TRUE(big.has_value()) << big.error();
    // The input is 2^64 - 1, which a double cannot hold exactly. Both sides round to 2^64, so
    // exact equality holds.
    EXPECT_EQ(std::get<TagStatCondition>(big->at(0).triggers[0][0]).value, 18446744073709551615.0);

    // Very large and very small values are written so that they read back the same.
    for (double v : {1e300, -2.5e-300, 123456789.125, 0.30000000000000004}) {
        // A fresh list each round, so nothing but the value under test differs from the defaults.
        auto rules = default_tag_configs();
        // Rule 2 is used because its only condition is a stat. `std::get` returns a reference, so
        // the assignment changes the rule in place.
        std::get<TagStatCondition>(rules[2].triggers[0][0]).value = v;
        const auto back = tag_configs_from_json(Json::parse(serialize_tag_configs(rules)));
        ASSERT_TRUE(back.has_value()) << back.error();
        // Equality is exact on purpose: 0.30000000000000004 needs 17 significant digits, and
        // writing it as 0.3 would read back as a different double.
        EXPECT_EQ(std::get<TagStatCondition>(back->at(2).triggers[0][0]).value, v);
    }

    // A value that is not finite is written as null.
    auto rules = default_tag_configs();
    std::get<TagStatCondition>(rules[2].triggers[0][0]).value = std::numeric_limits<double>::infinity();
    // Only the writing is checked, since JSON has no spelling for infinity and the reader refuses
    // null for `value`; such a rule does not load again.
    EXPECT_NE(rules[2].serialize().find(R"("value":null)"), std::string::npos);
}
