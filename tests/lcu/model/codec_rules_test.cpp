// The decoding rules every client record shares, one table per rule; each row is a
// small document and the exact message, position included.

#include <string>

#include <gtest/gtest.h>

#include "lcu/model/decode_case.h"
#include "lcu/model/records.h"

namespace kestrune::lcu::model {
namespace {

using testing::decode_ok;
using testing::expect_refusals;

// Runs small JSON documents through decode_document for one record type at a time and pins either
// the decoded value or the full error text. Tables of bad input go through expect_refusals, which
// compares the whole message, so a change of wording, number format or reported position breaks a
// row. Good input goes through decode_ok, which records a failure and returns an empty record when
// decoding fails. The tests share no state. Within a table, a row that unexpectedly decodes ends
// that table, while a wrong message lets the next row run.
TEST(CodecRules, AbsentRequiredKeyIsNamedFirstInDeclarationOrder) {
    // Absence can only be known at the closing brace, so the column is that of the brace: 2 for
    // the empty object, 8 after "id":1.
    expect_refusals<Queue>({
        {R"({})", "missing field `type` at line 1 column 2"},
        {R"({"id":1})", "missing field `type` at line 1 column 8"},
        {R"({"type":"x"})", "missing field `id` at line 1 column 12"},
        // Key matching is case-sensitive: "Type" is undeclared and skipped.
        {R"({"Type":"x","id":1})", "missing field `type` at line 1 column 19"},
    });
    // tagLine and summonerLevel are absent too, yet one key is named and decoding stops there.
    // Keys that did arrive, in whatever order, do not change which name comes first.
    expect_refusals<Summoner>({
        {R"({"puuid":"p","profileIconId":1})", "missing field `gameName` at line 1 column 31"},
    });
}

TEST(CodecRules, AbsentDefaultedKeyTakesItsDefault) {
    // The document leaves out queueTypeCn and tierCn, and both must come back empty instead of
    // failing the record.
    const auto queue =
        decode_ok<QueueInfo>(R"({"queueType":"q","division":"I","tier":"GOLD","highestDivision":"II",)"
                             R"("highestTier":"SILVER","isProvisional":true,"leaguePoints":75,"losses":3,"wins":4})");
    EXPECT_EQ(queue.queue_type_cn, "");
    EXPECT_EQ(queue.tier_cn, "");
    EXPECT_EQ(queue.tier, "GOLD");
    EXPECT_TRUE(queue.is_provisional);
    EXPECT_EQ(queue.wins, 4);

    // Timer has no required key, so an empty object equals a value-initialized Timer.
    const auto timer = decode_ok<Timer>("{}");
    EXPECT_EQ(timer, Timer{});
}

TEST(CodecRules, KeyGivenTwiceFailsBeforeItsValueIsRead) {
    // The column is the closing quote of the second key: in the first row 12 bytes come before it
    // and "type" fills 13 to 18. Failing there means the decoder must note a key as seen before it
    // touches the value.
    expect_refusals<Queue>({
        {R"({"type":"a","type":"a","id":1})", "duplicate field `type` at line 1 column 18"},
        {R"({"id":1,"id":1,"type":"a"})", "duplicate field `id` at line 1 column 12"},
        // The second value is malformed, but the duplicate comes first.
        {R"({"type":"a","type":nul)", "duplicate field `type` at line 1 column 18"},
    });
    // A defaulted key is held to the same rule, although leaving it out is fine, and repeating an
    // equal value does not help.
    expect_refusals<Timer>({
        {R"({"phase":"a","phase":"a"})", "duplicate field `phase` at line 1 column 20"},
    });
    // An undeclared key may come any number of times.
    const auto queue = decode_ok<Queue>(R"({"x":1,"type":"a","x":[2],"id":3,"x":{}})");
    EXPECT_EQ(queue, (Queue{"a", 3}));
}

TEST(CodecRules, KindsAreStrictWithoutConversion) {
    // A scalar of the wrong kind is reported at its last byte, so true in columns 9 to 12 gives
    // 12, while a list or an object is reported at its opening bracket, column 9. Minus zero
    // counts as an integer and prints as 0. Text is printed in escaped form, so a quote or line
    // break inside it cannot garble the message.
    expect_refusals<Queue>({
        {R"({"type":1,"id":1})", "invalid type: integer `1`, expected a string at line 1 column 9"},
        {R"({"type":-0,"id":1})", "invalid type: integer `0`, expected a string at line 1 column 10"},
        {R"({"type":1.5,"id":1})", "invalid type: floating point `1.5`, expected a string at line 1 column 11"},
        {R"({"type":true,"id":1})", "invalid type: boolean `true`, expected a string at line 1 column 12"},
        {R"({"type":null,"id":1})", "invalid type: null, expected a string at line 1 column 12"},
        {R"({"type":[],"id":1})", "invalid type: sequence, expected a string at line 1 column 9"},
        {R"({"type":{},"id":1})", "invalid type: map, expected a string at line 1 column 9"},
        {R"({"type":"a","id":"1"})", "invalid type: string \"1\", expected i32 at line 1 column 20"},
        {R"({"type":"a","id":false})", "invalid type: boolean `false`, expected i32 at line 1 column 22"},
        {R"({"type":"a","id":null})", "invalid type: null, expected i32 at line 1 column 21"},
        {R"({"type":"a","id":"a\"b\\c\n"})", R"(invalid type: string "a\"b\\c\n", expected i32 at line 1 column 28)"},
    });
    // Neither 0 and 1 nor the text "true" stands in for a boolean.
    expect_refusals<Stats>({
        {R"({"win":1})", "invalid type: integer `1`, expected a boolean at line 1 column 8"},
        {R"({"win":0})", "invalid type: integer `0`, expected a boolean at line 1 column 8"},
        {R"({"win":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 13"},
    });
    // A default replaces an absent key only. An explicit null is a value of the wrong kind, even
    // for keys that may be left out.
    expect_refusals<Timer>({
        {R"({"totalTimeInPhase":null})", "invalid type: null, expected f64 at line 1 column 24"},
        {R"({"totalTimeInPhase":"1"})", "invalid type: string \"1\", expected f64 at line 1 column 23"},
        {R"({"isInfinite":null})", "invalid type: null, expected a boolean at line 1 column 18"},
    });
    expect_refusals<GamesWrapper>({
        {R"({"games":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {R"({"games":{}})", "invalid type: map, expected a sequence at line 1 column 10"},
        {R"({"games":"[]"})", "invalid type: string \"[]\", expected a sequence at line 1 column 13"},
    });
    // The message names the record type that was expected at that depth: Session for the document
    // itself, GameData for the value inside it.
    expect_refusals<Session>({
        {R"(null)", "invalid type: null, expected struct Session at line 1 column 4"},
        {R"({"gameData":5})", "invalid type: integer `5`, expected struct GameData at line 1 column 13"},
        {R"({"gameData":"x"})", "invalid type: string \"x\", expected struct GameData at line 1 column 15"},
        {R"({"gameData":false})", "invalid type: boolean `false`, expected struct GameData at line 1 column 17"},
    });
}

// The last check uses 2 to the 64th power, one more than an unsigned 64-bit integer holds. A
// double represents it exactly, so plain equality works, as it does for the smaller values here.
TEST(CodecRules, FloatKeyTakesAnyNumber) {
    const auto timer =
        decode_ok<Timer>(R"({"adjustedTimeLeftInPhase":5,"internalNowInPhase":-1.25e2,"totalTimeInPhase":30000})");
    EXPECT_EQ(timer.adjusted_time_left_in_phase, 5.0);
    EXPECT_EQ(timer.internal_now_in_phase, -125.0);
    EXPECT_EQ(timer.total_time_in_phase, 30000.0);
    // Far beyond any integer kind, still a number for a float key.
    EXPECT_EQ(decode_ok<Timer>(R"({"phase":"x","totalTimeInPhase":18446744073709551616})").total_time_in_phase,
              18446744073709551616.0);
}

TEST(CodecRules, IntegersMustBeInRange) {
    // Both ends of each range are accepted. The 64-bit ends use the INT64 macros because C++ reads
    // -9223372036854775808 as a minus applied to a literal that no signed 64-bit type can hold.
    EXPECT_EQ(decode_ok<Queue>(R"({"type":"","id":-2147483648})").id, -2147483648);
    EXPECT_EQ(decode_ok<Queue>(R"({"type":"","id":2147483647})").id, 2147483647);
    EXPECT_EQ(decode_ok<Item>(R"({"id":9223372036854775807,"iconPath":""})").id, INT64_MAX);
    EXPECT_EQ(decode_ok<Item>(R"({"id":-9223372036854775808,"iconPath":""})").id, INT64_MIN);
    // One step past either end is "invalid value", not "invalid type": the kind was right and only
    // the size was wrong.
    expect_refusals<Queue>({
        {R"({"type":"","id":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 26"},
        {R"({"type":"","id":-2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 27"},
        {R"({"type":"","id":4000000000})", "invalid value: integer `4000000000`, expected i32 at line 1 column 26"},
    });
    // The digits are printed exactly as sent, even 30 of them, so the message cannot be built from
    // a number already converted to 64 bits or to a double.
    expect_refusals<Item>({
        {R"({"id":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 25"},
        {R"({"id":-9223372036854775809})",
         "invalid value: integer `-9223372036854775809`, expected i64 at line 1 column 26"},
        {R"({"id":123456789012345678901234567890})",
         "invalid value: integer `123456789012345678901234567890`, expected i64 at line 1 column 36"},
    });
}

TEST(CodecRules, FractionOrExponentIsAFloatEvenForAnIntegerKey) {
    // The spelling decides the kind, not the value, so 1.0 and 1e3 are refused although both are
    // whole. The message prints the converted number, 1e3 as 1000.0. 1e400 exceeds what a double
    // can hold, so it fails before kinds are compared, and at its first byte, column 17, instead
    // of its last.
    expect_refusals<Queue>({
        {R"({"type":"","id":1.0})", "invalid type: floating point `1.0`, expected i32 at line 1 column 19"},
        {R"({"type":"","id":1e3})", "invalid type: floating point `1000.0`, expected i32 at line 1 column 19"},
        {R"({"type":"","id":1E2})", "invalid type: floating point `100.0`, expected i32 at line 1 column 19"},
        {R"({"type":"","id":-0.5})", "invalid type: floating point `-0.5`, expected i32 at line 1 column 20"},
        {R"({"type":"","id":157.0})", "invalid type: floating point `157.0`, expected i32 at line 1 column 21"},
        {R"({"type":"","id":1e400})", "number out of range at line 1 column 17"},
    });
    expect_refusals<Item>({
        {R"({"id":1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 9"},
        {R"({"id":5.0})", "invalid type: floating point `5.0`, expected i64 at line 1 column 9"},
    });
}

TEST(CodecRules, ArrayFormTakesKeysByPosition) {
    // Elements are matched to keys in declaration order, type first and then id, with no names to
    // check them against.
    const auto queue = decode_ok<Queue>(R"(["RANKED", 420])");
    EXPECT_EQ(queue, (Queue{"RANKED", 420}));
    EXPECT_EQ(decode_ok<Timer>("[]"), Timer{});
    // The one element goes to the first declared key, and the remaining keys take their defaults
    // as they would in an object.
    const auto timer = decode_ok<Timer>("[12.5]");
    EXPECT_EQ(timer.adjusted_time_left_in_phase, 12.5);
    EXPECT_EQ(timer.phase, "");
    // Defaulted keys between the elements given and a required key take their defaults
    // on the way to the failure.
    expect_refusals<MatchHistory>({
        {R"(["HN10"])", "invalid length 3, expected struct MatchHistory with 4 elements at line 1 column 8"},
    });
    // The length in the message is the position of the required key that found no element, not the
    // number of elements given. That is why the single element above reports 3: two defaulted keys
    // were passed on the way to the fourth. "element" is singular when the record has one key.
    expect_refusals<GamesWrapper>({
        {R"([])", "invalid length 0, expected struct GamesWrapper with 1 element at line 1 column 2"},
    });
    // With no defaulted key to pass over, the reported length equals the number of elements given.
    expect_refusals<Queue>({
        {R"(["x"])", "invalid length 1, expected struct Queue with 2 elements at line 1 column 5"},
        {R"([])", "invalid length 0, expected struct Queue with 2 elements at line 1 column 2"},
    });
    // Nested array forms, and an element of the wrong kind at its position.
    const auto session = decode_ok<Session>(R"([[1, false, ["q", 2], [[3, "p"]], []], "InProgress"])");
    // The inner list fills the game data by position: its third element is the queue and its
    // fourth the first team, whose players are lists as well.
    EXPECT_EQ(session.game_data.queue, (Queue{"q", 2}));
    EXPECT_EQ(session.game_data.team_one, (std::vector<OnePlayer>{{3, "p"}}));
    EXPECT_EQ(session.phase, "InProgress");
    expect_refusals<Queue>({
        {R"([1, 2])", "invalid type: integer `1`, expected a string at line 1 column 2"},
    });
}

TEST(CodecRules, ArrayFormWithASurplusElementIsTrailingCharacters) {
    // The error points at the first byte after the comma that follows the last key's value.
    // Nothing from there on is parsed, so an unfinished object and a bare closing bracket get the
    // same message as a proper third element.
    expect_refusals<Queue>({
        {R"(["x", 1, 2])", "trailing characters at line 1 column 10"},
        {R"(["x",1,{"deep":[)", "trailing characters at line 1 column 8"},
        {R"(["x",1,])", "trailing characters at line 1 column 8"},
    });
    // Defaulted keys do not loosen the limit: Timer takes five elements at most, and the sixth
    // starts at column 23.
    expect_refusals<Timer>({
        {R"([1, 2, false, "p", 3, 4])", "trailing characters at line 1 column 23"},
    });
    // The surplus text is reported at its opening quote, column 34, because it is never read. A
    // text of the wrong kind is reported at its closing quote instead.
    expect_refusals<Summoner>({
        {R"(["Name", "TAG", 30, 4567, "p-1", "more"])", "trailing characters at line 1 column 34"},
    });
    // The last element a nested record: the surplus is still refused where it starts.
    expect_refusals<ParticipantIdentity>({
        {R"([[1,"a","b","c","d",2], 3])", "trailing characters at line 1 column 25"},
        {R"([{"accountId":1,"platformId":"","summonerName":"","gameName":"","tagLine":"","summonerId":2},{}])",
         "trailing characters at line 1 column 94"},
    });
}

TEST(CodecRules, DocumentMustHoldOneValueAndOnlyWhitespaceAround) {
    EXPECT_EQ(decode_ok<Queue>(" \t\r\n{\"type\":\"a\",\"id\":1} \n\t\r "), (Queue{"a", 1}));
    // A column is the number of bytes consumed on the line, so empty input ends at column 0 and
    // three blanks at column 3. The row with a NUL byte passes its length of 20 explicitly, since
    // a view made from the bare literal would stop at the NUL and hide the trailing byte.
    expect_refusals<Queue>({
        {R"({"type":"a","id":1} x)", "trailing characters at line 1 column 21"},
        {R"({"type":"a","id":1}{})", "trailing characters at line 1 column 20"},
        {"{\"type\":\"a\",\"id\":1}\n\n  ,", "trailing characters at line 3 column 3"},
        {std::string_view("{\"type\":\"a\",\"id\":1}\0", 20), "trailing characters at line 1 column 20"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {R"({"type":"a")", "EOF while parsing an object at line 1 column 11"},
    });
    // Unit accepts null and nothing else, not even an empty object or empty text.
    expect_refusals<Unit>({
        {"null null", "trailing characters at line 1 column 6"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{}", "invalid type: map, expected unit at line 1 column 1"},
        {"\"\"", "invalid type: string \"\", expected unit at line 1 column 2"},
        {"0", "invalid type: integer `0`, expected unit at line 1 column 1"},
    });
    EXPECT_TRUE(decode_document<Unit>(" null\n").has_value());
    // A record type is not needed at the top: a plain JSON string is a full document, but the same
    // word without quotes is not JSON.
    expect_refusals<std::string>({
        {R"("ChampSelect" "x")", "trailing characters at line 1 column 15"},
        {"ChampSelect", "expected value at line 1 column 1"},
    });
    EXPECT_EQ(decode_ok<std::string>(R"("Champ\u0053elect")"), "ChampSelect");
}

TEST(CodecRules, UndeclaredValuesAreSkippedWholeButMustBeWellFormed) {
    // The "type":7 inside the skipped object must not be taken for the record's own key, which
    // would fail as an integer. Skipping has to end exactly at the matching bracket for the later
    // keys to be found.
    const auto queue =
        decode_ok<Queue>(R"({"a":{"b":[1,2,{"c":null,"type":7}],"d":"e"},"type":"t","f":[[[]]],"id":2,"g":-1.5e-3})");
    EXPECT_EQ(queue, (Queue{"t", 2}));
    // Skipping still checks the grammar, and each error sits where the text breaks: tru fails at
    // column 27, on the brace that stands where the e should be.
    expect_refusals<Queue>({
        {R"({"type":"t","id":2,"x":{"y":"unterminated}})", "EOF while parsing a string at line 1 column 43"},
        {R"({"type":"t","id":2,"x":[1,}]})", "expected value at line 1 column 27"},
        {R"({"type":"t","id":2,"x":tru})", "expected value at line 1 column 27"},
        {R"({"type":"t","id":2,"x":{1:2}})", "key must be a string at line 1 column 25"},
    });
}

TEST(CodecRules, EscapesInKeysAndTextsAreResolved) {
    const auto queue = decode_ok<Queue>(R"({"t\u0079pe":"a\u00e9\ud83d\ude00\n\"","\u0069d":1})");
    EXPECT_EQ(queue.type, "a\xc3\xa9\xf0\x9f\x98\x80\n\"");
    EXPECT_EQ(queue.id, 1);
    // A high surrogate without its partner is reported at its backslash, column 10, a lone low one
    // at the byte after its escape, column 16. Bytes that are not UTF-8 and raw control characters
    // are refused at the byte itself.
    expect_refusals<Queue>({
        {R"({"type":"\ud800x","id":1})", "invalid unicode code point at line 1 column 10"},
        {R"({"type":"\udc00","id":1})", "invalid unicode code point at line 1 column 16"},
        {"{\"type\":\"\xff\",\"id\":1}", "invalid UTF-8 in a string at line 1 column 10"},
        {"{\"type\":\"a\tb\",\"id\":1}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
    });
}

TEST(CodecRules, NestingDeeperThan127TypedLevelsFails) {
    // The top value is level 1; levels of any JSON value count, skipped ones do not.
    const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    EXPECT_TRUE(decode_document<Json>(nested(127)).has_value());
    // The error comes at the 128th opening bracket, before any closing bracket is read.
    const auto too_deep = decode_document<Json>(nested(128));
    ASSERT_FALSE(too_deep.has_value());
    EXPECT_EQ(too_deep.error(), "recursion limit exceeded at line 1 column 128");
    // The vector is level 1 and its Json elements carry on the same count. If each element started
    // counting afresh, the 128 levels on the next line would pass.
    EXPECT_TRUE(decode_document<std::vector<Json>>(nested(127)).has_value());
    EXPECT_FALSE(decode_document<std::vector<Json>>(nested(128)).has_value());

    // Skipped values nest without limit and without using up the native stack.
    const std::string deep = R"({"type":"t","x":)" + nested(200000) + R"(,"id":1})";
    // The id stands after the 200000 nested lists, so the skip must also come out at the right
    // depth to find it.
    EXPECT_EQ(decode_ok<Queue>(deep), (Queue{"t", 1}));
    // Builds 100000 nested objects around a 0. The last brace added closes the record itself, not
    // one of the nested objects.
    const std::string deep_objects = R"({"type":"t","id":1,"x":)" + [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += R"({"k":)";
        s += "0";
        s += std::string(100000, '}');
        return s;
    }() + "}";
    EXPECT_EQ(decode_ok<Queue>(deep_objects), (Queue{"t", 1}));
}

TEST(CodecRules, FirstProblemInDocumentOrderWins) {
    expect_refusals<Queue>({
        // A wrong kind before a missing key and before malformed text.
        {R"({"type":5,"x":[)", "invalid type: integer `5`, expected a string at line 1 column 9"},
        // Malformed text in a skipped value before a wrong kind.
        {R"({"x":[1 2],"type":5})", "expected `,` or `]` at line 1 column 9"},
        // A missing key at the closing brace before trailing text.
        {R"({"id":1} x)", "missing field `type` at line 1 column 8"},
        // A wrong container kind is refused at its opening bracket, before its contents.
        {R"({"type":["unterminated)", "invalid type: sequence, expected a string at line 1 column 9"},
    });
    // Both rows hold the same two faults in opposite order, and the one that comes first in the
    // text is reported each time.
    expect_refusals<GamesWrapper>({
        {R"({"games":[{"mvp":1}, null]})", "invalid type: integer `1`, expected a string at line 1 column 18"},
        {R"({"games":[null, {"mvp":1}]})", "invalid type: null, expected struct Game at line 1 column 14"},
    });
}

TEST(CodecRules, PositionCountsLinesAndTheBytesOfTheLine) {
    expect_refusals<Queue>({
        {"{\n  \"type\": 5\n}", "invalid type: integer `5`, expected a string at line 2 column 11"},
        {"{\n  \"type\": \"\xc3\xa9\xc3\xa9\",\n  \"id\": 1.5\n}",
         "invalid type: floating point `1.5`, expected i32 at line 3 column 11"},
        {"{\r\n\"type\":\"a\"\r\n}", "missing field `id` at line 3 column 1"},
        {"{\n", "EOF while parsing an object at line 2 column 0"},
    });
}

}  // namespace
}  // namespace kestrune::lcu::model
