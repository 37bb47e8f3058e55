// The page parsed and its module evaluated in a child process that is killed at its deadline.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/record/codec.h"
#include "fandom/page_evaluation.h"
#include "support/process.h"

namespace kestrune::fandom {
namespace {

std::string page_with(std::string_view source) {
    return fmt::format("<!DOCTYPE html><pre class=\"mw-code mw-script\">{}</pre>", source);
}

// Small bounds keep the hostile cases quick; the program's are 256 MiB and 10 s each.
PageEvaluation test_evaluation() {
    PageEvaluation evaluation;
    evaluation.lua.max_memory = std::size_t{32} << 20;
    evaluation.lua.max_time = std::chrono::milliseconds(300);
    evaluation.max_parse_time = std::chrono::seconds(2);
    return evaluation;
}

std::string deep_page(int depth) {
    std::string html = "<!DOCTYPE html>";
    for (int i = 0; i < depth; ++i) html += "<div>";
    return html + page_with("{}");
}

constexpr const char* kModule = R"lua({
  Aatrox = { id = 266, stats = { aram = { dmg_dealt = 1.05, dmg_taken = 0.95, healing = "1.1", tenacity = -0.0 } } },
  Odd = { id = "7", stats = { aram = { healing = 0/0, shielding = 1/0, ability_haste = 10 } } },
  Truncated = { id = 9.5, stats = { aram = { mana_regen = 2 } } },
  None = { id = 8, stats = {} },
})lua";

// Every record crosses from the child exactly as the state read it.
TEST(EvaluateWikiPage, GivesTheRecordsOfAnEvaluationInOurOwnProcess) {
    auto own = evaluate_aram_module(kModule, test_evaluation().lua);
    ASSERT_TRUE(own.has_value()) << own.error();
    PageEvaluation in_the_program = test_evaluation();
    in_the_program.executable = KESTRUNE_APP_BINARY;
    for (const auto& evaluation : {test_evaluation(), in_the_program}) {
        auto child = evaluate_wiki_page(page_with(kModule), evaluation);
        ASSERT_TRUE(child.has_value()) << evaluation.executable << ": " << child.error();
        ASSERT_EQ(child->size(), own->size());
        for (const auto& [id, record] : *own)
            EXPECT_EQ(record::encode_record(child->at(id)), record::encode_record(record)) << id;
        EXPECT_TRUE(std::isnan(*child->at(7).healing));
        EXPECT_TRUE(std::signbit(*child->at(266).tenacity));
    }
    auto empty = evaluate_wiki_page(page_with("{}"), test_evaluation());
    ASSERT_TRUE(empty.has_value()) << empty.error();
    EXPECT_TRUE(empty->empty());
}

// C code that no hook reaches, a page the parser takes ages over, and the failures of the
// child itself: each ends with its text by the deadline, and the next page works as before.
TEST(EvaluateWikiPage, ContainsWhatTheStatesOwnBoundsCannotReach) {
    const std::string out_of_time = "runtime error: the module ran longer than 0.3 s";
    const struct {
        const char* what;
        std::string page;
        const char* executable;
        std::string error_start;
    } cases[] = {
        {"a pathological pattern", page_with("string.rep('a', 5e5):find('.-.-.-.-b')"), nullptr, out_of_time},
        {"a pathological pattern behind pcall",
         page_with("while true do pcall(string.find, string.rep('a', 5e5), '.-.-.-.-b') end"), nullptr, out_of_time},
        {"gsub of a pathological pattern", page_with("string.rep('a', 5e5):gsub('.-.-.-.-b', '')"), nullptr,
         out_of_time},
        {"an endless loop, ended by the state's own hook", page_with("while true do end"), nullptr, out_of_time},
        {"deep nesting", deep_page(100'000), nullptr, "Could not parse the Fandom page in 2 s"},
        {"no script", "<!DOCTYPE html><p>gone</p>", nullptr, "Could not find Lua script in Fandom page"},
        {"a syntax error", page_with("{"), nullptr, "syntax error: ChampionData:1:"},
        {"too many records",
         page_with("local t = {} for i = 1, 70000 do t[i] = { id = i, stats = { aram = {} } } end return t"), nullptr,
         "memory error: the module gave more than 65536 records"},
        {"no evaluator", page_with("{}"), "/nonexistent/evaluator",
         "Could not start the wiki module's evaluator: No such file or directory"},
        {"an evaluator that ends without an answer", page_with("{}"), "/bin/false",
         "Could not parse the Fandom page: the evaluator ended abnormally (exit status 1)"},
    };
    for (const auto& c : cases) {
        PageEvaluation evaluation = test_evaluation();
        if (c.executable != nullptr) evaluation.executable = c.executable;
        auto result = evaluate_wiki_page(c.page, evaluation);
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << c.what << " -> " << result.error();
    }
    auto after = evaluate_wiki_page(page_with("{ x = { id = 1, stats = { aram = {} } } }"), test_evaluation());
    ASSERT_TRUE(after.has_value()) << after.error();
    EXPECT_EQ(after->size(), 1u);
}

TEST(EvaluateWikiPage, AStoppedTaskKillsTheChild) {
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    PageEvaluation evaluation = test_evaluation();
    evaluation.lua.max_time = std::chrono::seconds(60);
    auto result = evaluate_wiki_page(page_with("string.rep('a', 5e5):find('.-.-.-.-b')"), evaluation, stop.get_token());
    stopper.join();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), kEvaluationStopped);
}

// The internal mode is refused when started by hand, without the private pipe.
TEST(EvaluateWikiPage, TheProgramRefusesTheInternalModeWithoutItsPipe) {
    const auto run = test::run_process({KESTRUNE_APP_BINARY, kEvaluatorFlag});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "--evaluate-wiki-module is internal to kestrune-app\n");
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace kestrune::fandom
