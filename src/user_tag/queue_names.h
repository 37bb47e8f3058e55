#pragma once
// Mode names of the queue ids, as the page shows them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune::user_tag {

// The mode name of a queue id, or nothing for a queue the table does not know.
[[nodiscard]] std::optional<std::string_view> queue_mode_name(std::int32_t queue_id);

}  // namespace kestrune::user_tag
