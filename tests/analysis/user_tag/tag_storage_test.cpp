/*
 * Checks that a rule list survives storage in the settings file and what loading gives when there
 * is none: a missing key or an unreadable list yields the built-in rules, with a logged warning
 * only for the latter. The fixture gives each test its own folder and gathers log lines in one
 * static list, which has to be cleared before the step whose lines are counted. The last two tests
 * cover the conversion between settings values and JSON by itself.
 */
#include "analysis/user_tag/tag_storage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/user_tag/config_json.h"
#include "analysis/user_tag/default_tag_configs.h"
#include "analysis/user_tag/tag_config_json.h"
#include "core/log.h"

using namespace kestrune;
using namespace kestrune::analysis::user_tag;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed at the end.
class TempDir {
public:
    // mkdtemp overwrites the X characters of the string it is given, so the pattern has to be
    // writable and not a literal.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kestrune-user-tag-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the process.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Binary mode keeps comparisons byte for byte. A file that cannot be opened gives an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The WARN lines of the user-tag storage written while a test runs.
std::vector<std::string>& captured() {
    // Outlives a single test, so SetUp empties it. It holds each line the sink receives, and
    // warnings() picks out the WARN ones.
    static std::vector<std::string> lines;
    return lines;
}

class TagStorage : public ::testing::Test {
protected:
    void SetUp() override {
        captured().clear();
        log::set_sink_for_testing([](std::string_view line) { captured().emplace_back(line); });
    }
    void TearDown() override { log::set_sink_for_testing(nullptr); }

    [[nodiscard]] std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& line : captured())
            if (line.find(" WARN ") != std::string::npos) out.push_back(line);
        return out;
    }

    fs::path config_path() const { return dir_.path() / "config.yaml"; }

    TempDir dir_;
};

config::Value value_of(const std::string& json_text) { return json_to_config_value(Json::parse(json_text)).value(); }

// Combines settings that a careless round trip would blur: a queue list that is present but empty
// beside unset ones, an empty trigger group after a full one, a disabled rule and a mode scope.
TagConfig custom_rule(std::string id) {
    return TagConfig{
        .id = std::move(id),
        .name = "{N}连胜",
        .desc = "说明",
        .good = true,
        .enabled = false,
        .scope = TagScope::mode({420, 450}),
        .triggers = {{LoseStreak{{2, QueueIds{}, 901}},
                      TagStatCondition{"kda", "<=", 5.0, std::nullopt, QueueIds{420}, std::nullopt}},
                     {}},
        .is_default = false,
    };
}

}  // namespace

TEST_F(TagStorage, MissingKeyGivesTheBuiltInRulesAndLeavesTheFileAlone) {
    write_file(config_path(), "matchHistoryCount: 20\n");
    config::Store store(config_path());
    EXPECT_EQ(load_tag_configs(store), default_tag_configs());
    EXPECT_EQ(read_file(config_path()), "matchHistoryCount: 20\n");
    EXPECT_TRUE(warnings().empty());

    config::Store fresh(dir_.path() / "absent.yaml");
    EXPECT_EQ(load_tag_configs(fresh), default_tag_configs());
    EXPECT_FALSE(fs::exists(dir_.path() / "absent.yaml"));
}

TEST_F(TagStorage, StoredValuesThatAreNoRuleListGiveTheBuiltInRulesWithOneWarning) {
    struct Row {
        const char* what;
        config::Value stored;
        std::string reason;  // part of the WARN line
    };
    // The first rule is an array of its eight values in field order, the second an object without
    // triggers. One bad rule rejects the whole list, so the result is the built-in rules and not a
    // shortened list.
    auto missing_triggers =
        value_of(R"([["a","n","d",true,true,"global",[],false],)"
                 R"({"id":"b","name":"n","desc":"d","good":true,"enabled":true,"scope":"global","isDefault":false}])");
    const std::vector<Row> rows = {
        {"a text", config::Value("rules"), "String(\"rules\")"},
        {"a number", config::Value(5), "Integer(5)"},
        {"a map", value_of(R"({"id":"x"})"), "Map("},
        {"second rule lacks triggers", missing_triggers, "missing field `triggers`"},
        {"a Float in a 32-bit field",
         value_of(R"([{"id":"a","name":"n","desc":"d","good":true,"enabled":true,)"
                  R"("scope":"global","triggers":[[{"winStreak":{"min":3.0}}]],"isDefault":false}])"),
         "expected i32"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        captured().clear();
        config::Store store(dir_.path() / (std::string(row.what) + ".yaml"));
        ASSERT_TRUE(store.put(kUserTagsKey, row.stored).has_value());
        // Drops whatever put logged, so the count of one belongs to the load alone.
        captured().clear();
        EXPECT_EQ(load_tag_configs(store), default_tag_configs());
        const auto lines = warnings();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(row.reason), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("userTags"), std::string::npos) << lines[0];
        // Nothing is written back.
        EXPECT_EQ(store.get(kUserTagsKey), row.stored);
    }
}

