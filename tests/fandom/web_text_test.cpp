// The page's text: the charset label, its encoding and the decoding of the body.

#include <gtest/gtest.h>

#include "fandom/web_text.h"

namespace kestrune::fandom {
namespace {

TEST(CharsetLabel, ComesFromTheCharsetParameterOfAVisibleMimeType) {
    const struct {
        std::optional<std::string> header;
        std::string label;
    } cases[] = {
        {std::nullopt, "utf-8"},
        {"text/html", "utf-8"},
        {"text/html; charset=GBK", "GBK"},
        {"text/html;charset=\"Shift_JIS\"", "Shift_JIS"},
        {"TEXT/HTML; Charset=koi8-r ; x=y", "koi8-r"},
        {"text/html; x=\"a;b\"; charset=big5", "big5"},
        {"text/html; charset=gbk; charset=utf-16", "gbk"},
        {"text/html; charset=", "utf-8"},
        {"html; charset=gbk", "utf-8"},              // no MIME type
        {"text/html; charset=gb\xC3\xA9", "utf-8"},  // bytes outside visible ASCII
        {"text/html;\tcharset=gbk", "gbk"},
    };
    for (const auto& c : cases) EXPECT_EQ(charset_label(c.header), c.label) << c.header.value_or("(none)");
}

TEST(EncodingForLabel, FollowsTheStandardsLabelsAndFallsBackToUtf8) {
    const std::pair<const char*, const char*> cases[] = {
        {"GBK", "GBK"},
        {" gb2312\t", "GBK"},
        {"latin1", "windows-1252"},
        {"UTF-16", "UTF-16LE"},
        {"utf-16be", "UTF-16BE"},
        {"sjis", "Shift_JIS"},
        {"iso-2022-kr", "replacement"},
        {"nonsense", "UTF-8"},
        {"", "UTF-8"},
    };
    for (const auto& [label, encoding] : cases) EXPECT_EQ(encoding_for_label(label), encoding) << label;
}

TEST(DecodeText, ByteOrderMarksDecideAndBadBytesBecomeReplacementCharacters) {
    const struct {
        std::string bytes, encoding, text;
    } cases[] = {
        {"a\xE4\xB8\xAD", "UTF-8", "a中"},
        {"\xEF\xBB\xBFx", "GBK", "x"},
        {std::string("\xFF\xFEx\0\x2D\x4E", 6), "UTF-8", "x中"},
        {std::string("\xFE\xFF\0x\x4E\x2D", 6), "UTF-8", "x中"},
        {std::string("x\0\x2D\x4E", 4), "UTF-16LE", "x中"},
        {"\xD6\xD0\xCE\xC4", "GBK", "中文"},
        {"a\xFF"
         "b\xE4\xB8"
         "c",
         "UTF-8", "a\uFFFDb\uFFFDc"},
        {"\xED\xA0\x80", "UTF-8", "\uFFFD\uFFFD\uFFFD"},  // a surrogate's bytes, one by one
        {"\x80\x81\xE9", "windows-1252", "€\u0081é"},
        {"\xD6", "GBK", "\uFFFD"},
        {"abc", "replacement", "\uFFFD"},
        {std::string("\0\xD8x", 3), "UTF-16LE", "\uFFFD"},  // a lone lead, then half a unit,
    };
    for (const auto& c : cases) EXPECT_EQ(decode_text(c.bytes, c.encoding), c.text) << c.encoding;
}

}  // namespace
}  // namespace kestrune::fandom
