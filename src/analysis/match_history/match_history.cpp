/*
 * Reads a player's match history through the sources and derives the page's views from it. The
 * full window fetch adds details, queue names and team shares in place; the filtered search calls
 * that fetch by name, batch by batch, and collects the games that pass. The win rate and the
 * server name need no details, so they read the plain history directly. A failed request ends the
 * call with its error, without a partial result.
 */
#include "analysis/match_history/match_history.h"

#include <algorithm>
#include <limits>
#include <ranges>

#include "analysis/by_name.h"
#include "analysis/match_history/display_names.h"
#include "lcu/api/match_history.h"
#include "lcu/model/team_share.h"

namespace kestrune::analysis {
namespace {

namespace api = lcu::api;
using lcu::model::MatchHistory;

constexpr std::size_t kFilteredGames = 10;
// A batch covers 50 indexes, both ends included, hence the "- 1" where its last index is computed:
// a start of 0 asks for 0 to 49.
constexpr std::int32_t kBatchSpan = 50;

}  // namespace

Result<MatchHistory> get_match_history_by_puuid(const Sources& sources, const std::string& puuid,
                                                std::int32_t beg_index, std::int32_t end_index) {
    auto history = sources.fetch_match_history(puuid, beg_index, end_index);
    if (!history) return history;
    // A failure to load details fails the whole window, although the list of games was already
    // read.
    TRY_VOID(sources.fill_game_details(*history));
    fill_queue_names(*history);
    lcu::model::fill_team_share_rates(*history);
    history->beg_index = beg_index;
    history->end_index = end_index;
    return history;
}

bool passes_history_filter(const lcu::model::Game& game, std::int32_t filter_queue_id,
                           std::int32_t filter_champion_id) {
    // Filter values below 1 mean "any", so queue 0 cannot be asked for by itself.
    const bool queue_ok = filter_queue_id < 1 || game.queue_id == filter_queue_id;
    // With a champion filter set, a game without participants does not pass.
    const bool champion_ok = filter_champion_id < 1 || std::ranges::any_of(game.participants, [&](const auto& p) {
                                 return p.champion_id == filter_champion_id;
                             });
    return queue_ok && champion_ok;
}

Result<MatchHistory> get_filter_match_history_by_name(const Sources& sources, const std::string& name,
                                                      std::int32_t beg_index, std::int32_t end_index,
                                                      std::int32_t filter_queue_id, std::int32_t filter_champion_id) {
    MatchHistory result;
    std::int32_t start = beg_index;
    // The start must lie below this cap for a batch to be read; with a start equal to the cap the
    // loop is skipped and the result has no games.
    const std::int32_t cap = std::min(end_index, api::kWindowLastIndex);
    bool complete = false;

    while (start < cap && !complete) {
        // Each batch looks the name up again (the client's cache answers after the first).
        const auto batch = by_name<get_match_history_by_puuid>(sources, name, start,
                                                               std::min(start + kBatchSpan - 1, api::kWindowLastIndex));
        if (!batch) return batch;  // the games kept so far are dropped
        const auto& games = batch->games.games;
        if (games.empty()) break;  // nothing more to read: the search stops where it stands
        for (std::size_t n = 0; n < games.size(); ++n) {
            if (!passes_history_filter(games[n], filter_queue_id, filter_champion_id)) continue;
            // The copy carries the queue name and shares that the window fetch has already filled
            // in.
            result.games.games.push_back(games[n]);
            if (result.games.games.size() == kFilteredGames) {
                // n counts within the batch, so the batch's start is added: a start of 20 and n of
                // 7 give index 27.
                result.end_index = start + static_cast<std::int32_t>(n);
                complete = true;
                break;
            }
        }
        if (!complete) start += kBatchSpan;
    }

    if (!complete) {
        // An endIndex of the lowest 32-bit value has no index before it: it stays the lowest.
        const std::int32_t stop = std::min(start, cap);
        result.end_index = stop == std::numeric_limits<std::int32_t>::min() ? stop : stop - 1;
    }
    result.beg_index = beg_index;
    TRY_VOID(sources.fill_game_details(result));
    return result;
}

Result<WinRate> get_win_rate_by_puuid_mode(const Sources& sources, const std::string& puuid, std::int32_t mode) {
    const auto history = TRY(sources.fetch_match_history(puuid, 0, api::kWindowLastIndex));
    return count_win_rate(history, mode);
}

Result<std::string> get_platform_name_by_puuid(const Sources& sources, const std::string& puuid) {
    // The platform id belongs to the history as a whole, so a two-game window is enough. An end
    // index of 0 would not do, as the window refuses an end that is not above its begin.
    const auto history = TRY(sources.fetch_match_history(puuid, 0, 1));
    const auto found = find_platform_name(history.platform_id);
    if (!found) return fail("未找到对应的服务器名称");
    return std::string(*found);
}

}  // namespace kestrune::analysis
