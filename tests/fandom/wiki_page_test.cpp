// The Lua source out of the module page's HTML.

#include <gtest/gtest.h>

#include "fandom/wiki_page.h"

namespace kestrune::fandom {
namespace {

TEST(FindLuaSource, ReadsTheFirstMatchingPreWithItsTextsJoined) {
    const struct {
        std::string html;
        std::optional<std::string> source;
    } cases[] = {
        {"<!DOCTYPE html><p>nothing</p>", std::nullopt},
        {"<!DOCTYPE html><pre class=\"mw-code\">x</pre>", std::nullopt},
        {"<!DOCTYPE html><div class=\"mw-code mw-script\">x</div>", std::nullopt},
        {"<!DOCTYPE html><pre class=\"mw-script  mw-code other\">{a=1}</pre>", "{a=1}"},
        {"<!DOCTYPE html><pre class='mw-code mw-script'>1</pre><pre class='mw-code mw-script'>2</pre>", "1"},
        {"<!DOCTYPE html><pre class='mw-code mw-script'>{<span>a</span>=<b>&lt;2</b>}<!--c--></pre>", "{a=<2}"},
        {"<!DOCTYPE html><div><div><pre class='mw-code mw-script'>\nx\n</pre></div></div>", "x\n"},
        // Class names compare exactly in a standards-mode document, without case in quirks mode.
        {"<!DOCTYPE html><pre class='MW-CODE mw-script'>x</pre>", std::nullopt},
        {"<html><div><pre class='MW-CODE Mw-Script'>quirks</pre></div></html>", "quirks"},
        {"<!DOCTYPE html><template><pre class='mw-code mw-script'>t</pre></template>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_lua_source(c.html), c.source) << c.html;
}

TEST(FindLuaSource, SurvivesVeryDeepNesting) {
    std::string html = "<!DOCTYPE html>";
    for (int i = 0; i < 5000; ++i) html += "<div>";
    html += "<pre class='mw-code mw-script'>deep</pre>";
    EXPECT_EQ(find_lua_source(html), "deep");
}

}  // namespace
}  // namespace kestrune::fandom
