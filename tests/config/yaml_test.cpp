/*
 * Checks the YAML side of the configuration from the bottom up: how one plain scalar resolves, how
 * whole texts decode or fail, and how documents are written. The reader tests compare against
 * hand-built documents or exact error texts. The writer is checked once against its literal
 * output, then mainly by writing a document, parsing the result and comparing it with the
 * original. Those round trips rely on Value equality, which keeps variants apart and treats NaN as
 * equal to itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "config/yaml_reader.h"
#include "config/yaml_scalar.h"
#include "config/yaml_writer.h"

using namespace kestrune::config;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

Value list(std::vector<Value> items) { return Value(Value::List(std::move(items))); }
Value map(Value::Map members) { return Value(std::move(members)); }

// gtest's ASSERT macros need a void function, so this one records the failure and goes on with an
// empty document. The caller's own comparison then still runs without touching a missing value.
Document read(std::string_view text) {
    auto document = parse_config_yaml(text);
    EXPECT_TRUE(document.has_value()) << text << "\n-> " << document.error();
    return document.value_or(Document{});
}

// When the text parses after all, the result is an empty string, so a comparison with an expected
// message fails as well.
std::string read_error(std::string_view text) {
    auto document = parse_config_yaml(text);
    EXPECT_FALSE(document.has_value()) << text;
    return document.has_value() ? std::string() : document.error();
}

std::string written(const Document& document) {
    auto text = write_config_yaml(document);
    EXPECT_TRUE(text.has_value()) << (text ? "" : text.error());
    return text.value_or("");
}

// ASSERT leaves this helper before back is dereferenced, but it does not stop the calling test.
void expect_round_trip(const Document& document) {
    const std::string text = written(document);
    auto back = parse_config_yaml(text);
    ASSERT_TRUE(back.has_value()) << text << "\n-> " << back.error();
    EXPECT_EQ(*back, document) << "written as:\n" << text << "read back as: " << debug_text(*back);
}

// Texts that a careless writer would let read back as something else.
const std::vector<std::string> kTrickyTexts = {
    "",
    "5",
    "-5",
    "+5",
    "007",
    "-0",
    "true",
    "True",
    "FALSE",
    "yes",
    "no",
    "on",
    "~",
    "null",
    "Null",
    "NULL",
    "1e3",
    "1E+3",
    ".5",
    "5.",
    ".inf",
    "-.Inf",
    ".nan",
    ".NaN",
    "0x10",
    "0o17",
    "0b11",
    "1_000",
    "a: b",
    "a:",
    ":",
    "- a",
    "-",
    "? x",
    "#x",
    "x #y",
    "---",
    "...",
    "--- x",
    "@x",
    "`x",
    "%x",
    "!x",
    "&x",
    "*x",
    "[a]",
    "{a: b}",
    "'quoted'",
    "\"double\"",
    "a'b",
    " leading",
    "trailing ",
    " ",
    "tab\there",
    "multi\nline",
    "trailing break\n",
    "\n",
    "\n\n",
    "\nleading break",
    "  \n  x",
    "two\n\nbreaks\n\n",
    " lead\nand space ",
    "cr\rhere",
    "crlf\r\nhere",
    "nel\u0085here",
    "ls\u2028here",
    "ps\u2029",
    "\x01"
    "ctrl",
    std::string("nul\0here", 8),
    "\u00a0nbsp",
    "\ufeffbom",
    "中文设置",
    "emoji 😀",
    "mixed 中文\n第二行",
    std::string(300, 'x') + " long " + std::string(300, 'y'),
};

}  // namespace

TEST(YamlScalar, ResolvesPlainScalarsByTheCoreSchema) {
    EXPECT_TRUE(std::holds_alternative<PlainNull>(resolve_plain_scalar("")));
    EXPECT_TRUE(std::holds_alternative<PlainNull>(resolve_plain_scalar("~")));
    EXPECT_TRUE(std::holds_alternative<PlainNull>(resolve_plain_scalar("NULL")));
    EXPECT_EQ(std::get<bool>(resolve_plain_scalar("True")), true);
    EXPECT_EQ(std::get<bool>(resolve_plain_scalar("FALSE")), false);
    EXPECT_EQ(std::get<std::int64_t>(resolve_plain_scalar("+12")), 12);
    EXPECT_EQ(std::get<std::int64_t>(resolve_plain_scalar("-0")), 0);
    EXPECT_EQ(std::get<std::int64_t>(resolve_plain_scalar("0o17")), 15);
    EXPECT_EQ(std::get<std::int64_t>(resolve_plain_scalar("0x1F")), 31);
    // Whole numbers try the signed type first, then the unsigned one, then double. This is the
    // largest unsigned value, and one more, in the next check, becomes a double.
    EXPECT_EQ(std::get<PlainUnsigned>(resolve_plain_scalar("18446744073709551615")).value,
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("18446744073709551616")), 18446744073709551616.0);
    // A negative number has no unsigned step to fall back on, so one below the signed minimum goes
    // straight to double, where it rounds to -2^63.
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("-9223372036854775809")), -9223372036854775808.0);
    // Hex and octal overflow the same way: 1 followed by sixteen hex zeros is 16^16, which is
    // 2^64, and 2 * 8^21 in the next check is the same number.
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("0x10000000000000000")), 18446744073709551616.0);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("0o2000000000000000000000")), 18446744073709551616.0);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar(".5")), 0.5);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("5.")), 5.0);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("-1E+3")), -1000.0);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("+.INF")), kInf);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("-.inf")), -kInf);
    EXPECT_TRUE(std::isnan(std::get<double>(resolve_plain_scalar(".NAN"))));
    // Out of range is not an error: too large gives an infinity with the number's sign, too small
    // gives zero.
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("1e400")), kInf);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("-1e400")), -kInf);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("1e-400")), 0.0);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar(std::string(400, '9'))), kInf);
    EXPECT_EQ(std::get<double>(resolve_plain_scalar("0." + std::string(400, '0') + "1")), 0.0);
    // The 400 digits alone, about 1.1e399, exceed a double, but the exponent brings the value back
    // to about 1.1e19. Range may therefore be judged only after the exponent is applied.
    EXPECT_EQ(std::get<double>(resolve_plain_scalar(std::string(400, '1') + "e-380")),
              std::stod(std::string(400, '1') + "e-380"));
    // Near misses stay text: mixed case such as tRUE, a sign before hex or .nan, a prefix or
    // exponent without digits, and spaces around a number.
    for (const char* text :
         {"tRUE", "NuLL", "yes", "-0x1",  "0x",    "0o",    "0o8", "0b1", "1_000", ".",   "-",  "+", "e5",
          ".e5",  "1e",   "1e+", "1.2.3", "-.nan", "+.nan", "inf", "nan", "0x1p3", "1,5", " 5", "5 "})
        EXPECT_TRUE(std::holds_alternative<PlainText>(resolve_plain_scalar(text))) << text;
}

// Quotes or a tag settle the type before the plain rules apply, so '5', !!str 5 and ! 5 are all
// strings. The value of "big" would fit an unsigned integer, but it decodes to a float because it
// is past the signed range. A literal block keeps its last line break.
TEST(YamlReader, DecodesScalarsToTheFirstVariantThatTakesThem) {
    const Document document = read(
        "int: 5\n"
        "quoted: '5'\n"
        "double_quoted: \"true\"\n"
        "float: 5.5\n"
        "integral_float: 1.0\n"
        "inf: .inf\n"
        "bool: true\n"
        "empty:\n"
        "tilde: ~\n"
        "word: null\n"
        "text: hello world\n"
        "big: 9223372036854775808\n"
        "small: -9223372036854775809\n"
        "literal: |\n  line one\n  line two\n"
        "tagged: !!str 5\n"
        "tagged_float: !!float 5\n"
        "non_specific: ! 5\n");
    EXPECT_EQ(document.at("int"), Value(5));
    EXPECT_EQ(document.at("quoted"), Value("5"));
    EXPECT_EQ(document.at("double_quoted"), Value("true"));
    EXPECT_EQ(document.at("float"), Value(5.5));
    EXPECT_EQ(document.at("integral_float"), Value(1.0));
    EXPECT_EQ(document.at("inf"), Value(kInf));
    EXPECT_EQ(document.at("bool"), Value(true));
    EXPECT_EQ(document.at("empty"), Value());
    EXPECT_EQ(document.at("tilde"), Value());
    EXPECT_EQ(document.at("word"), Value());
    EXPECT_EQ(document.at("text"), Value("hello world"));
    EXPECT_EQ(document.at("big"), Value(9223372036854775808.0));
    EXPECT_EQ(document.at("small"), Value(-9223372036854775809.0));
    EXPECT_EQ(document.at("literal"), Value("line one\nline two\n"));
    EXPECT_EQ(document.at("tagged"), Value("5"));
    EXPECT_EQ(document.at("tagged_float"), Value(5.0));
    EXPECT_EQ(document.at("non_specific"), Value("5"));
    EXPECT_TRUE(std::isnan(*read("n: .nan").at("n").as_float()));
}

// Top-level keys keep their source text, so 5, true and ~ serve as names here, though the same
// keys are refused inside a nested map. Quotes are not part of the key: 'q' and q are one key, and
// the later value, 2, stays.
TEST(YamlReader, TakesTopLevelKeysAsTheirTextAndLetsALaterDuplicateWin) {
    const Document document = read("5: five\ntrue: yes\n~: tilde\n'q': 1\nq: 2\n");
    EXPECT_EQ(document, (Document{{"5", "five"}, {"true", "yes"}, {"~", "tilde"}, {"q", 2}}));
    EXPECT_EQ(read("a: 1\nb: 2\na: 3\n"), (Document{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(read("m: {k: 1, k: 2}"), (Document{{"m", map({{"k", 2}})}}));
}

// An alias decodes to the full value of its anchor, so b equals a. CRLF line ends and a leading
// byte order mark leave no trace in keys or values.
TEST(YamlReader, ReadsNestedCollectionsAndAliases) {
    EXPECT_EQ(read("settings.auto.pickChampionSlice:\n  value:\n  - 157\n  - 23\n"),
              (Document{{"settings.auto.pickChampionSlice", map({{"value", list({157, 23})}})}}));
    EXPECT_EQ(read("a: []\nb: {}\nc: [1, [x, {'5': ~}]]\n"),
              (Document{{"a", list({})}, {"b", map({})}, {"c", list({1, list({"x", map({{"5", Value()}})})})}}));
    EXPECT_EQ(read("a: &x [1, 2]\nb: *x\n"), (Document{{"a", list({1, 2})}, {"b", list({1, 2})}}));
    EXPECT_EQ(read("a: 1\r\nb: x\r\n"), (Document{{"a", 1}, {"b", "x"}}));
    // The literal is split because a hex escape takes every hex digit that follows, and the "a"
    // would be read as part of \xbf.
    EXPECT_EQ(read("\xef\xbb\xbf"
                   "a: 1\n"),
              (Document{{"a", 1}}));
}

// The "---" marker is enough to make an empty root count as an empty document. Without it the same
// emptiness is an end-of-file error, and a root spelled null is a type error, as the next test
// shows.
TEST(YamlReader, ReadsARootLeftEmptyAsAnEmptyDocument) {
    EXPECT_EQ(read("---\n"), Document{});
    EXPECT_EQ(read("--- \n# nothing here\n"), Document{});
    EXPECT_EQ(read("{}"), Document{});
}

TEST(YamlReader, FailsWithTheTextOfEachKindOfBadFile) {
    struct Row {
        const char* text;
        std::string error;
    };
    // A wrong root or top-level key gets a message naming what was found. Bad types, keys or tags
    // inside a member's value all give this one text, however deep they sit. An unknown alias
    // keeps its own message with a position.
    const std::string no_variant = kNoVariantError;
    const std::vector<Row> rows = {
        {"", "EOF while parsing a value"},
        {"# only a comment\n\n", "EOF while parsing a value"},
        {"a: 1\n---\nb: 2\n", "deserializing from YAML containing more than one document is not supported"},
        {"---\n---\n", "deserializing from YAML containing more than one document is not supported"},
        {"- a\n- b\n", "invalid type: sequence, expected a map"},
        {"just text\n", "invalid type: string \"just text\", expected a map"},
        {"'5'\n", "invalid type: string \"5\", expected a map"},
        {"null\n", "invalid type: unit value, expected a map"},
        {"~\n", "invalid type: unit value, expected a map"},
        {"5\n", "invalid type: integer `5`, expected a map"},
        {"true\n", "invalid type: boolean `true`, expected a map"},
        {"? [a]\n: b\n", "invalid type: sequence, expected a string"},
        {"? {a: b}\n: c\n", "invalid type: map, expected a string"},
        {"a:\n  5: x\n", no_variant},
        {"a: {true: x}\n", no_variant},
        {"a: {~: x}\n", no_variant},
        {"a: [1, {b: c, 7: d}]\n", no_variant},
        {"a: {? [x] : y}\n", no_variant},
        {"a: !custom x\n", no_variant},
        {"a: !!int 5.5\n", no_variant},
        {"a: !!map [1]\n", no_variant},
        {"a: *nowhere\n", "unknown anchor at line 1 column 4"},
    };
    for (const auto& r : rows) EXPECT_EQ(read_error(r.text), r.error) << r.text;
}

TEST(YamlReader, ReportsSyntaxErrorsWithTheirPosition) {
    EXPECT_EQ(read_error("a: [1, 2\n"),
              "did not find expected ',' or ']' at line 2 column 1, while parsing a flow sequence at line 1 column 4");
    EXPECT_EQ(read_error("a: 1\n b: 2\n"), "mapping values are not allowed in this context at line 2 column 3");
    EXPECT_FALSE(read_error("a: \"\xff\"\n").empty());
    EXPECT_FALSE(read_error("a: \x01\n").empty());
}

TEST(YamlReader, BoundsNestingAndAliasExpansion) {
    // Builds lists within lists under the key "a". The document's own mapping does not count, so
    // exactly kMaxNesting lists still pass.
    const auto nested = [](int depth) {
        return "a: " + std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    // A value as deep as the JSON decoder takes, under the document's own mapping.
    EXPECT_EQ(read(nested(kMaxNesting)).size(), 1u);
    EXPECT_EQ(read_error(nested(kMaxNesting + 1)), "recursion limit exceeded");
    // Far past the limit the answer must still be the same error, not an exhausted stack.
    EXPECT_EQ(read_error(nested(100000)), "recursion limit exceeded");

    // Each line holds ten aliases to the line before: a has 10 scalars, b stands for 100, and j
    // for 10^10. The text is short and shallow, so the nesting limit would not catch it; expansion
    // has a limit of its own.
    std::string laughs = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
    for (char c = 'b'; c <= 'j'; ++c) {
        laughs += std::string(1, c) + ": &" + c + " [";
        for (int i = 0; i < 10; ++i) laughs += std::string(i ? ", *" : "*") + static_cast<char>(c - 1);
        laughs += "]\n";
    }
    EXPECT_EQ(read_error(laughs), "repetition limit exceeded");
}

// Members come out in key order. Quotes appear where the plain form would read back as another
// type, as with the string '5' and the key 'null'. The "|-" header drops the final line break,
// since "one\ntwo" has none.
TEST(YamlWriter, WritesEachVariantInItsFileForm) {
    EXPECT_EQ(written({}), "{}\n");
    const std::string text = written({{"null", Value()},
                                      {"empty", ""},
                                      {"digit", "5"},
                                      {"int", -7},
                                      {"float", 1.0},
                                      {"nan", kNaN},
                                      {"inf", kInf},
                                      {"ninf", -kInf},
                                      {"huge", 1e300},
                                      {"bool", false},
                                      {"list", list({})},
                                      {"map", map({})},
                                      {"lines", "one\ntwo"}});
    EXPECT_EQ(text,
              "bool: false\n"
              "digit: '5'\n"
              "empty: ''\n"
              "float: 1.0\n"
              "huge: 1e300\n"
              "inf: .inf\n"
              "int: -7\n"
              "lines: |-\n  one\n  two\n"
              "list: []\n"
              "map: {}\n"
              "nan: .nan\n"
              "ninf: -.inf\n"
              "'null': null\n");
}

TEST(YamlWriter, ReadsBackTrickyTextsAsTheSameTexts) {
    for (const auto& s : kTrickyTexts) {
        // PrintToString shows control characters as escapes, so a failing text can be recognised
        // in the log.
        SCOPED_TRACE(testing::PrintToString(s));
        expect_round_trip({{s, s}});
        // The same text is also tried as a nested key and as a list item, where indentation and
        // the surrounding syntax differ from the top level.
        expect_round_trip({{"nested", map({{s, list({s, map({{s, s}})})}})}});
    }
}

// Whole floats such as 1.0 and 1e15 must not come back as integers, because equality compares the
// variant too. The sign of -0.0 is outside this check, as both zeros compare equal.
TEST(YamlWriter, ReadsBackEveryVariantAsItself) {
    expect_round_trip({
        {"null", Value()},
        {"ints", list({0, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()})},
        {"floats", list({1.0, -0.0, 0.1, 1e16, 1e15, 1e-5, 1e-7, 5e-324, 1.7976931348623157e308, 9223372036854775808.0,
                         kNaN, kInf, -kInf})},
        {"bools", list({true, false})},
        {"empty_list", list({})},
        {"empty_map", map({})},
        {"nested", list({list({}), list({list({1})}), map({{"a", list({map({})})}})})},
        {"switch", map({{"value", true}})},
        {"slice", map({{"value", list({157, 23, 1})}})},
        {"userTags",
         list({map({{"name", "连胜"}, {"enabled", true}, {"conditions", list({map({{"type", "streak"}})})}})})},
    });
}

TEST(YamlWriter, ReadsBackRandomTexts) {
    // Random texts over the characters that steer YAML's quoting and line handling.
    const std::vector<std::string> fragments = {
        " ", "\n", "\t", "\r", ":", "#",  "-",      "'",      "\"",     "\\",   "?",    "!",   "&",
        "*", "[",  "]",  "{",  "}", ",",  "|",      ">",      "%",      "@",    "`",    "~",   ".",
        "0", "1",  "e",  "x",  "a", "中", "\u0085", "\u2028", "\ufeff", "\x01", "null", "true"};
    // The seed is fixed and the standard defines this generator's output, so a failing round comes
    // up again on the next run. Each text joins 0 to 11 fragments, which includes the empty text.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string s;
        const int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) s += fragments[rng() % fragments.size()];
        SCOPED_TRACE(testing::PrintToString(s));
        expect_round_trip({{s, s}, {"l", list({s})}, {"m", map({{s, s}})}});
        // A failed ASSERT only returns from the helper, so the loop has to stop itself, or one
        // fault could flood the log with up to 3000 reports.
        if (HasFailure()) break;
    }
}

// The bytes 0xff and 0xfe never occur in UTF-8, so the writer has to return an error rather than a
// text.
TEST(YamlWriter, RefusesTextThatIsNotUtf8) {
    auto text = write_config_yaml({{"bad", std::string("\xff\xfe")}});
    EXPECT_FALSE(text.has_value());
}
