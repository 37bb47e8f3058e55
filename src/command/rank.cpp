/*
 * Finds a player's puuid by name, reads the ranked standing for it and completes the record with
 * display names.
 */
#include "command/rank.h"

#include <fmt/format.h>

#include "analysis/match_history/display_names.h"
#include "lcu/api/rank.h"
#include "lcu/api/summoner.h"

namespace kestrune::command {

Result<lcu::model::Rank> get_rank_by_name(const std::string& name) {
    const auto summoner = TRY(lcu::api::fetch_summoner_by_name(name));
    auto rank = lcu::api::fetch_rank_by_puuid(summoner.puuid);
    if (!rank) return fail(fmt::format("Failed to get rank by puuid: {}", rank.error()));
    // Changes the record in place, so it has to follow the error check: a failed result holds no
    // record.
    analysis::fill_rank_display_names(*rank);
    return rank;
}

}  // namespace kestrune::command
