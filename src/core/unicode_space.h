#pragma once
// Unicode white space (the White_Space property), for the places where the client's
// command line is split or quoted: both sides must agree on what separates arguments.

#include <cstddef>
#include <string_view>

namespace kestrune::text {

[[nodiscard]] constexpr bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the UTF-8 character at `i` and advances `i` past it. A byte that does not
// start a well-formed character counts as one character of its own (never white space).
[[nodiscard]] constexpr char32_t next_char(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 1 || len == 0 || i + len > s.size()) {
        ++i;
        return len == 1 ? c : 0xFFFD;
    }
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

[[nodiscard]] constexpr bool contains_unicode_space(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (is_unicode_space(next_char(s, i))) return true;
    return false;
}

}  // namespace kestrune::text
