/*
 * Forwards history and win-rate queries to the analysis layer, by player name or by puuid. The
 * history calls encode the record to JSON text before returning, while the win-rate calls hand
 * back the typed result. An error from the analysis comes back unchanged either way.
 */
#include "command/match_history.h"

#include "analysis/match_history/match_history.h"

namespace kestrune::command {

Result<RecordJson> get_match_history_by_name(const std::string& name, std::int32_t beg_index,
                                             std::int32_t end_index) {
    return to_record_json(analysis::get_match_history_by_name(name, beg_index, end_index));
}

Result<RecordJson> get_match_history_by_puuid(const std::string& puuid, std::int32_t beg_index,
                                              std::int32_t end_index) {
    return to_record_json(analysis::get_match_history_by_puuid(puuid, beg_index, end_index));
}

// The window and both filters go on exactly as given; no value is checked or given a special
// meaning at this level.
Result<RecordJson> get_filter_match_history_by_name(const std::string& name, std::int32_t beg_index,
                                                    std::int32_t end_index, std::int32_t filter_queue_id,
                                                    std::int32_t filter_champion_id) {
    return to_record_json(analysis::get_filter_match_history_by_name(name, beg_index, end_index,
                                                                     filter_queue_id, filter_champion_id));
}

// Returned as a struct, so the keys are not written until the caller encodes it.
Result<analysis::WinRate> get_win_rate_by_name_mode(const std::string& name, std::int32_t mode) {
    return analysis::get_win_rate_by_name_mode(name, mode);
}

Result<analysis::WinRate> get_win_rate_by_puuid_mode(const std::string& puuid, std::int32_t mode) {
    return analysis::get_win_rate_by_puuid_mode(puuid, mode);
}

}  // namespace kestrune::command
