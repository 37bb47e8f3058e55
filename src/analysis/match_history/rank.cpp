/*
 * Fetches a player's rank through the sources and adds the display names in place; a failed fetch
 * returns early with a prefixed error.
 */
#include "analysis/match_history/rank.h"

#include <fmt/format.h>

#include "analysis/match_history/display_names.h"

namespace kestrune::analysis {

Result<lcu::model::Rank> get_rank_by_puuid(const Sources& sources, const std::string& puuid) {
    auto rank = sources.fetch_rank_by_puuid(puuid);
    if (!rank) return fail(fmt::format("Failed to get rank by puuid: {}", rank.error()));
    fill_rank_display_names(*rank);
    return rank;
}

}  // namespace kestrune::analysis
