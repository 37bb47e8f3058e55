/*
 * Checks the text helpers for quoting, percent-encoding, UTF-8 validation and cutting against
 * exact expected strings. The inputs centre on the edges: control characters, bytes outside ASCII,
 * malformed sequences and cuts inside a character.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace kestrune;

TEST(DebugQuote, EscapesQuotesBackslashesAndControls) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"C:\\Games\\League", R"("C:\\Games\\League")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
        {std::string("nul\0x", 5), R"("nul\0x")"},
        {"\x1b[0m", R"("\u{1b}[0m")"},
        {"\x7f", R"("\u{7f}")"},
        {"\xc2\x85next line", R"("\u{85}next line")"},  // U+0085, a C1 control
        {"\xc2\xa0nbsp", "\"\xc2\xa0nbsp\""},           // U+00A0 is printable
        {"中文", "\"中文\""},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(text::debug_quote(in), out) << out;
}

TEST(PercentEncode, KeepsOnlyTheUnreservedSet) {
    EXPECT_EQ(text::percent_encode("abc#1"), "abc%231");
    EXPECT_EQ(text::percent_encode("A-z_0.9~"), "A-z_0.9~");
    EXPECT_EQ(text::percent_encode("a b/c?d"), "a%20b%2Fc%3Fd");
    // The encoding works on bytes, so one character of three UTF-8 bytes gives three escapes.
    EXPECT_EQ(text::percent_encode("晨"), "%E6%99%A8");
}

TEST(Utf8, ValidationRefusesMalformedSequences) {
    EXPECT_TRUE(text::is_valid_utf8("info"));
    EXPECT_TRUE(text::is_valid_utf8("中文 \xf0\x9f\x98\x80"));
    // In order: a byte that UTF-8 never uses, overlong forms of two and three bytes, a surrogate,
    // a code point above U+10FFFF, and a character that lacks its last byte.
    for (const char* bad : {"\xff", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe4\xb8"})
        EXPECT_FALSE(text::is_valid_utf8(bad)) << bad;
}

TEST(Cut, KeepsShortTextsAndCutsLongOnesAtAWholeCharacterWithAMarker) {
    // Limits count bytes and the marker comes on top of them. The three characters take 9 bytes; a
    // limit of 7 falls inside the third, so the cut moves back to 6 and reports 3 bytes.
    const std::vector<std::tuple<std::string, std::size_t, std::string>> rows = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc…(1 bytes cut)"},
        {"中文字", 7, "中文…(3 bytes cut)"},  // a cut inside a character drops all of it
        {"中文字", 6, "中文…(3 bytes cut)"},
        {"", 0, ""},
    };
    for (const auto& [in, max, out] : rows) EXPECT_EQ(text::cut(in, max), out) << out;
    // Without a second argument the limit is kEchoLimit. 5 << 20 is 5242880, and 5242624 bytes cut
    // leaves 256.
    EXPECT_EQ(text::cut(std::string(5 << 20, 'x')).size(),
              text::kEchoLimit + std::string("…(5242624 bytes cut)").size());
}