TEST_F(TagStorage, TheSameReasonIsLoggedOnceUntilALoadGoesOtherwise) {
    config::Store store(config_path());
    const config::Value bad("not rules");
    ASSERT_TRUE(store.put(kUserTagsKey, bad).has_value());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(load_tag_configs(store), default_tag_configs());
    EXPECT_EQ(warnings().size(), 1u);

    ASSERT_TRUE(store.put(kUserTagsKey, config::Value(7)).has_value());
    EXPECT_EQ(load_tag_configs(store), default_tag_configs());
    EXPECT_EQ(warnings().size(), 2u);  // another reason

    // A good load in between clears the remembered reason, so the value 7 that warned before warns
    // again and the count goes from 2 to 3.
    ASSERT_TRUE(save_tag_configs(store, {}).has_value());
    EXPECT_TRUE(load_tag_configs(store).empty());
    ASSERT_TRUE(store.put(kUserTagsKey, config::Value(7)).has_value());
    EXPECT_EQ(load_tag_configs(store), default_tag_configs());
    EXPECT_EQ(warnings().size(), 3u);  // bad again after a good load
}

// An empty list is a stored choice, unlike a missing key, which would bring the built-in rules
// back.
TEST_F(TagStorage, AnEmptyListStaysEmpty) {
    {
        // The block ends the first store before another opens the same file, so the second load
        // depends on what reached the disk.
        config::Store store(config_path());
        ASSERT_TRUE(save_tag_configs(store, {}).has_value());
        EXPECT_TRUE(load_tag_configs(store).empty());
    }
    config::Store reread(config_path());
    EXPECT_TRUE(load_tag_configs(reread).empty());
    EXPECT_TRUE(warnings().empty());
}

TEST_F(TagStorage, ASaveRoundTripsThroughTheFile) {
    auto rules = default_tag_configs();
    // One custom rule sits between built-in ones and another at the end, so a save that reorders
    // or groups rules fails.
    rules.insert(rules.begin() + 2, custom_rule("mine"));
    rules.push_back(custom_rule("last"));
    {
        config::Store store(config_path());
        ASSERT_TRUE(save_tag_configs(store, rules).has_value());
        EXPECT_EQ(load_tag_configs(store), rules);
    }
    config::Store reread(config_path());
    const auto loaded = load_tag_configs(reread);
    EXPECT_EQ(loaded, rules);
    EXPECT_EQ(serialize_tag_configs(loaded), serialize_tag_configs(rules));
    EXPECT_TRUE(warnings().empty());
}

TEST_F(TagStorage, AWholeValueComesBackAsAFloat) {
    // The page sends 5; it is stored and read back as 5.0.
    const auto sent = tag_configs_from_json(
        Json::parse(R"([{"id":"a","name":"n","desc":"d","good":true,"enabled":true,"scope":"global",)"
                    R"("triggers":[[{"stat":{"metric":"gameCount","operator":">","value":5}}]],"isDefault":false}])"));
    ASSERT_TRUE(sent.has_value()) << sent.error();
    {
        config::Store store(config_path());
        ASSERT_TRUE(save_tag_configs(store, *sent).has_value());
    }
    config::Store reread(config_path());
    const auto loaded = load_tag_configs(reread);
    EXPECT_EQ(loaded, *sent);
    // Comparing the rules cannot show this, since 5 and 5.0 are the same double; the text can.
    EXPECT_NE(serialize_tag_configs(loaded).find(R"("value":5.0)"), std::string::npos);
}

