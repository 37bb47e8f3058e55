/*
 * Checks reading and saving tag rules through the command functions, down to the settings file.
 * One sequence runs from the built-in rules, through a saved rule, to a saved empty list; each
 * step builds on the stored state left by the one before, so their order matters.
 */
#include "command/tag_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/user_tag/default_tag_configs.h"
#include "analysis/user_tag/tag_config_json.h"

using namespace kestrune::analysis::user_tag;
namespace command = kestrune::command;
namespace fs = std::filesystem;

// The commands work on the process-wide store over "config.yaml" in the working
// directory, so this runs in a folder of its own, as one test.
TEST(TagCommands, ReadAndSaveTheRulesOfTheSettingsFile) {
    std::string pattern = (fs::temp_directory_path() / "kestrune-tag-commands-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    const auto previous = fs::current_path();
    fs::current_path(dir);

    const auto defaults = command::get_all_tag_configs();
    ASSERT_TRUE(defaults.has_value());
    // Both sides are compared in serialized form, which covers every field that gets saved.
    EXPECT_EQ(serialize_tag_configs(*defaults), serialize_tag_configs(default_tag_configs()));
    EXPECT_FALSE(fs::exists(dir / "config.yaml"));

    const auto sent = tag_configs_from_json(Json::parse(
        R"([["mine","{N}","d",true,false,{"mode":[450]},[[{"stat":["kda",">",2,null,null,[420]]}]],false]])"));
    ASSERT_TRUE(sent.has_value()) << sent.error();
    ASSERT_TRUE(command::save_tag_configs(*sent).has_value());
    EXPECT_TRUE(fs::exists(dir / "config.yaml"));

    const auto saved = command::get_all_tag_configs();
    ASSERT_TRUE(saved.has_value());
    // The positional input comes back with named fields, and the threshold 2 has become the float
    // 2.0.
    EXPECT_EQ(serialize_tag_configs(*saved),
              R"([{"id":"mine","name":"{N}","desc":"d","good":true,"enabled":false,"scope":{"mode":[450]},)"
              R"("triggers":[[{"stat":{"metric":"kda","operator":">","value":2.0,"championId":null,)"
              R"("modeFilter":null,"modeExclude":[420]}}]],"isDefault":false}])");

    // A saved empty list is a value of its own: reading it gives no rules and does not fall back
    // to the defaults.
    ASSERT_TRUE(command::save_tag_configs({}).has_value());
    EXPECT_EQ(serialize_tag_configs(command::get_all_tag_configs().value()), "[]");

    fs::current_path(previous);
    fs::remove_all(dir);
}
