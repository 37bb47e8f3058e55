// The mode and champion picker options, the nickname table and the settings commands.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "command/champion_nicknames.h"
#include "command/command_call.h"
#include "config/config_file.h"
#include "config/value.h"
#include "lcu/api/asset.h"

namespace kestrune::command {
namespace {

using test::call_command;

// A failed call is recorded as a non-fatal failure with its error text, and a null JSON comes back
// in place of a parsed answer. A null has size 0, so the callers' size checks fail next instead of
// an empty result being dereferenced. The ordered type keeps the keys as they were sent, which the
// dump comparison further down needs.
nlohmann::ordered_json answer_json(std::string_view name) {
    auto r = call_command(name);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    return r ? nlohmann::ordered_json::parse(*r) : nlohmann::ordered_json();
}

// Compared as raw text, so the order of the rows and of the keys inside a row is fixed too. The
// label 匹配 stands for both 430 and 490: a label does not identify a row, the value does.
TEST(GameModes, AllFirstThenTheQueueTableWithoutZeroByQueueId) {
    EXPECT_EQ(*call_command("get_game_modes"),
              R"([{"label":"全部","value":0},{"label":"单双排","value":420},{"label":"匹配","value":430},)"
              R"({"label":"灵活排","value":440},{"label":"大乱斗","value":450},{"label":"匹配","value":490},)"
              R"({"label":"人机","value":890},{"label":"无限乱斗","value":900},{"label":"斗魂竞技场","value":1700},)"
              R"({"label":"无限火力","value":1900},{"label":"海克斯乱斗","value":2400}])");
}

// Two outcomes must stay apart here: an id with a row but no nicknames gives an empty text, as 0
// and 25 do, while an id without a row gives nullopt.
TEST(ChampionNicknames, TheTableHasItsRowsAndTheGivenTextsExactly) {
    EXPECT_EQ(champion_nickname_count(), 171u);
    EXPECT_EQ(find_champion_nicknames(0), "");
    EXPECT_EQ(find_champion_nicknames(1), "火女");
    EXPECT_EQ(find_champion_nicknames(5), "菊花信|赵神王");
    EXPECT_EQ(find_champion_nicknames(7), "LB");
    EXPECT_EQ(find_champion_nicknames(25), "");
    EXPECT_EQ(find_champion_nicknames(67), "VN|uzi|UZI");
    EXPECT_EQ(find_champion_nicknames(101), "死亡射线|挠头怪");
    EXPECT_EQ(find_champion_nicknames(157), "索子哥|孤儿索");
    // With a row present, value_or gives that row and both sides are equal, whatever its text.
    // Without one, the left side is nullopt and the right side "x", and the check fails.
    EXPECT_EQ(find_champion_nicknames(950), find_champion_nicknames(950).value_or("x"));  // a key
    for (std::int16_t missing : {46, 47, 49, 65, 100, 158, 951, -1}) {
        EXPECT_EQ(find_champion_nicknames(missing), std::nullopt) << missing;
    }
    int empty = 0;
    // The counter is an int because a 16-bit one could not pass 32767 and the loop would not end.
    // The cast inside then covers the full range of the lookup's key type.
    for (int id = -32768; id <= 32767; ++id) {
        auto row = find_champion_nicknames(static_cast<std::int16_t>(id));
        if (row && row->empty()) ++empty;
    }
    // Of the 171 rows counted above, 41 are present with an empty text. Ids without a row are not
    // in this number.
    EXPECT_EQ(empty, 41);
}

// The champion lists live in stores that outlast a single test. They are reset before and after
// each one, so no test sees the champions of another and none are left behind for tests outside
// this fixture.
class ChampionOptions : public ::testing::Test {
protected:
    void SetUp() override { lcu::api::reset_asset_stores_for_testing(); }
    void TearDown() override { lcu::api::reset_asset_stores_for_testing(); }

