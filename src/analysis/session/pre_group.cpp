/*
 * Works on the filled records of both teams to find premade groups and shared games. Group marking
 * gathers candidate groups from the players' co-player maps, sorts them by size, drops strict
 * subsets and hands out the markers; the collecting step then reads those markers from the
 * records, so it must run after the marking. Marking and the shared-games step both need the
 * co-player maps, which therefore may be cleared only once both are done.
 */
#include "analysis/session/pre_group.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrune::analysis {
namespace {

using Group = std::vector<std::string>;

constexpr std::size_t kMinSharedGames = 3;
constexpr std::size_t kMinMembersInTeam = 2;

const std::array<PreGroupMarker, 4>& markers() {
    // The length of this list is also the limit on marked groups. Each name must be non-empty,
    // because an empty name on a record means "not marked yet".
    static const std::array<PreGroupMarker, 4> list{{
        {"队伍1", "success"},
        {"队伍2", "warning"},
        {"队伍3", "error"},
        {"队伍4", "info"},
    }};
    return list;
}

bool contains(const Group& group, std::string_view puuid) {
    return std::find(group.begin(), group.end(), puuid) != group.end();
}

// A strict superset: more members, and every member of `smaller` among them.
bool strictly_contains(const Group& larger, const Group& smaller) {
    // Equal sizes give false, so two identical groups do not drop each other. {A,B,C} strictly
    // contains {A,B}.
    if (larger.size() <= smaller.size()) return false;
    return std::all_of(smaller.begin(), smaller.end(), [&](const std::string& p) { return contains(larger, p); });
}

void add_groups_of(const std::vector<SessionSummoner>& team, const std::unordered_set<std::string>& game_set,
                   std::vector<Group>& groups) {
    for (const SessionSummoner& record : team) {
        const auto& map = record.user_tag.recent_data.one_game_players_map;
        // A record without a map adds no group of its own, but its player can still appear in a
        // group taken from another player's map.
        if (!map) continue;
        Group group;
        for (const user_tag::PlayerGames& entry : *map) {
            // Maps also list people from past games, so those who are not in the present game are
            // left out.
            if (!game_set.contains(entry.puuid) || entry.games.empty()) continue;
            const auto same_side = std::count_if(entry.games.begin(), entry.games.end(),
                                                 [](const user_tag::OneGamePlayer& g) { return g.is_my_team; });
            // Only games on the same side count: two together and five against each other stay
            // below the limit of 3.
            if (static_cast<std::size_t>(same_side) >= kMinSharedGames) group.push_back(entry.puuid);
        }
        if (!group.empty()) groups.push_back(std::move(group));
    }
}

std::size_t members_in(const std::vector<SessionSummoner>& team, const Group& group) {
    return static_cast<std::size_t>(std::count_if(
        team.begin(), team.end(), [&](const SessionSummoner& r) { return contains(group, r.summoner.puuid); }));
}

// Marks the unmarked members of `team`; true when at least one record got the marker.
bool mark(std::vector<SessionSummoner>& team, const Group& group, const PreGroupMarker& marker) {
    bool marked = false;
    for (SessionSummoner& record : team) {
        // Groups may overlap. If {A,B,C} was marked first, a later {C,D} gives its marker to D
        // alone and C keeps the earlier one.
        if (!contains(group, record.summoner.puuid) || !record.pre_group_markers.name.empty()) continue;
        record.pre_group_markers = marker;
        marked = true;
    }
    return marked;
}

}  // namespace

void assign_pre_group_markers(SessionData& data) {
    std::unordered_set<std::string> game_set;
    for (const auto& r : data.team_one) game_set.insert(r.summoner.puuid);
    for (const auto& r : data.team_two) game_set.insert(r.summoner.puuid);

    std::vector<Group> groups;
    add_groups_of(data.team_one, game_set, groups);
    add_groups_of(data.team_two, game_set, groups);
    // Larger groups must come first, since the subset test below looks just at groups already
    // kept. The stable sort leaves groups of equal size in team order, teamOne's first.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.size() > b.size(); });

    std::vector<Group> kept;
    for (Group& group : groups) {
        const bool subset =
            std::any_of(kept.begin(), kept.end(), [&](const Group& k) { return strictly_contains(k, group); });
        if (!subset) kept.push_back(std::move(group));
    }

    std::size_t next = 0;
    for (const Group& group : kept) {
        if (next == markers().size()) break;
        bool marked = false;
        // A group needs two members within one team. teamTwo is tried just when teamOne has fewer
        // than two, so one group marks players of a single team.
        if (members_in(data.team_one, group) >= kMinMembersInTeam)
            marked = mark(data.team_one, group, markers()[next]);
        else if (members_in(data.team_two, group) >= kMinMembersInTeam)
            marked = mark(data.team_two, group, markers()[next]);
        // A marker is used up only when a record received it. Several members often yield the same
        // group; the repeats find everyone marked and leave the next marker free.
        if (marked) ++next;
    }
}

void fill_meet_games(SessionData& data, std::string_view user_puuid) {
    const auto user = std::find_if(data.team_one.begin(), data.team_one.end(),
                                   [&](const SessionSummoner& r) { return r.summoner.puuid == user_puuid; });
    if (user == data.team_one.end() || !user->user_tag.recent_data.one_game_players_map) return;
    // The games are moved out of this copy, so the user's own map stays intact.
    user_tag::OneGamePlayersMap copy = *user->user_tag.recent_data.one_game_players_map;

    const auto fill = [&](std::vector<SessionSummoner>& team) {
        for (SessionSummoner& record : team) {
            if (record.summoner.puuid == user_puuid) continue;
            const auto entry = std::find_if(copy.begin(), copy.end(), [&](const user_tag::PlayerGames& e) {
                return e.puuid == record.summoner.puuid;
            });
            if (entry == copy.end()) continue;
            // Move before erasing, because the erase invalidates the iterator. Removing the entry
            // also keeps a second record of the same puuid from taking the emptied list.
            record.meet_games = std::move(entry->games);
            copy.erase(entry);
        }
    };
    fill(data.team_one);
    fill(data.team_two);
}

PreGroupMap collect_pre_group_markers(const SessionData& data) {
    PreGroupMap out;
    const auto collect = [&](const std::vector<SessionSummoner>& team) {
        for (const SessionSummoner& record : team) {
            if (record.pre_group_markers.name.empty()) continue;
            const auto same =
                std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == record.summoner.puuid; });
            if (same != out.end())
                same->second = record.pre_group_markers;
            else
                out.emplace_back(record.summoner.puuid, record.pre_group_markers);
        }
    };
    collect(data.team_one);
    collect(data.team_two);
    return out;
}

}  // namespace kestrune::analysis
