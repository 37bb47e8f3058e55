/*
 * Builds a player's tag from recent games: history and details are fetched first, then the rules
 * are loaded, and everything else is computed from that one history. The selected mode narrows the
 * averages, results and team shares, and is passed to the rules, but friends and rivals are drawn
 * from all fetched games. These come from a map of everyone met, which is split by side, looked up
 * and cut to a short list.
 */
#include "analysis/user_tag/player_tag.h"

#include <algorithm>
#include <cmath>

#include "analysis/match_history/display_names.h"
#include "analysis/user_tag/recent_stats.h"
#include "analysis/user_tag/tag_evaluation.h"
#include "core/log.h"

namespace kestrune::analysis::user_tag {

namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::command::user_tag";
constexpr std::size_t kMinSharedGames = 3;
constexpr std::size_t kListedPerSide = 5;
constexpr std::int32_t kRecentFirst = 0;
constexpr std::int32_t kRecentLast = 19;

// One decimal, truncated toward zero: 2.68 gives 2.6.
double one_decimal(double x) { return std::trunc(x * 10.0) / 10.0; }

// The totals cover everyone whose look-up succeeded, while the list is cut later, so a side's rate
// can include people who are not shown. A game shared with two friends counts twice.
struct Side {
    std::vector<RelatedSummoner> listed;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
};

// For a rival, only games on opposite sides count towards the rate, though the record keeps all
// shared games. With four shared games, one together and three against, of which the rival won
// two, this gives 2 wins, 1 loss and 66 percent.
void add_related(Side& side, const PlayerGames& candidate, bool rival, const SummonerLookup& lookup) {
    auto summoner = lookup(candidate.puuid);
    if (!summoner) return;  // dropped, and counted in no rate
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    for (const auto& game : candidate.games) {
        // A rival's own result where it played against the player.
        if (rival && game.is_my_team) continue;
        (game.win ? wins : losses) += 1;
    }
    side.wins += wins;
    side.losses += losses;
    side.listed.push_back(RelatedSummoner{
        .win_rate = win_percent(wins, losses),
        .wins = static_cast<std::int32_t>(wins),
        .losses = static_cast<std::int32_t>(losses),
        .summoner = std::move(*summoner),
        .one_game_player = candidate.games,
    });
}

// Applied after the look-ups, so a failed one does not use up a place. The first five in map order
// stay; they are not ranked by games or win rate.
std::vector<RelatedSummoner> first_listed(std::vector<RelatedSummoner> all) {
    if (all.size() > kListedPerSide) all.resize(kListedPerSide);
    return all;
}

}  // namespace

FriendAndDispute find_friends_and_rivals(const OneGamePlayersMap& map, std::string_view puuid,
                                         const SummonerLookup& lookup) {
    // These point into the map's entries, which must stay in place until both loops below are
    // done.
    std::vector<const PlayerGames*> friends;
    std::vector<const PlayerGames*> rivals;
    for (const auto& entry : map) {
        // The player is in the map too and is always on their own side, so without the puuid check
        // they would be listed as their own friend.
        if (entry.games.size() < kMinSharedGames || entry.puuid == puuid) continue;
        // A single game on the other side makes someone a rival, so each rival has at least one
        // game that counts towards the rate.
        const bool always_with =
            std::all_of(entry.games.begin(), entry.games.end(), [](const OneGamePlayer& g) { return g.is_my_team; });
        (always_with ? friends : rivals).push_back(&entry);
    }
    Side friend_side;
    Side rival_side;
    for (const auto* candidate : friends) add_related(friend_side, *candidate, false, lookup);
    for (const auto* candidate : rivals) add_related(rival_side, *candidate, true, lookup);
    return FriendAndDispute{
        .friends_rate = win_percent(friend_side.wins, friend_side.losses),
        .dispute_rate = win_percent(rival_side.wins, rival_side.losses),
        .friends_summoner = first_listed(std::move(friend_side.listed)),
        .dispute_summoner = first_listed(std::move(rival_side.listed)),
    };
}

UserTag build_user_tag(const lcu::model::MatchHistory& history, std::string_view puuid, std::int32_t mode,
                       const std::vector<TagConfig>& rules, const SummonerLookup& lookup) {
    UserTag out;
    for (const auto& rule : rules)
        if (auto tag = evaluate_tag(rule, history, mode)) out.tag.push_back(std::move(*tag));

    auto players = build_one_game_players_map(history);
    const auto averages = average_kda(history, mode);
    const auto results = count_wins_losses(history, mode);
    const auto shares = compute_team_share_stats(history, mode);

    // The deaths average starts above 0, so the guard only keeps the formula whole.
    const double kda =
        averages.deaths > 0 ? (averages.kills + averages.assists) / averages.deaths : averages.kills + averages.assists;
    auto& recent = out.recent_data;
    // The ratio uses the averages before they are cut to one decimal. Two games with 10 kills, 9
    // assists and 3 deaths give 19 / 4 = 4.75, shown as 4.7, while the shown 3.3, 3.0 and 1.3
    // would give 4.8.
    recent.kda = one_decimal(kda);
    recent.kills = one_decimal(averages.kills);
    recent.deaths = one_decimal(averages.deaths);
    recent.assists = one_decimal(averages.assists);
    recent.select_mode = mode;
    // Mode 0 selects all games and has its own label; a queue without a known name gets the
    // unknown-mode text.
    recent.select_mode_cn = mode == 0 ? "其他" : std::string(analysis::find_queue_name(mode).value_or("未知模式"));
    recent.select_wins = results.wins;
    recent.select_losses = results.losses;
    recent.group_rate = shares.group_rate;
    recent.average_gold = shares.average_gold;
    recent.gold_rate = shares.gold_rate;
    recent.average_damage_dealt_to_champions = shares.average_damage_dealt_to_champions;
    recent.damage_dealt_to_champions_rate = shares.damage_dealt_to_champions_rate;
    // Must run before the map is moved into the result on the next line.
    recent.friend_and_dispute = find_friends_and_rivals(players, puuid, lookup);
    recent.one_game_players_map = std::move(players);
    return out;
}

Result<UserTag> get_user_tag_by_puuid(const analysis::Sources& sources, const std::string& puuid, std::int32_t mode) {
    KLOG_INFO(kLogTarget, "get_user_tag_by_puuid: {}, mode: {}", puuid, mode);
    auto history = TRY(sources.fetch_match_history(puuid, kRecentFirst, kRecentLast));
    // The team shares and the map of players met both read the game details, so these have to be
    // filled before the tag is built.
    TRY_VOID(sources.fill_game_details(history));
    const auto rules = sources.load_tag_configs();
    return build_user_tag(history, puuid, mode, rules, sources.fetch_summoner_by_puuid);
}

}  // namespace kestrune::analysis::user_tag
