#pragma once
// Small text helpers shared by every module.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune::text {

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view s);

// The debug form of a text: double-quoted, with backslash, double quote and control
// characters escaped (\n, \r, \t, \0, other C0 and C1 controls and DEL as \u{hex}).
[[nodiscard]] std::string debug_quote(std::string_view s);

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~), so the
// result is always one path segment or one query value.
[[nodiscard]] std::string percent_encode(std::string_view s);

// What an echoed text (a value in an argument error, a phase in a log line) is cut to.
inline constexpr std::size_t kEchoLimit = 256;

// `s` when it holds at most `max_bytes` bytes; else its first `max_bytes` bytes, shortened
// to the last whole UTF-8 sequence, followed by "…(N bytes cut)". Keeps log lines and error
// texts bounded whatever size of text came in.
[[nodiscard]] std::string cut(std::string_view s, std::size_t max_bytes = kEchoLimit);

// The text after the last '/' or '\\' (the whole text when it has neither).
[[nodiscard]] std::string_view base_name(std::string_view path);

}  // namespace kestrune::text
