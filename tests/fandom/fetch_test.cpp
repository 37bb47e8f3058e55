// The wiki fetch and the two commands against our own wiki-like HTTPS server on loopback.

#include <chrono>
#include <future>
#include <memory>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <thread>

#include "command/dispatcher.h"
#include "fandom/fetch.h"
#include "state/app_state.h"
#include "support/wiki_server.h"

namespace kestrune::fandom {
namespace {

using test::ScopedEnv;
using test::WikiPage;
using test::WikiServer;

constexpr const char* kPath = "/wiki/Module:ChampionData/data";

std::string page_with(std::string_view source, std::string_view before = "<!DOCTYPE html><html><body>") {
    return fmt::format(
        "{}<div class=\"mw-parser-output\"><pre class=\"mw-code mw-script\" dir=\"ltr\">{}</pre></div></body></html>",
        before, source);
}

// Right only when the text reached Lua decoded: the two Chinese characters compare equal
// to their escapes.
constexpr const char* kDecodedCheck =
    "{ x = { id = (\"\xE4\xB8\xAD\xE6\x96\x87\" == \"\\u{4E2D}\\u{6587}\") and 1 or 2, stats = { aram = {} } } }";

struct Wiki {
    WikiServer server;
    ScopedEnv url{kFandomUrlVariable, server.url(kPath)};
    ScopedEnv ca{kFandomCaFileVariable, server.ca_file().string()};
};

TEST(FetchFandomAramData, ReadsThePageWhateverItsStatusCharsetOrQuirks) {
    Wiki wiki;
    std::string gbk = page_with(kDecodedCheck);
    gbk.replace(gbk.find("\xE4\xB8\xAD\xE6\x96\x87"), 6, "\xD6\xD0\xCE\xC4");
    std::string utf16 = "\xFF\xFE";
    for (char c : page_with(kDecodedCheck)) {
        // The page is ASCII but for the two characters, which go in as their UTF-16 units.
        utf16 += c;
        utf16 += '\0';
    }
    const std::string u16_chinese = std::string("\x2D\x4E\x87\x65", 4);
    std::string ascii_units;
    for (char c : std::string("\xE4\xB8\xAD\xE6\x96\x87")) ascii_units += c, ascii_units += '\0';
    utf16.replace(utf16.find(ascii_units), ascii_units.size(), u16_chinese);

    const struct {
        const char* what;
        WikiPage page;
    } cases[] = {
        {"utf-8", WikiPage::html(page_with(kDecodedCheck))},
        {"a 404 page with the script", WikiPage::html(page_with(kDecodedCheck), 404)},
        {"no content type", WikiPage::html(page_with(kDecodedCheck)).typed(std::nullopt)},
        {"gbk label", WikiPage::html(gbk).typed("text/html; charset=GBK")},
        {"utf-16 with a byte-order mark over a utf-8 label", WikiPage::html(utf16)},
        {"quirks mode, nested",
         WikiPage::html(
             page_with(kDecodedCheck, "<html><body><div><span>")
                 .replace(page_with(kDecodedCheck, "<html><body><div><span>").find("mw-code"), 7, "MW-Code"))},
    };
    for (const auto& c : cases) {
        wiki.server.set_page(kPath, c.page);
        auto map = fetch_fandom_aram_data();
        ASSERT_TRUE(map.has_value()) << c.what << ": " << map.error();
        EXPECT_TRUE(map->contains(1)) << c.what;
    }
}

TEST(FetchFandomAramData, FailsWithTheTextOfEachKindOfFailure) {
    Wiki wiki;
    wiki.server.set_page(kPath, WikiPage::html("<!DOCTYPE html><p>Internal error</p>", 500));
    EXPECT_EQ(fetch_fandom_aram_data().error(), "Could not find Lua script in Fandom page");

    wiki.server.set_page(kPath, WikiPage::html(page_with("{")));
    EXPECT_TRUE(fetch_fandom_aram_data().error().starts_with("syntax error: ")) << fetch_fandom_aram_data().error();

    wiki.server.set_page("/old", WikiPage::redirect(301, kPath));
    wiki.server.set_page(kPath, WikiPage::html(page_with(kDecodedCheck)));
    {
        ScopedEnv moved(kFandomUrlVariable, wiki.server.url("/old"));
        EXPECT_TRUE(fetch_fandom_aram_data().has_value());
    }
    {
        ScopedEnv down(kFandomUrlVariable, "https://user:secret@127.0.0.1:1/wiki/x");
        const auto error = fetch_fandom_aram_data().error();
        EXPECT_TRUE(error.starts_with("error sending request for url (https://127.0.0.1:1/wiki/x): ")) << error;
        EXPECT_EQ(error.find("secret"), std::string::npos);
    }
    {
        ScopedEnv plain(kFandomUrlVariable, "http://127.0.0.1:1/wiki/x");
        EXPECT_EQ(fetch_fandom_aram_data().error(),
                  "builder error for url (http://127.0.0.1:1/wiki/x): URL scheme is not allowed");
    }
    {
        ScopedEnv nothing_trusted(kFandomCaFileVariable, "");
        EXPECT_TRUE(fetch_fandom_aram_data().error().starts_with("error sending request for url ("));
    }
}

// Calls a command of the real table with this test's application state.
Result<std::string> call(state::AppState& state, std::string_view name, command::Json args = command::Json::object()) {
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto answer = promise->get_future();
    command::Invocation invocation;
    invocation.name = std::string(name);
    invocation.payload = std::move(args);
    invocation.app = ipc::AppHandle(&state);
    invocation.responder = command::Responder([promise](Result<std::string> r) { promise->set_value(std::move(r)); });
    if (!command::dispatch_command(invocation)) return fail("not found");
    if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return fail("no answer");
    return answer.get();
}

TEST(AramCommands, UpdateFillsTheCacheThatGetReads) {
    Wiki wiki;
    state::AppState state;
    EXPECT_EQ(call(state, "get_aram_balance", {{"id", 266}}), "null");

    wiki.server.set_page(kPath, WikiPage::html("<!DOCTYPE html><p>gone</p>", 404));
    EXPECT_EQ(call(state, "update_fandom_data").error(),
              "Failed to update fandom data: Could not find Lua script in Fandom page");

    wiki.server.set_page(kPath, WikiPage::html(page_with("{ Aatrox = { id = 266, stats = { aram = { dmg_dealt = 1.05, "
                                                         "dmg_taken = 0.95, ability_haste = -10 } } } }")));
    EXPECT_EQ(call(state, "update_fandom_data"), "\"Fandom data updated successfully\"");
    EXPECT_EQ(call(state, "get_aram_balance", {{"id", 266}}),
              R"({"dmg_dealt":1.05,"dmg_taken":0.95,"healing":null,"shielding":null,"ability_haste":-10,)"
              R"("mana_regen":null,"energy_regen":null,"attack_speed":null,"movement_speed":null,"tenacity":null})");
    EXPECT_EQ(call(state, "get_aram_balance", {{"id", 1}}), "null");
    EXPECT_FALSE(call(state, "get_aram_balance", {{"id", 266.0}}).has_value());
    EXPECT_FALSE(call(state, "get_aram_balance", {{"id", "266"}}).has_value());
}

// The program's own 10 s bounds: a module that never ends, in Lua or in C, and a page that
// the parser would take minutes over fail the update by the deadline and hold none of the
// commands' capacity meanwhile.
TEST(AramCommands, AHostilePageFailsTheUpdateWhileOtherCommandsAnswer) {
    std::string deep = "<!DOCTYPE html>";
    for (int i = 0; i < 200'000; ++i) deep += "<div>";
    const struct {
        const char* what;
        std::string page;
        const char* error;
    } cases[] = {
        {"an endless loop", page_with("while true do end"),
         "Failed to update fandom data: runtime error: the module ran longer than 10 s"},
        {"a pathological pattern", page_with("string.rep('a', 5e5):find('.-.-.-.-b')"),
         "Failed to update fandom data: runtime error: the module ran longer than 10 s"},
        {"deep nesting", deep + page_with("{}"),
         "Failed to update fandom data: Could not parse the Fandom page in 10 s"},
    };
    Wiki wiki;
    state::AppState state;
    for (const auto& c : cases) {
        wiki.server.set_page(kPath, WikiPage::html(c.page));
        const auto served = wiki.server.requests();
        auto update = std::async(std::launch::async, [&] { return call(state, "update_fandom_data"); });
        while (wiki.server.requests() == served) std::this_thread::yield();
        for (int i = 0; i < 40; ++i) EXPECT_EQ(call(state, "get_aram_balance", {{"id", i}}), "null") << c.what;
        EXPECT_EQ(update.get().error(), c.error) << c.what;
    }
}

}  // namespace
}  // namespace kestrune::fandom
