#pragma once
// The Lua source that the wiki's module page shows: the text of its first
// "pre.mw-code.mw-script" element.

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::fandom {

// Parses `html` as a whole document and joins, in document order, the text nodes below the
// first `pre` element that carries both classes "mw-code" and "mw-script" (compared without
// regard to ASCII case in a quirks-mode document); nothing when no element matches.
[[nodiscard]] std::optional<std::string> find_lua_source(std::string_view html);

}  // namespace kestrune::fandom
