// The module evaluated in a real, contained Lua state and its table read into records.

#include <cmath>

#include <gtest/gtest.h>

#include "core/record/codec.h"
#include "fandom/aram_module.h"

namespace kestrune::fandom {
namespace {

// Sets only the two damage values; the other stats keep the state of a fresh record, so a
// comparison also proves that they were not filled in.
AramBalance record_of(double dealt, double taken) {
    AramBalance r;
    r.dmg_dealt = dealt;
    r.dmg_taken = taken;
    return r;
}

// Small bounds keep the hostile cases quick; the program's are 256 MiB and 10 s.
LuaLimits test_limits() {
    // 32 << 20 is 32 MiB. The cases below depend on these bounds: the 0.3 s in the expected
    // time-out text is this 300 ms, and the huge string is chosen to exceed this memory.
    LuaLimits limits;
    limits.max_memory = std::size_t{32} << 20;
    limits.max_time = std::chrono::milliseconds(300);
    return limits;
}

// Our own module in the real one's shape: champions by name, each with id and stats.
constexpr const char* kModule = R"lua(-- <pre>
return {
  ["Aatrox"] = { ["id"] = 266, ["apiname"] = "Aatrox",
    ["stats"] = { ["hp_base"] = 650, ["aram"] = { ["dmg_dealt"] = 1.05, ["dmg_taken"] = 0.95, ["healing"] = "1.1" } } },
  ["Ahri"] = { ["id"] = "103", ["stats"] = { ["hp_base"] = 590 } },
  ["Akali"] = { ["id"] = 84.9, ["stats"] = { ["aram"] = {} } },
  ["Odd"] = { ["id"] = "7", ["stats"] = { ["aram"] = { ["healing"] = 0/0, ["shielding"] = 1/0,
    ["tenacity"] = true, ["ability_haste"] = 10, ["dmg_dealt"] = true } } },
  [12] = { id = 12, stats = { aram = { mana_regen = -0.5 } } },
  [true] = { id = 8, stats = { aram = {} } },
  ["Number"] = 5,
  ["Big"] = { id = 3000000000, stats = { aram = {} } },
  ["Bool"] = { id = true, stats = { aram = {} } },
  ["Meta"] = setmetatable({ stats = { aram = {} } }, { __index = function(t, k) if k == "id" then return 9 end end }),
  ["Raises"] = setmetatable({ stats = { aram = {} } }, { __index = function() error("no") end }),
}
)lua";

// An entry counts only if its key is a string or a number, its id can be read as a 32-bit integer
// and it has a stats.aram table. The key true, the plain number 5, the id 3000000000 and the
// boolean id are therefore skipped. An entry whose id lookup raises an error is skipped too,
// without failing the rest of the module.
TEST(EvaluateAramModule, ReadsEveryQualifyingEntryOfTheModule) {
    auto map = evaluate_aram_module(kModule, test_limits());
    ASSERT_TRUE(map.has_value()) << map.error();
    EXPECT_EQ(map->size(), 5u);  // 266, 84, 7, 12, 9

    const AramBalance& aatrox = map->at(266);
    EXPECT_EQ(aatrox.dmg_dealt, 1.05);
    EXPECT_EQ(aatrox.dmg_taken, 0.95);
    // The module gives this value as the string "1.1"; numeric strings are read as numbers, for
    // stats as for ids.
    EXPECT_EQ(aatrox.healing, 1.1);
    EXPECT_FALSE(aatrox.shielding.has_value());
    EXPECT_FALSE(map->contains(103));  // no stats.aram: no record

    // The id 84.9 loses its fraction. An empty aram table still makes a record, with 1.0 for both
    // damage values and no other stat.
    EXPECT_EQ(map->at(84), record_of(1.0, 1.0));
    const AramBalance& odd = map->at(7);
    // 0/0 and 1/0 are float divisions in Lua and raise no error. The record keeps NaN and infinity
    // as they are; only the JSON below turns them into null.
    EXPECT_TRUE(std::isnan(*odd.healing));
    EXPECT_TRUE(std::isinf(*odd.shielding));
    // A boolean is not taken as a number, so dmg_dealt keeps its default of 1.0 and tenacity stays
    // absent.
    EXPECT_EQ(odd.dmg_dealt, 1.0);
    EXPECT_EQ(odd.ability_haste, 10.0);
    EXPECT_FALSE(odd.tenacity.has_value());
    // The record uses the plain form for whole floats, hence 1 and 10 without a fraction part. The
    // fields follow the table's order, and absent stats are written as null instead of being left
    // out.
    EXPECT_EQ(record::encode_record(odd),
              R"({"dmg_dealt":1,"dmg_taken":1,"healing":null,"shielding":null,"ability_haste":10,)"
              R"("mana_regen":null,"energy_regen":null,"attack_speed":null,"movement_speed":null,"tenacity":null})");
    EXPECT_EQ(map->at(12).mana_regen, -0.5);
    EXPECT_TRUE(map->contains(9));  // id through __index
}

TEST(EvaluateAramModule, OfTwoEntriesWithOneIdTheLaterInTheWalkWins) {
    // 5.5 is cut to 5, so both entries claim the same id. The second replaces the first as a
    // whole, which leaves one record with 2.0.
    auto map = evaluate_aram_module(
        "{ { id = 5, stats = { aram = { dmg_dealt = 1 } } }, { id = 5.5, stats = { aram = { dmg_dealt = 2 } } } }",
        test_limits());
    ASSERT_TRUE(map.has_value()) << map.error();
    ASSERT_EQ(map->size(), 1u);
    EXPECT_EQ(map->at(5).dmg_dealt, 2.0);
}

TEST(AramBalanceJson, WritesShortestRoundTripNumbers) {
    // 0.1 + 0.2 is not the double nearest to 0.3, so it needs all 17 digits to read back as the
    // same value. The large number and the negative zero check the exponent and the sign.
    AramBalance record = record_of(1.05, 0.1 + 0.2);
    record.healing = 1e20;
    record.shielding = -0.0;
    EXPECT_EQ(record::encode_record(record),
              R"({"dmg_dealt":1.05,"dmg_taken":0.30000000000000004,"healing":1e+20,"shielding":-0,)"
              R"("ability_haste":null,"mana_regen":null,"energy_regen":null,"attack_speed":null,)"
              R"("movement_speed":null,"tenacity":null})");
}

TEST(EvaluateAramModule, FailsWithTheTextOfEachKindOfFailure) {
    // A source may be a bare expression or a chunk with its own return. A chunk that returns
    // nothing counts as nil, and the message tells integers from other numbers. ChampionData is
    // the chunk name that Lua puts before the line number. An error object that is not a string
    // has no text of its own, so its type is named instead.
    const struct {
        const char* source;
        const char* error_start;
        const char* error_part;
    } cases[] = {
        {"", "error converting Lua nil to table", ""},
        {"return", "error converting Lua nil to table", ""},
        {"local x = 1", "error converting Lua nil to table", ""},
        {"42", "error converting Lua integer to table", ""},
        {"4.5", "error converting Lua number to table", ""},
        {"'text'", "error converting Lua string to table", ""},
        {"true", "error converting Lua boolean to table", ""},
        {"function() end", "error converting Lua function to table", ""},
        {"{", "syntax error: ChampionData:1:", ""},
        {"error('boom')", "runtime error: ChampionData:1: boom", "stack traceback"},
        {"error({})", "runtime error: (error object is a table value)", ""},
    };
    for (const auto& c : cases) {
        auto result = evaluate_aram_module(c.source, test_limits());
        // error() may be read only on a failed result, so this check has to end the test before
        // the lines below use it.
        ASSERT_FALSE(result.has_value()) << c.source;
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << c.source << " -> " << result.error();
        EXPECT_NE(result.error().find(c.error_part), std::string::npos) << result.error();
    }
}

// Downloaded code: each hostile module ends with its error text, and the next evaluation
// works as before.
TEST(EvaluateAramModule, ContainsHostileModules) {
    // This text follows from max_time in test_limits, so the two must change together.
    const std::string out_of_time = "runtime error: the module ran longer than 0.3 s";
    // The file, os and debug functions are absent, so using them raises an ordinary runtime error
    // that names them. The time limit must also end a loop that catches errors with pcall, since
    // the module could otherwise swallow the time-out and go on. The __index case runs only after
    // the chunk has returned, so the limits must still hold while the result is read. The string
    // of 1 << 28 bytes asks for 256 MiB at once, against a bound of 32 MiB.
    const struct {
        const char* what;
        const char* source;
        std::string error_start;
        const char* error_part;
    } cases[] = {
        {"bytecode through load", "local f, e = load('\\27LuaT\\0', 'x', 'b') error(e)",
         "runtime error:", "attempt to load a binary chunk (mode is 't')"},
        {"string.dump", "return load(string.dump(function() end))", "runtime error:", "dump"},
        {"dofile", "return dofile('/etc/passwd')", "runtime error:", "dofile"},
        {"loadfile", "return loadfile('/etc/passwd')", "runtime error:", "loadfile"},
        {"require", "return require('os')", "runtime error:", "require"},
        {"io", "return io.open('/etc/passwd')", "runtime error:", "io"},
        {"os.exit", "os.exit(3)", "runtime error:", "os"},
        {"debug", "debug.sethook()", "runtime error:", "debug"},
        {"package", "return package.loadlib('x', 'y')", "runtime error:", "package"},
        {"endless loop", "while true do end", out_of_time, ""},
        {"endless loop behind pcall", "while true do pcall(function() while true do end end) end", out_of_time, ""},
        {"endless __index in the walk",
         "return { a = setmetatable({}, { __index = function() while true do end end }) }", out_of_time, ""},
        // Lua runs finalizers with hooks off, so none is let in.
        {"endless __gc at close", "setmetatable({}, { __gc = function() while true do end end }) return {}",
         "runtime error: ChampionData:1: __gc metamethods are not allowed", ""},
        {"__gc on a result entry", "return { a = setmetatable({}, { __gc = function() end }) }",
         "runtime error:", "__gc metamethods are not allowed"},
        {"memory bomb", "local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1 << 20) .. i end",
         "memory error:", "not enough memory"},
        {"one huge string", "return string.rep('x', 1 << 28)", "memory error:", "not enough memory"},
        // Under the small test bound the stack runs out of memory before Lua's depth limit.
        {"deep recursion", "local function f() return 1 + f() end return f()", "memory error:", "not enough memory"},
    };
    for (const auto& c : cases) {
        auto result = evaluate_aram_module(c.source, test_limits());
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << c.what << " -> " << result.error();
        EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.what << " -> " << result.error();
        // Messages and tracebacks can grow with what the module does, so the error text must stay
        // bounded as well.
        EXPECT_LE(result.error().size(), 4200u) << c.what;
    }
    // A normal module after all these failures shows that no state or used-up limit carries over
    // into the next evaluation.
    auto after = evaluate_aram_module("{ x = { id = 1, stats = { aram = {} } } }", test_limits());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->size(), 1u);
}

