/*
 * Checks the two rules for settings values that need no store: which default a key gets from its
 * ending, and when a value counts as a switch. Both tests are tables of inputs and expected
 * results run through a single function.
 */
#include "config/defaults.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kestrune::config;

// The ending has to match exactly: "autoSwitches" and "Switch.extra" contain the word but do not
// end with it, and "enabled" differs in case, so all three get the empty string. The bare word
// "Switch" is enough.
TEST(DefaultConfigValue, FollowsTheKeysEndingWithCase) {
    struct Row {
        std::string key;
        Value value;
    };
    const Value empty_list = Value(Value::List{});
    const std::vector<Row> rows = {
        {"settings.auto.startMatchSwitch", false},
        {"featureEnabled", false},
        {"Switch", false},
        {"Enabled", false},
        {"settings.auto.pickChampionSlice", empty_list},
        {"settings.auto.banChampionSlice", empty_list},
        {"List", empty_list},
        {"someArray", empty_list},
        {"matchHistoryCount", ""},
        {"userTags", ""},
        {"", ""},
        {"settings.auto.startMatchswitch", ""},
        {"autoSwitches", ""},
        {"Switch.extra", ""},
        {"enabled", ""},
        {"slice", ""},
    };
    for (const auto& r : rows) {
        const Value v = default_config_value(r.key);
        EXPECT_EQ(v, r.value) << r.key;
        // false, the empty list and the empty string are different kinds, so this pins the type as
        // well.
        EXPECT_EQ(v.kind(), r.value.kind()) << r.key;
    }
}

// At most one map is opened: {"value": true} gives true, but a map inside a map gives nothing.
// Texts and numbers are not converted, so "true" and 1 give nothing too, and a map without the
// exact key "value" is no switch.
TEST(ReadSwitchValue, ReadsABooleanOrAMapWhoseValueIsABoolean) {
    struct Row {
        Value value;
        std::optional<bool> expected;
    };
    const std::vector<Row> rows = {
        {true, true},
        {false, false},
        {Value(Value::Map{{"value", true}}), true},
        {Value(Value::Map{{"value", false}, {"other", 1}}), false},
        {Value(), std::nullopt},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {1, std::nullopt},
        {1.0, std::nullopt},
        {Value(Value::List{true}), std::nullopt},
        {Value(Value::Map{}), std::nullopt},
        {Value(Value::Map{{"Value", true}}), std::nullopt},
        {Value(Value::Map{{"value", "true"}}), std::nullopt},
        {Value(Value::Map{{"value", Value(Value::List{true})}}), std::nullopt},
        {Value(Value::Map{{"value", Value(Value::Map{{"value", true}})}}), std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(read_switch_value(r.value), r.expected) << r.value.debug_text();
}
