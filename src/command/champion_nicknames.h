#pragma once
// The nicknames players use for each champion, built into the program (171 rows, some
// empty). Read only by the champion options.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune::command {

// The row of champion `id`: its nicknames separated by "|", possibly empty; nothing when
// the table has no row for it.
[[nodiscard]] std::optional<std::string_view> find_champion_nicknames(std::int16_t id);

[[nodiscard]] std::size_t champion_nickname_count();

}  // namespace kestrune::command
