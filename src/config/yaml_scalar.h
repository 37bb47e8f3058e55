#pragma once
// How a plain (unquoted, untagged) YAML scalar reads under the YAML 1.2 core schema:
// null, boolean, integer, float or text. The reader and the writer share it, so the
// writer quotes exactly the texts that would otherwise read as something else.

#include <cstdint>
#include <string_view>
#include <variant>

namespace kestrune::config {

struct PlainNull {};
struct PlainText {};
// A decimal above the signed range still fits here; beyond 64 bits it reads as a float.
struct PlainUnsigned {
    std::uint64_t value;
};
using PlainScalar = std::variant<PlainNull, PlainText, bool, std::int64_t, PlainUnsigned, double>;

[[nodiscard]] PlainScalar resolve_plain_scalar(std::string_view text);

// A plain scalar that `resolve_plain_scalar` reads as text.
[[nodiscard]] inline bool reads_as_text(std::string_view text) {
    return std::holds_alternative<PlainText>(resolve_plain_scalar(text));
}

}  // namespace kestrune::config
