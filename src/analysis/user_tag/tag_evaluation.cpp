/*
 * Decides whether a tag rule fits a player's games and, if so, builds the tag. evaluate_tag checks
 * the enabled flag and the scope, then tries the trigger groups. Each condition in a group walks
 * the game list itself, either for a streak or for totals to compare with a limit. Games are taken
 * in the order given, so a streak is the run at the front of the list.
 */
#include "analysis/user_tag/tag_evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include <fmt/format.h>

namespace kestrune::analysis::user_tag {

using lcu::model::Game;
using lcu::model::Participant;

namespace {

// The streak shown in a tag's name counts only these queues, whatever mode or condition made the
// rule match.
const QueueIds kRankedQueues = {420, 440};
constexpr std::string_view kPlaceholder = "{N}";

bool contains(const QueueIds& ids, std::int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

const Participant* player_of(const Game& game) {
    return game.participants.empty() ? nullptr : &game.participants.front();
}

// Kept as doubles so that the ratios are not cut to whole numbers.
struct Totals {
    double games = 0;
    double wins = 0;
    double kills = 0;
    double deaths = 0;
    double assists = 0;
};

Totals totals_of(const TagStatCondition& condition, const std::vector<Game>& games) {
    Totals t;
    for (const auto& game : games) {
        if (!game_passes_stat_filter(condition, game)) continue;
        // Needs no null check: the filter has already refused games without a player entry.
        const auto& stats = player_of(game)->stats;
        t.games += 1;
        t.wins += stats.win ? 1 : 0;
        t.kills += stats.kills;
        t.deaths += stats.deaths;
        t.assists += stats.assists;
    }
    return t;
}

// No value means the condition cannot hold, which differs from 0: an unknown metric fails even
// with "<", while a "kda" over no games is 0 and may pass.
std::optional<double> metric_value(const TagStatCondition& condition, const std::vector<Game>& games) {
    const auto& metric = condition.metric;
    if (metric != "kda" && metric != "winRate" && metric != "gameCount" && metric != "championGames")
        return std::nullopt;
    // A set championId already restricts the passing games to that champion.
    if (metric == "championGames" && !condition.champion_id) return std::nullopt;

    const auto t = totals_of(condition, games);
    if (metric == "kda") {
        if (t.games == 0) return 0.0;
        // A ratio of sums, not a mean of ratios: 10/1/0 and 0/9/0 give 10 / 10 = 1. Without deaths
        // the sum itself counts, so 5/0/7 gives 12.
        return t.deaths == 0 ? t.kills + t.assists : (t.kills + t.assists) / t.deaths;
    }
    // 3 wins in 4 games give 75, so limits are percentages.
    if (metric == "winRate") return t.games == 0 ? 0.0 : t.wins / t.games * 100.0;
    return t.games;
}

std::optional<bool> compare(double t, std::string_view op, double value) {
    if (op == ">") return t > value;
    if (op == "<") return t < value;
    if (op == ">=") return t >= value;
    if (op == "<=") return t <= value;
    // The tolerance lets a rounded limit match: two wins in three games equal 66.667.
    if (op == "==") return std::fabs(t - value) < 0.001;
    return std::nullopt;
}

bool stat_holds(const TagStatCondition& condition, const std::vector<Game>& games) {
    const auto t = metric_value(condition, games);
    if (!t) return false;
    return compare(*t, condition.op, condition.value).value_or(false);
}

bool condition_holds(const TagCondition& condition, const std::vector<Game>& games) {
    // Widened so that a "min" of -2147483648 cannot overflow when negated.
    if (const auto* win = std::get_if<WinStreak>(&condition)) {
        const auto& s = win->streak;
        // With a "min" of 3, a streak of +3 or more holds. With 0, having no counted game is
        // enough.
        return std::int64_t{compute_streak(games, s.mode_filter, s.champion_id)} >= std::int64_t{s.min};
    }
    if (const auto* lose = std::get_if<LoseStreak>(&condition)) {
        const auto& s = lose->streak;
        // Losses are negative, so a "min" of 3 needs -3 or lower.
        return std::int64_t{compute_streak(games, s.mode_filter, s.champion_id)} <= -std::int64_t{s.min};
    }
    return stat_holds(std::get<TagStatCondition>(condition), games);
}

bool group_holds(const TriggerGroup& group, const std::vector<Game>& games) {
    return std::all_of(group.begin(), group.end(), [&](const TagCondition& c) { return condition_holds(c, games); });
}

std::string streak_text(std::int32_t streak) {
    // Widened first, because the lowest 32-bit value has no positive counterpart. The sign is
    // dropped: four wins and four losses read the same.
    const auto k = std::abs(std::int64_t{streak});
    // 9 still becomes a numeral; 10 is written in digits.
    if (k < static_cast<std::int64_t>(CHINESE_NUMERALS.size()))
        return std::string(CHINESE_NUMERALS[static_cast<std::size_t>(k)]);
    return fmt::format("{}", k);
}

std::string tag_name_of(const std::string& name, const std::vector<Game>& games) {
    if (name.find(kPlaceholder) == std::string::npos) return name;
    const auto numeral = streak_text(compute_streak(games, kRankedQueues, std::nullopt));
    std::string out;
    std::size_t from = 0;
    for (auto at = name.find(kPlaceholder); at != std::string::npos; at = name.find(kPlaceholder, from)) {
        out.append(name, from, at - from);
        out += numeral;
        // Continues behind the placeholder in the original name, so every occurrence is replaced
        // and inserted text is never searched.
        from = at + kPlaceholder.size();
    }
    out.append(name, from, std::string::npos);
    return out;
}

}  // namespace

bool game_passes_stat_filter(const TagStatCondition& condition, const Game& game) {
    const auto* player = player_of(game);
    if (player == nullptr) return false;
    if (condition.mode_filter && !contains(*condition.mode_filter, game.queue_id)) return false;
    // Exclusion wins when a queue is in both lists.
    if (condition.mode_exclude && contains(*condition.mode_exclude, game.queue_id)) return false;
    if (condition.champion_id) return player->champion_id == *condition.champion_id;
    return true;
}

std::int32_t compute_streak(const std::vector<Game>& games, const std::optional<QueueIds>& mode_filter,
                            std::optional<std::int32_t> champion_id) {
    std::optional<bool> direction;
    std::int32_t run = 0;
    for (const auto& game : games) {
        const auto* player = player_of(game);
        if (player == nullptr) continue;
        if (mode_filter && !contains(*mode_filter, game.queue_id)) continue;
        if (champion_id && player->champion_id != *champion_id) continue;
        // The first counted game sets the direction: win, win, loss gives +2, and loss, win gives
        // -1.
        if (!direction) direction = player->stats.win;
        if (player->stats.win != *direction) break;
        // Stops before the increment could overflow.
        if (run == std::numeric_limits<std::int32_t>::max()) break;
        ++run;
    }
    return direction.value_or(false) ? run : -run;
}

std::optional<RankTag> evaluate_tag(const TagConfig& rule, const lcu::model::MatchHistory& history, std::int32_t mode) {
    if (!rule.enabled) return std::nullopt;
    // The mode list is dereferenced only for a scope that is not global, where it is present.
    if (!rule.scope.is_global() && !contains(*rule.scope.modes, mode)) return std::nullopt;
    const auto& games = history.games.games;
    // One group is enough; a rule without groups never matches.
    const bool matched = std::any_of(rule.triggers.begin(), rule.triggers.end(),
                                     [&](const TriggerGroup& g) { return group_holds(g, games); });
    if (!matched) return std::nullopt;
    return RankTag{rule.good, tag_name_of(rule.name, games), rule.desc};
}

}  // namespace kestrune::analysis::user_tag
