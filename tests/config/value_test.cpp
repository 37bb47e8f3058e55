/*
 * Pins how a Value looks and compares in each form it takes: float text, debug text, equality,
 * payload access, and JSON in both directions. Several tests walk a table of rows and stream the
 * row's text, so a failure names its row. Float spellings are pinned first on their own and then
 * turn up again inside the debug and JSON texts.
 */
#include "config/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/float_text.h"

using namespace kestrune::config;
using Json = nlohmann::ordered_json;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Lets a row say list({1, "a"}) with bare literals, since each item converts to a Value by itself.
Value list(std::vector<Value> items) { return Value(Value::List(std::move(items))); }
Value map(Value::Map members) { return Value(std::move(members)); }

}  // namespace

// Digits are the fewest that read back as the same double, so 0.1 + 0.2 needs all seventeen. Plain
// notation holds up to 1e15 and down to 1e-5; 1e16 and 1e-6 already take an exponent. A whole
// number keeps ".0" in plain notation but not before an exponent.
TEST(FloatText, ShortestFormKeepsAFractionAndSwitchesToExponentsAtTheEdges) {
    struct Row {
        double value;
        const char* text;
    };
    const std::vector<Row> rows = {
        {1.0, "1.0"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {123.456, "123.456"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.5e16, "1.5e16"},
        {1e-5, "0.00001"},
        {1.25e-5, "0.0000125"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {9223372036854775808.0, "9.223372036854776e18"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
    };
    for (const auto& r : rows) EXPECT_EQ(shortest_float_text(r.value), r.text) << r.text;
}

// Differs from the shortest form at the small end: 0.0001 is still written out, but 1e-5 takes an
// exponent here, where the other form gives 0.00001. NaN and the infinities have names of their
// own.
TEST(FloatText, DebugFormUsesExponentsFrom1e16AndBelow1e4) {
    struct Row {
        double value;
        const char* text;
    };
    const std::vector<Row> rows = {
        {1.0, "1.0"},
        {0.5, "0.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e16"},
        {-1.5e16, "-1.5e16"},
        {1e-4, "0.0001"},
        {1e-5, "1e-5"},
        {2.5e-5, "2.5e-5"},
        {kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& r : rows) EXPECT_EQ(debug_float_text(r.value), r.text) << r.text;
}

TEST(ValueDebugText, WritesEachVariantAsItsNameAndPayload) {
    struct Row {
        Value value;
        std::string text;
    };
    const std::vector<Row> rows = {
        {Value(), "Null"},
        {Value(""), "String(\"\")"},
        {Value("中文 text"), "String(\"中文 text\")"},
        {Value(std::string("q\"b\\n\nr\rt\tz\0", 12)), "String(\"q\\\"b\\\\n\\nr\\rt\\tz\\0\")"},
        {Value("\x01\x7f\xc2\x85"), "String(\"\\u{1}\\u{7f}\\u{85}\")"},
        {Value("a\u2028b\u200bc\ufeff"), "String(\"a\\u{2028}b\\u{200b}c\\u{feff}\")"},
        {Value(-5), "Integer(-5)"},
        {Value(std::numeric_limits<std::int64_t>::min()), "Integer(-9223372036854775808)"},
        {Value(1.0), "Float(1.0)"},
        {Value(1e16), "Float(1e16)"},
        {Value(kNaN), "Float(NaN)"},
        {Value(true), "Boolean(true)"},
        {Value(false), "Boolean(false)"},
        {list({}), "List([])"},
        {list({1, "a", Value()}), "List([Integer(1), String(\"a\"), Null])"},
        {map({}), "Map({})"},
        {map({{"value", true}}), "Map({\"value\": Boolean(true)})"},
        {map({{"b", list({})}, {"a\"", 2.5}}), "Map({\"a\\\"\": Float(2.5), \"b\": List([])})"},
    };
    for (const auto& r : rows) EXPECT_EQ(r.value.debug_text(), r.text) << r.text;
}

TEST(ValueDebugText, DocumentIsItsMembersBetweenBraces) {
    EXPECT_EQ(debug_text(Document{}), "{}");
    EXPECT_EQ(debug_text(Document{{"a", Value()}, {"settings.auto.startMatchSwitch", map({{"value", true}})}}),
              "{\"a\": Null, \"settings.auto.startMatchSwitch\": Map({\"value\": Boolean(true)})}");
}

// NaN equals itself here, unlike a bare double, so documents holding it can be compared whole.
// Integer 1 and float 1.0 differ because their variants do. The two zeros are equal, so only a
// text comparison can tell their signs apart.
TEST(ValueEquality, ComparesVariantsAndPayloadsAndTreatsNaNAsItself) {
    EXPECT_EQ(Value(kNaN), Value(kNaN));
    EXPECT_EQ(list({kNaN, map({{"x", kNaN}})}), list({kNaN, map({{"x", kNaN}})}));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value("5"), Value(5));
    EXPECT_NE(Value(), Value(""));
    EXPECT_NE(Value(false), Value());
    EXPECT_NE(list({}), map({}));
    EXPECT_EQ(Value(0.0), Value(-0.0));
}

// Access never converts: an integer gives no float, and a float of 5.0 gives no integer. Looking
// up a member on something other than a map yields a null pointer, just as a missing key does.
TEST(ValueAccess, GivesThePayloadOfItsOwnVariantOnly) {
    const Value switch_value = map({{"value", true}});
    ASSERT_NE(switch_value.find("value"), nullptr);
    EXPECT_EQ(switch_value.find("value")->as_boolean(), true);
    EXPECT_EQ(switch_value.find("other"), nullptr);
    EXPECT_EQ(Value(true).find("value"), nullptr);
    EXPECT_EQ(Value(5).as_integer(), 5);
    EXPECT_EQ(Value(5).as_float(), std::nullopt);
    EXPECT_EQ(Value(5.0).as_integer(), std::nullopt);
    EXPECT_EQ(Value("x").as_string() ? *Value("x").as_string() : "", "x");
    EXPECT_EQ(Value(1).as_string(), nullptr);
    EXPECT_EQ(Value().kind(), Value::Kind::Null);
    EXPECT_EQ(list({}).kind(), Value::Kind::List);
}

// Integers that fit 64 signed bits stay integers; one step past either end, such as
// 9223372036854775808, becomes a float. A fraction or an exponent makes a float even when the
// value is whole, as in 5.0 and 1e3. Of two equal keys the later wins.
TEST(ValueJson, DecodesEveryJsonValueToTheFirstVariantThatTakesIt) {
    struct Row {
        const char* json;
        Value value;
    };
    const std::vector<Row> rows = {
        {"null", Value()},
        {"5", Value(5)},
        {"-5", Value(-5)},
        {"5.0", Value(5.0)},
        {"1e3", Value(1000.0)},
        {"9223372036854775807", Value(std::numeric_limits<std::int64_t>::max())},
        {"9223372036854775808", Value(9223372036854775808.0)},
        {"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
        {"-9223372036854775809", Value(-9223372036854775809.0)},
        {"184467440737095516160", Value(184467440737095516160.0)},
        {"\"5\"", Value("5")},
        {"true", Value(true)},
        {"[]", list({})},
        {"{\"value\":true}", map({{"value", true}})},
        {"{\"value\":[157,23,1]}", map({{"value", list({157, 23, 1})}})},
        {"{\"a\":1,\"a\":2}", map({{"a", 2}})},
    };
    for (const auto& r : rows) {
        auto decoded = Value::from_json(Json::parse(r.json));
        ASSERT_TRUE(decoded.has_value()) << r.json;
        EXPECT_EQ(*decoded, r.value) << r.json;
        EXPECT_EQ(decoded->kind(), r.value.kind()) << r.json;
    }
}

TEST(ValueJson, RefusesNestingDeeperThanTheReadersAllow) {
    // `depth` lists inside each other; the innermost holds `inner` (a scalar or nothing).
    const auto nested = [](int depth, const std::string& inner) {
        return Json::parse(std::string(static_cast<std::size_t>(depth), '[') + inner +
                           std::string(static_cast<std::size_t>(depth), ']'));
    };
    for (const char* inner : {"", "1", "{}"}) {
        // An empty map inside the lists is a level itself, so one list fewer reaches the same
        // depth. A scalar adds no level.
        const int extra = std::string(inner) == "{}" ? 1 : 0;
        EXPECT_TRUE(Value::from_json(nested(kMaxNesting - extra, inner)).has_value()) << inner;
        auto deep = Value::from_json(nested(kMaxNesting + 1 - extra, inner));
        ASSERT_FALSE(deep.has_value()) << inner;
        EXPECT_EQ(deep.error(), "recursion limit exceeded");
    }
}

TEST(ValueJson, EncodesCompactlyWithNullForNaNAndTheInfinities) {
    struct Row {
        Value value;
        const char* text;
    };
    const std::vector<Row> rows = {
        {Value(), "null"},
        {Value("a\"b\n中"), "\"a\\\"b\\n中\""},
        {Value(-7), "-7"},
        {Value(1.0), "1.0"},
        {Value(1e16), "1e16"},
        {Value(1.5e-7), "1.5e-7"},
        {Value(kNaN), "null"},
        {Value(kInf), "null"},
        {Value(-kInf), "null"},
        {Value(false), "false"},
        {list({1, list({}), map({})}), "[1,[],{}]"},
        {map({{"value", list({157, 23})}, {"b", Value()}}), "{\"b\":null,\"value\":[157,23]}"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.value.to_json_text(), r.text) << r.text;
        // The nlohmann form carries the same value.
        EXPECT_EQ(r.value.to_json(), Json::parse(r.text)) << r.text;
    }
    // Written as an assignment on purpose, so that it needs the implicit conversion from Value to
    // Json.
    Json converted = map({{"value", true}});
    EXPECT_EQ(converted.dump(), "{\"value\":true}");
}
