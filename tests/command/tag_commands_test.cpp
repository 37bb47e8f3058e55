// The tag commands through the real command table, against the simulated client and the
// process-wide settings store (so the test runs in a folder of its own).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "analysis/history_builder.h"
#include "command/command_call.h"
#include "core/record/codec.h"
#include "lcu/api/client_fixture.h"

namespace kestrune::command {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using test::call_command;
using test::Line;

// Adds to the simulated client a player with three games, and a working directory of its own for
// the settings file. The base fixture is set up first and torn down last, because the documents
// are put into its client.
class TagCommands : public test::ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer and
        // not a literal.
        std::string pattern = (fs::temp_directory_path() / "kestrune-tag-commands-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        previous_ = fs::current_path();
        fs::current_path(dir_);

        const lcu::model::Summoner alice{"Alice", "1", 30, 29, "p-alice"};
        const auto body = record::encode_record(alice);
        // The name is asked for in URL form: %23 is the # of "Alice#1", which would start a
        // fragment if sent as it is. The same body is served under the puuid, so both look-ups end
        // at one player.
        client().set_document("lol-summoner/v1/summoners/?name=Alice%231", body);
        client().set_document("lol-summoner/v2/summoners/puuid/p-alice", body);
        // Two wins then a loss in queue 420, most recent first.
        std::vector<lcu::model::Game> games;
        // Every game is needed twice: as an entry of the history list and as a detail document
        // under its own id.
        for (auto [id, win] : {std::pair{7001, true}, {7002, true}, {7003, false}}) {
            games.push_back(test::game(id, 420, Line{.win = win}));
            client().set_document(fmt::format("lol-match-history/v1/games/{}", id),
                                  record::encode_record(test::detail({Line{.win = win}})));
        }
        // The history is served for exactly this window, indexes 0 to 49. A request with other
        // bounds would not find the document.
        client().set_document("lol-match-history/v1/products/lol/p-alice/matches?begIndex=0&endIndex=49",
                              record::encode_record(test::history(games)));
    }

    void TearDown() override {
        // Back to the earlier directory before the folder is removed, so the process does not
        // stand in a deleted one.
        fs::current_path(previous_);
        fs::remove_all(dir_);
        ClientTest::TearDown();
    }

    fs::path dir_;
    fs::path previous_;
};

// Follows a rule from the save command through the settings store to the evaluation of a player.
// The rule is sent as an array by position: id, name, description, good, enabled, scope, triggers,
// default flag.
TEST_F(TagCommands, SavedRulesAreWhatThePlayerTagEvaluates) {
    // A rule that fires on a win streak of at least two: Alice's two most recent games.
    const auto saved = call_command(
        "save_tag_configs",
        {{"configs",
          ordered_json::parse(R"([["streak","{N}连胜","d",true,true,{"mode":[420]},)"
                              R"([[{"winStreak":{"min":2,"mode_filter":null,"champion_id":null}}]],false]])")}});
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(*saved, "null");
    EXPECT_TRUE(fs::exists(dir_ / "config.yaml"));

    const auto all = call_command("get_all_tag_configs");
    ASSERT_TRUE(all.has_value()) << all.error();
    // Sent by position, the rule is answered as an object with named keys, so it can be looked up
    // by "id".
    EXPECT_EQ(ordered_json::parse(*all).at(0).at("id"), "streak");

    std::vector<std::string> answers;
    for (const auto& [command, key, who] : {std::tuple{"get_user_tag_by_name", "name", "Alice#1"},
                                            std::tuple{"get_user_tag_by_puuid", "puuid", "p-alice"}}) {
        const auto tag = call_command(command, {{key, who}, {"mode", 420}});
        ASSERT_TRUE(tag.has_value()) << command << ": " << tag.error();
        answers.push_back(*tag);
        const auto json = ordered_json::parse(*tag);
        // The answer's key order counts as part of its form, which is why it is parsed into the
        // ordered type.
        EXPECT_EQ(json.begin().key(), "recentData") << command;
        EXPECT_EQ(json["recentData"]["selectWins"], 2) << command;
        EXPECT_EQ(json["recentData"]["selectLosses"], 1) << command;
        // One tag and no more: the saved list takes the place of the built-in rules and is not
        // added to them.
        ASSERT_EQ(json["tag"].size(), 1u) << *tag;
        // {N} in the rule's name is filled with the streak length as a Chinese numeral. The wins
        // 7001 and 7002 come before the loss 7003, so the streak is 2 and {N}连胜 becomes 二连胜.
        EXPECT_EQ(json["tag"][0]["tagName"], "二连胜") << *tag;
    }
    EXPECT_EQ(answers[0], answers[1]) << "by name and by puuid give the same tag";
}

TEST_F(TagCommands, ArgumentAndLookUpFailuresReachThePageAsText) {
    struct Row {
        const char* what;
        ordered_json args;
        const char* error;
    };
    // Each text names the argument and the command first and the inner fault last. In the first
    // row the name, the description and more are missing, and the first one in declaration order
    // is reported.
    const std::vector<Row> rows = {
        {"first missing key in declaration order",
         {{"configs", ordered_json::parse(R"([{"id":"x"}])")}},
         "invalid args `configs` for command `save_tag_configs`: missing field `name`"},
        {"fault deep inside the triggers",
         {{"configs", ordered_json::parse(R"([["a","n","d",true,true,"global",[[{"winStreak":{}}]],false]])")}},
         "invalid args `configs` for command `save_tag_configs`: missing field `min`"},
        {"not a list",
         {{"configs", "rules"}},
         "invalid args `configs` for command `save_tag_configs`: invalid type: string \"rules\", expected a sequence"},
        {"no argument", ordered_json::object(),
         "invalid args `configs` for command `save_tag_configs`: command save_tag_configs missing required key "
         "configs"},
    };
    for (const auto& row : rows) {
        const auto bad = call_command("save_tag_configs", row.args);
        ASSERT_FALSE(bad.has_value()) << row.what;
        EXPECT_EQ(bad.error(), row.error) << row.what;
    }
    // The arguments are turned down before the command runs, so not even an empty settings file
    // appears.
    EXPECT_FALSE(fs::exists(dir_ / "config.yaml")) << "a refused save writes nothing";

    // The simulated client has no document for this name, so here the look-up fails and not the
    // arguments. Its text reaches the caller unchanged.
    const auto missing = call_command("get_user_tag_by_name", {{"name", "Nobody#0"}, {"mode", 0}});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "请求失败或认证失效");
}

// The player is found but the history is empty. With 0 games even start index 0 is out of range,
// so both commands answer with an error and not with an empty tag list.
TEST_F(TagCommands, APlayerWithoutGamesFailsWithTheWindowText) {
    const lcu::model::Summoner bob{"Bob", "2", 30, 29, "p-bob"};
    client().set_document("lol-summoner/v1/summoners/?name=Bob%232", record::encode_record(bob));
    client().set_document("lol-match-history/v1/products/lol/p-bob/matches?begIndex=0&endIndex=49",
                          record::encode_record(test::history({})));
    for (const auto& [command, key, who] :
         {std::tuple{"get_user_tag_by_name", "name", "Bob#2"}, std::tuple{"get_user_tag_by_puuid", "puuid", "p-bob"}}) {
        const auto tag = call_command(command, {{key, who}, {"mode", 0}});
        ASSERT_FALSE(tag.has_value()) << command << ": " << *tag;
        EXPECT_EQ(tag.error(), "开始索引 0 超出范围，总游戏数 0") << command;
    }
}

}  // namespace
}  // namespace kestrune::command
