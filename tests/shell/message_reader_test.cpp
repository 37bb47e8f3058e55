// Bridge messages are read within their size and depth bounds, whatever the page sends.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/message_reader.h"

namespace kestrune::shell {
namespace {

// With depth 3 this gives "[[[]]]": balanced text whose innermost level is empty.
std::string nested(int depth, char open = '[', char close = ']') {
    return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
}

// A page message with `args` at the envelope's usual place.
std::string envelope(const std::string& args) {
    // The wrapper itself opens two levels, the outer object and the message, so whatever stands in
    // `args` starts at level three.
    return R"({"token":"t","message":{"cmd":"put_config","args":)" + args + "}}";
}

TEST(BridgeMessage, OverDeepOrOverLargeMessagesGetAnArgumentError) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // The bound is spelled out as a number here, so a change to kMaxMessageDepth has to be made in
    // this text too.
    const std::string too_deep = "invalid args: a bridge message may nest at most 131 levels";
    const std::vector<Case> cases = {
        {"1,000 deep", envelope(nested(1'000)), too_deep},
        {"50,000 deep", envelope(nested(50'000, '{', '}')), too_deep},
        {"1,000,000 deep", envelope(nested(1'000'000)), too_deep},
        {"one level past the bound", nested(kMaxMessageDepth + 1), too_deep},
        {"100 MB", envelope("\"" + std::string(100'000'000, 'x') + "\""),
         "invalid args: a bridge message may hold at most 8 MiB"},
        {"not JSON", "{\"token\":", "invalid args: a bridge message must be JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_bridge_message(c.text);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error(), c.error);
    }
}

// The outer object, the message and its args are three levels; with kMaxMessageDepth - 4 arrays
// inside, the text ends one level below the bound. Counting the eight brackets in the key would
// push it over.
TEST(BridgeMessage, MessagesWithinTheBoundsReadWhole) {
    // Brackets inside texts, escaped quotes included, are no nesting.
    const std::string text = envelope(R"({"key":"[[[[\"{{{{","value":)" + nested(kMaxMessageDepth - 4) + "}");
    const auto read = read_bridge_message(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ((*read)["message"]["cmd"], "put_config");
    EXPECT_EQ((*read)["message"]["args"]["key"], "[[[[\"{{{{");
    EXPECT_TRUE(read_bridge_message(nested(kMaxMessageDepth)).has_value());
    // The wrapper and the two quotes take 54 bytes, so with 100 held back the whole message stays
    // 46 bytes under the limit.
    EXPECT_TRUE(read_bridge_message(envelope("\"" + std::string(kMaxMessageBytes - 100, 'x') + "\"")).has_value());
}

}  // namespace
}  // namespace kestrune::shell
