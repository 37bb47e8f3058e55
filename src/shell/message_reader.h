#pragma once
// Reads a bridge message's JSON text into a value within a size and a depth bound, so no
// message from the page can make the process build, copy or walk an unbounded tree.

#include <cstddef>
#include <string>
#include <string_view>

#include "config/value.h"
#include "core/result.h"
#include "ipc/invocation.h"

namespace kestrune::shell {

// Far above any real message (a saved tag-rule list is a few kilobytes).
inline constexpr std::size_t kMaxMessageBytes = std::size_t{8} << 20;
// Arrays and objects inside one another: the deepest setting value a write accepts, inside
// the envelope's own three levels ({token, message: {cmd, args: {…}}}).
inline constexpr int kMaxMessageDepth = config::kMaxNesting + 3;

// The argument errors of a message past either bound; the page's side of the bridge
// refuses such a message with the same text before posting it.
[[nodiscard]] std::string message_too_large_text();
[[nodiscard]] std::string message_too_deep_text();
// The error of a message within both bounds that is not JSON.
[[nodiscard]] std::string message_not_json_text();

// The parsed message, or the argument error that answers it. The text is checked in one
// pass without recursion before anything is parsed.
[[nodiscard]] Result<ipc::Json> read_bridge_message(std::string_view text);

}  // namespace kestrune::shell