// A single NaN does not reject the list: all six rules load, and that value becomes 0.0.
TEST_F(TagStorage, ANonFiniteStoredValueReadsAsZero) {
    config::Store store(config_path());
    auto stored = *tag_configs_to_config_value(default_tag_configs());
    // Reach the "value" of the third rule's only condition.
    auto& rule = (*stored.as_list())[2];
    // The references make the NaN land in stored itself and not in a copy. The path runs through
    // the first trigger group and its first condition to the stat map.
    auto& condition = (*(*(*rule.as_map())["triggers"].as_list())[0].as_list())[0];
    (*(*condition.as_map())["stat"].as_map())["value"] = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(store.put(kUserTagsKey, stored).has_value());
    const auto loaded = load_tag_configs(store);
    ASSERT_EQ(loaded.size(), 6u);
    EXPECT_EQ(std::get<TagStatCondition>(loaded[2].triggers[0][0]).value, 0.0);
}

// The error is the system's text for a missing path. The list that failed to save must not linger
// in memory either: the same store still loads the built-in rules, as nothing was stored before.
TEST_F(TagStorage, AFailedWriteReturnsTheStoreTextAndKeepsTheListOnDisk) {
    // The settings file's folder does not exist, so the file cannot be written.
    config::Store store(dir_.path() / "missing-folder" / "config.yaml");
    const auto saved = save_tag_configs(store, {custom_rule("not kept")});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "No such file or directory");
    // What the analyses use is what the page shows again: the list that was there before.
    EXPECT_EQ(load_tag_configs(store), default_tag_configs());
}

TEST(ConfigJson, SettingsValuesToJson) {
    using config::Value;
    struct Row {
        const char* what;
        Value value;
        std::string json;
    };
    // The magnitude 9007199254740993 is 2^53 + 1, which a double cannot hold, so the integer would
    // change if it passed through one. Map keys come out sorted: b is given first, but a is
    // printed first. NaN and infinities have no JSON form and become 0.
    const std::vector<Row> rows = {
        {"null", Value(), "null"},
        {"text", Value("连胜"), R"("连胜")"},
        {"integer", Value(std::int64_t{-9007199254740993}), "-9007199254740993"},
        {"whole float stays a float", Value(3.0), "3.0"},
        {"float", Value(0.1), "0.1"},
        {"not a number", Value(std::numeric_limits<double>::quiet_NaN()), "0"},
        {"infinite", Value(-std::numeric_limits<double>::infinity()), "0"},
        {"boolean", Value(false), "false"},
        {"list", Value(Value::List{Value(1), Value("a"), Value(Value::List{})}), R"([1,"a",[]])"},
        {"map", Value(Value::Map{{"b", Value(true)}, {"a", Value()}}), R"({"a":null,"b":true})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto json = config_value_to_json(row.value);
        EXPECT_EQ(json.dump(), row.json);
    }
    // The integer 0 of a non-finite float is an integer, not 0.0.
    EXPECT_TRUE(config_value_to_json(Value(std::nan(""))).is_number_integer());
    EXPECT_TRUE(config_value_to_json(Value(3.0)).is_number_float());
}

TEST(ConfigJson, JsonToSettingsValues) {
    using config::Value;
    struct Row {
        const char* json;
        Value expected;
    };
    // 9223372036854775807 is the largest signed 64-bit integer and stays an integer; the next
    // number up no longer fits and becomes a float, here exactly 2^63.
    const std::vector<Row> rows = {
        {"null", Value()},
        {"true", Value(true)},
        {"-5", Value(-5)},
        {"9223372036854775807", Value(std::int64_t{9223372036854775807})},
        {"9223372036854775808", Value(9223372036854775808.0)},
        {"2.5", Value(2.5)},
        {"10.0", Value(10.0)},
        {R"("x")", Value("x")},
        {R"([1,[null]])", Value(Value::List{Value(1), Value(Value::List{Value()})})},
        {R"({"k":{"m":"v"}})", Value(Value::Map{{"k", Value(Value::Map{{"m", Value("v")}})}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        const auto value = json_to_config_value(Json::parse(row.json));
        ASSERT_TRUE(value.has_value()) << value.error();
        EXPECT_EQ(*value, row.expected);
        // The kind is checked too, so 10.0 has to arrive as a float and -5 as an integer, however
        // equality treats numbers.
        EXPECT_EQ(value->kind(), row.expected.kind());
    }
}