TEST(EvaluateAramModule, DeepRecursionMeetsLuasStackLimitUnderTheProgramsMemoryBound) {
    // Only the time is set; the memory bound keeps its default. The recursive call is not a tail
    // call because of the addition, so each level keeps its frame. With the larger bound Lua's own
    // depth limit is reached first, which gives a runtime error in place of the memory error
    // above.
    LuaLimits limits;
    limits.max_time = std::chrono::seconds(5);
    auto result = evaluate_aram_module("local function f() return 1 + f() end return f()", limits);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("runtime error: ")) << result.error();
    EXPECT_NE(result.error().find("stack overflow"), std::string::npos) << result.error();
}

TEST(EvaluateAramModule, TextChunksStillLoad) {
    // load itself stays available and refuses only binary chunks. The inner text is compiled, then
    // called by the trailing parentheses, and its table becomes the module's result.
    auto map = evaluate_aram_module("return load('return { x = { id = 3, stats = { aram = {} } } }')()", test_limits());
    ASSERT_TRUE(map.has_value()) << map.error();
    EXPECT_TRUE(map->contains(3));
}

TEST(EvaluateAramModule, AStoppedTaskEndsTheEvaluation) {
    std::stop_source stop;
    // The stop is requested before the evaluation begins, so the outcome does not depend on
    // timing. The 300 ms bound would end this loop too, but with another text, so the exact
    // message proves that the stop did it.
    stop.request_stop();
    auto result = evaluate_aram_module("while true do end", test_limits(), stop.get_token());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "runtime error: the evaluation was stopped");
}

}  // namespace
}  // namespace kestrune::fandom