    // The description is made from the alias, so that a realName in an answer can be told from the
    // name and the alias: "Annie" gives "desc Annie".
    static lcu::model::Champion champion(std::int64_t id, std::string name, std::string alias) {
        return {id, std::move(name), "desc " + alias, alias, "c" + std::to_string(id), "/p.png"};
    }
};

TEST_F(ChampionOptions, AreEmptyBeforeTheListsHaveLoaded) { EXPECT_EQ(*call_command("get_champion_options"), "[]"); }

// The nickname text is the table's row followed by the alias in parentheses. Where the id has no
// row, the alias takes the row's place; where the row is empty, nothing does.
TEST_F(ChampionOptions, NicknamesOrTheAliasThenTheAliasInParentheses) {
    // Each id picks one outcome of the lookup: 1 has nicknames, 25 an empty row, 46 no row, and
    // the last two do not fit in 16 bits.
    lcu::api::champion_map().insert_all({
        champion(1, "黑暗之女", "Annie"),
        champion(25, "堕落天使", "Morgana"),
        champion(46, "无名", "Nobody"),
        // The low 16 bits of 65537 are 1; those of 65536 + 65535 read as -1, not a key.
        champion(65537, "远方的安妮", "FarAnnie"),
        champion(131071, "负一", "MinusOne"),
    });
    auto options = answer_json("get_champion_options");
    // Indexed by id, so the checks do not depend on the order in which the options are listed.
    std::map<std::int64_t, nlohmann::ordered_json> by_id;
    for (const auto& o : options) by_id[o["value"].get<std::int64_t>()] = o;
    // Five entries also show that the value keeps its full width: cut to 16 bits, 65537 would fall
    // together with 1.
    ASSERT_EQ(by_id.size(), 5u);
    EXPECT_EQ(by_id[1].dump(), R"j({"label":"黑暗之女","value":1,"realName":"desc Annie","nickname":"火女 (Annie)"})j");
    // An empty row counts as found, so the alias does not step in. What remains is the empty text
    // and then " (Morgana)", with its leading space.
    EXPECT_EQ(by_id[25]["nickname"], " (Morgana)");
    EXPECT_EQ(by_id[46]["nickname"], "Nobody (Nobody)");
    EXPECT_EQ(by_id[65537]["nickname"], "火女 (FarAnnie)");
    EXPECT_EQ(by_id[131071]["nickname"], "MinusOne (MinusOne)");
}

// The marker text is looked for anywhere in the name: 4 carries it in the middle and is dropped
// like 3. Champion 5 has it as alias and description and stays, so those two fields do not count.
TEST_F(ChampionOptions, DoomBotsAreLeftOutByNameOnly) {
    auto bot = champion(3, "末日人机", "Bot");
    auto prefixed = champion(4, "超级末日人机安妮", "Bot2");
    auto by_alias = champion(5, "赵信", "末日人机");
    by_alias.description = "末日人机";
    lcu::api::champion_map().insert_all({bot, prefixed, by_alias});
    auto options = answer_json("get_champion_options");
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0]["value"], 5);
    EXPECT_EQ(options[0]["nickname"], "菊花信|赵神王 (末日人机)");
}

