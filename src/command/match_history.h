/*
 * Two result forms are in use: history queries give finished JSON text, which a caller can only
 * pass on, and win rates give a struct whose fields can still be read. Failures travel inside the
 * Result, and nodiscard makes the compiler warn when a caller drops one.
 */
#pragma once
// The commands over a player's match history: windows of games, the filtered history and
// win rates by queue.

#include <cstdint>
#include <string>

#include "analysis/match_history/win_rate.h"
#include "command/record_json.h"
#include "core/result.h"

namespace kestrune::command {

// The indices are signed and are not checked here, so a negative or reversed window reaches the
// analysis.
[[nodiscard]] Result<RecordJson> get_match_history_by_name(const std::string& name, std::int32_t beg_index,
                                                           std::int32_t end_index);
[[nodiscard]] Result<RecordJson> get_match_history_by_puuid(const std::string& puuid, std::int32_t beg_index,
                                                            std::int32_t end_index);
// Four integers of one type in a row: a swapped index and filter would still compile.
[[nodiscard]] Result<RecordJson> get_filter_match_history_by_name(const std::string& name,
                                                                  std::int32_t beg_index,
                                                                  std::int32_t end_index,
                                                                  std::int32_t filter_queue_id,
                                                                  std::int32_t filter_champion_id);
[[nodiscard]] Result<analysis::WinRate> get_win_rate_by_name_mode(const std::string& name, std::int32_t mode);
[[nodiscard]] Result<analysis::WinRate> get_win_rate_by_puuid_mode(const std::string& puuid, std::int32_t mode);

}  // namespace kestrune::command