// The settings commands over the process-wide store, in a folder of this test's own.
class SettingsCommands : public ::testing::Test {
protected:
    // The store behind the commands reads and writes config.yaml in the working directory, so the
    // test moves into a new folder. The random name keeps runs at the same time apart, and the old
    // directory is noted before the move so that TearDown can go back.
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("kestrune-cmd-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    // The process leaves the folder before deleting it, so it is not left with a working directory
    // that no longer exists. The error_code overload keeps a failed deletion from throwing.
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Gives the whole file as text. A file that cannot be opened gives an empty text, not an
    // error.
    std::string file_text() const {
        std::ifstream in(dir_ / "config.yaml");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_, old_;
};

// Unwritten keys are answered by their ending: Switch gives false, Slice an empty list, anything
// else here an empty string. Written keys come back in the shape they were sent, so {"value":true}
// is not unwrapped to true.
TEST_F(SettingsCommands, DefaultsBySuffixThenWhatWasWrittenWrappedOrNot) {
    EXPECT_EQ(*call_command("get_config", {{"key", "settings.auto.startMatchSwitch"}}), "false");
    EXPECT_EQ(*call_command("get_config", {{"key", "settings.auto.pickChampionSlice"}}), "[]");
    EXPECT_EQ(*call_command("get_config", {{"key", "theme"}}), R"("")");

    EXPECT_EQ(*call_command("put_config", {{"key", "settings.auto.startMatchSwitch"}, {"value", {{"value", true}}}}),
              "null");
    // The float must stay a float on the way through the store: it reads back as 3.0, not 3.
    EXPECT_EQ(*call_command("put_config", {{"key", "matchHistoryCount"}, {"value", 3.0}}), "null");
    EXPECT_EQ(*call_command("get_config", {{"key", "settings.auto.startMatchSwitch"}}), R"({"value":true})");
    EXPECT_EQ(*call_command("get_config", {{"key", "matchHistoryCount"}}), "3.0");
    EXPECT_NE(file_text().find("settings.auto.startMatchSwitch"), std::string::npos);

    // A default is answered again and again but never stored: the rewritten file lacks it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(*call_command("get_config", {{"key", "settings.auto.acceptMatchSwitch"}}), "false");
    }
    // Writing an unrelated key makes the store write its whole document again, so a default kept
    // by the two reads above would now show up in the file.
    EXPECT_EQ(*call_command("put_config", {{"key", "theme"}, {"value", "dark"}}), "null");
    EXPECT_EQ(*call_command("get_config", {{"key", "theme"}}), R"("dark")");
    EXPECT_EQ(file_text().find("acceptMatchSwitch"), std::string::npos) << file_text();
}

// Each row is one side of a change in notation: 1e15 is still written out in digits with a
// trailing .0, and 1e16 has an exponent without a plus sign.
TEST_F(SettingsCommands, FloatsComeBackInTheSettingsOwnShortestForm) {
    struct Row {
        double value;
        const char* text;
    };
    for (const auto& r : {Row{1e15, "1000000000000000.0"}, Row{1e16, "1e16"}, Row{1e-5, "0.00001"}, Row{0.1, "0.1"}}) {
        // Fatal on failure, because the rows share one key and the read below would otherwise
        // answer with the value of the row before.
        ASSERT_EQ(*call_command("put_config", {{"key", "ratio"}, {"value", r.value}}), "null");
        EXPECT_EQ(*call_command("get_config", {{"key", "ratio"}}), r.text) << r.value;
    }
}

TEST_F(SettingsCommands, QuickSuccessiveWritesOfOneKeyLeaveTheLastInCacheAndFile) {
    // The page does not wait between writes: send many at once, as a fast toggling does.
    constexpr int kWrites = 40;
    std::vector<std::future<Result<std::string>>> answers;
    std::vector<std::shared_ptr<std::promise<Result<std::string>>>> promises;
    for (int i = 0; i < kWrites; ++i) {
        auto promise = std::make_shared<std::promise<Result<std::string>>>();
        answers.push_back(promise->get_future());
        Invocation inv;
        inv.name = "put_config";
        inv.payload = Json{{"key", "theme"}, {"value", "v" + std::to_string(i)}};
        // The lambda shares ownership of the promise, which therefore lives until the answer
        // arrives, possibly after this round of the loop has ended.
        inv.responder = Responder([promise](Result<std::string> r) { promise->set_value(std::move(r)); });
        ASSERT_TRUE(dispatch_command(inv));
    }
    // Each get blocks until that write has been answered, so the cache and the file are looked at
    // after all 40 writes.
    for (auto& a : answers) EXPECT_EQ(*a.get(), "null");
    // This is "v39", which is no part of any other value sent, so finding it in the file cannot
    // come from an earlier write.
    const std::string last = "v" + std::to_string(kWrites - 1);
    EXPECT_EQ(*call_command("get_config", {{"key", "theme"}}), "\"" + last + "\"");
    EXPECT_NE(file_text().find(last), std::string::npos) << file_text();
}

// The error text goes back to the caller and the new value is dropped from the cache: the read
// afterwards gives the default for "theme" again, not "dark".
TEST_F(SettingsCommands, AnUnwritableFileFailsTheWriteAndTheValueIsNotKept) {
    std::filesystem::create_directory(dir_ / "config.yaml");  // a folder where the file belongs
    auto r = call_command("put_config", {{"key", "theme"}, {"value", "dark"}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Is a directory");
    EXPECT_EQ(*call_command("get_config", {{"key", "theme"}}), R"("")");
}

TEST_F(SettingsCommands, TheDeepestValueAWriteTakesReadsBackFromTheFileAndOnePastIsRefused) {
    // Wraps the number 1 in `depth` arrays, so nested(2) is [[1]]. Json::array makes each step a
    // real one-element array and leaves no room for the braces to be taken as a copy.
    const auto nested = [](int depth) {
        Json value = 1;
        for (int i = 0; i < depth; ++i) value = Json::array({value});
        return value;
    };
    const Json deepest = nested(config::kMaxNesting);
    ASSERT_EQ(*call_command("put_config", {{"key", "deep"}, {"value", deepest}}), "null");
    // What the next start reads: the file itself, through the settings file's reader.
    auto reread = config::load_config_file(dir_ / "config.yaml");
    ASSERT_TRUE(reread.has_value()) << reread.error();
    EXPECT_EQ(reread->at("deep"), *config::Value::from_json(deepest));

    // One level more is turned down while the arguments are read, so the store is not touched and
    // the key still holds the deepest accepted value.
    EXPECT_EQ(call_command("put_config", {{"key", "deep"}, {"value", nested(config::kMaxNesting + 1)}}).error(),
              "invalid args `value` for command `put_config`: recursion limit exceeded");
    EXPECT_EQ(*call_command("get_config", {{"key", "deep"}}), deepest.dump());
}

TEST_F(SettingsCommands, MissingArgumentsAreRefusedWithTheDispatcherText) {
    EXPECT_EQ(call_command("put_config", {{"key", "theme"}}).error(),
              "invalid args `value` for command `put_config`: command put_config missing required key value");
}

}  // namespace
}  // namespace kestrune::command
