// Premade groups and shared games over small hand-made games: each case names the players
// of both teams and, per map owner, how many recent games each co-player shared on the
// owner's side (and against it); the markers every player ends with are checked.

#include "analysis/session/pre_group.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kestrune::analysis {
namespace {

using user_tag::OneGamePlayer;
using user_tag::PlayerGames;

// What one map owner shared with one co-player: `same_side` games on the owner's side and
// `against` games opposite. The two add up to the number of games made for the pair.
struct Met {
    std::string puuid;
    int same_side = 0;
    int against = 0;
};

// The map of recent games held by one player. A player for whom no MapOf is given keeps the
// record's default, which stands for a player whose tag could not be made.
struct MapOf {
    std::string owner;
    std::vector<Met> met;
};

SessionSummoner player(const std::string& puuid) {
    SessionSummoner record;
    record.summoner.puuid = puuid;
    return record;
}

// The same-side games come first, with ids from 1000 up. {"F", 1, 2} gives games 1000, 1001 and
// 1002, and only 1000 has is_my_team set.
std::vector<OneGamePlayer> games(const Met& m) {
    std::vector<OneGamePlayer> out;
    for (int i = 0; i < m.same_side + m.against; ++i) {
        OneGamePlayer g;
        g.index = i;
        g.game_id = 1000 + i;
        g.puuid = m.puuid;
        g.is_my_team = i < m.same_side;
        out.push_back(g);
    }
    return out;
}

// Builds both teams first and then hangs each map on its owner. The owner is looked for in both
// teams, so a case can give a map to any player without saying which side they are on.
SessionData game(const std::vector<std::string>& one, const std::vector<std::string>& two,
                 const std::vector<MapOf>& maps) {
    SessionData data;
    for (const auto& p : one) data.team_one.push_back(player(p));
    for (const auto& p : two) data.team_two.push_back(player(p));
    for (const MapOf& map : maps) {
        user_tag::OneGamePlayersMap entries;
        for (const Met& m : map.met) entries.push_back(PlayerGames{m.puuid, games(m)});
        // There is no stop at the first match: if a puuid stands in several records, each of them
        // gets the same map.
        for (auto* team : {&data.team_one, &data.team_two})
            for (auto& record : *team)
                if (record.summoner.puuid == map.owner) record.user_tag.recent_data.one_game_players_map = entries;
    }
    return data;
}

// Players without a marker are left out, so comparing the result with the expected map also proves
// that nobody else was marked. The key is the puuid alone, so a case must not seat one player
// twice.
std::map<std::string, std::string> marker_names(const SessionData& data) {
    std::map<std::string, std::string> out;
    for (const auto* team : {&data.team_one, &data.team_two})
        for (const auto& r : *team)
            if (!r.pre_group_markers.name.empty()) out[r.summoner.puuid] = r.pre_group_markers.name;
    return out;
}

// One arrangement of players and shared games. `expected` maps puuid to marker name and must list
// every marked player, because the whole map is compared.
struct Case {
    const char* behaviour;
    std::vector<std::string> team_one, team_two;
    std::vector<MapOf> maps;
    std::map<std::string, std::string> expected;
};

// A group is formed per map owner, from players of this game met at least three times on the
// owner's side. Larger groups go first, and equal sizes keep the owners' order in the teams, not
// the order of `maps`. Take the case with five groups, all of size two: A and B get 队伍1, C and D
// get 队伍2. E's group is E and A, but A is already marked, so E alone gets 队伍3. F and G get 队伍4,
// and nothing is left for H and I.
const Case kCases[] = {
    {"two friends form equal groups: both kept, the second marks nobody and uses no marker",
     {"U", "F", "X"},
     {},
     {{"U", {{"U", 5}, {"F", 5}}}, {"F", {{"F", 5}, {"U", 5}}}},
     {{"U", "队伍1"}, {"F", "队伍1"}}},
    {"a player who shares no game forms a group alone, which marks nobody", {"U", "F"}, {}, {{"U", {{"U", 20}}}}, {}},
    {"players always met on opposite sides are not members of each other's groups",
     {"U"},
     {"X"},
     {{"U", {{"U", 5}, {"X", 0, 5}}}, {"X", {{"X", 5}, {"U", 0, 5}}}},
     {}},
    {"two games on one side do not qualify, three do",
     {"U", "F", "G"},
     {},
     {{"U", {{"U", 5}, {"F", 2, 3}}}, {"F", {{"F", 5}, {"G", 3}}}},
     {{"F", "队伍1"}, {"G", "队伍1"}}},
    {"puuids outside the game are no members",
     {"A", "B"},
     {},
     {{"A", {{"A", 5}, {"Z", 9}, {"B", 3}}}},
     {{"A", "队伍1"}, {"B", "队伍1"}}},
    {"groups of equal size keep their owners' order: the teamOne pair first",
     {"A", "B"},
     {"X", "Y"},
     {{"X", {{"X", 3}, {"Y", 3}}}, {"A", {{"A", 3}, {"B", 3}}}},
     {{"A", "队伍1"}, {"B", "队伍1"}, {"X", "队伍2"}, {"Y", "队伍2"}}},
    {"a later group reaching a marked player marks only its unmarked member",
     {"A", "B", "C", "D"},
     {},
     {{"C", {{"C", 3}, {"D", 3}}}, {"A", {{"A", 3}, {"B", 3}, {"C", 3}}}},
     {{"A", "队伍1"}, {"B", "队伍1"}, {"C", "队伍1"}, {"D", "队伍2"}}},
    {"a group in both teams marks its teamOne members only; its strict subset is dropped",
     {"A", "B"},
     {"X", "Y"},
     {{"A", {{"A", 3}, {"B", 3}, {"X", 3}, {"Y", 3}}}, {"X", {{"X", 3}, {"Y", 3}}}},
     {{"A", "队伍1"}, {"B", "队伍1"}}},
    {"more than four groups: E alone gets 队伍3, the fifth group stays unmarked",
     {"A", "B", "C", "D", "E"},
     {"F", "G", "H", "I"},
     {{"A", {{"A", 3}, {"B", 3}}},
      {"C", {{"C", 3}, {"D", 3}}},
      {"E", {{"E", 3}, {"A", 3}}},
      {"F", {{"F", 3}, {"G", 3}}},
      {"H", {{"H", 3}, {"I", 3}}}},
     {{"A", "队伍1"}, {"B", "队伍1"}, {"C", "队伍2"}, {"D", "队伍2"}, {"E", "队伍3"}, {"F", "队伍4"}, {"G", "队伍4"}}},
    {"a larger group goes first whatever its owner's position",
     {"A", "B", "C", "D", "E"},
     {},
     {{"A", {{"A", 3}, {"B", 3}}}, {"C", {{"C", 3}, {"D", 3}, {"E", 3}}}},
     {{"C", "队伍1"}, {"D", "队伍1"}, {"E", "队伍1"}, {"A", "队伍2"}, {"B", "队伍2"}}},
};

// The trace carries the case's description, so a failure names the rule that broke. The data is
// built anew for each case, since assigning writes the markers into the records.
TEST(PreGroupMarkers, FollowTheGroupsOfSharedGames) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.behaviour);
        SessionData data = game(c.team_one, c.team_two, c.maps);
        assign_pre_group_markers(data);
        EXPECT_EQ(marker_names(data), c.expected);
    }
}

// Four separate pairs use up all four markers. Players 2k and 2k+1 form pair k, which is why
// expected[i / 2] fits: players 4 and 5 both look up entry 2, 队伍3 with type error.
TEST(PreGroupMarkers, CarryTheirDisplayTypes) {
    SessionData data = game({"A", "B", "C", "D", "E", "F", "G", "H"}, {},
                            {{"A", {{"A", 3}, {"B", 3}}},
                             {"C", {{"C", 3}, {"D", 3}}},
                             {"E", {{"E", 3}, {"F", 3}}},
                             {"G", {{"G", 3}, {"H", 3}}}});
    assign_pre_group_markers(data);
    const std::vector<PreGroupMarker> expected = {
        {"队伍1", "success"}, {"队伍2", "warning"}, {"队伍3", "error"}, {"队伍4", "info"}};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(data.team_one[i].pre_group_markers, expected[i / 2]) << i;
}

// A is seated in both teams with different markers. Team one is collected before team two, so the
// later 队伍2 stays. A player whose marker is empty gets no entry, hence the empty map at the end.
TEST(PreGroupMarkers, CollectedByPuuidALaterRecordReplacingAnEarlierOne) {
    SessionData data = game({"A", "B"}, {"A"}, {});
    data.team_one[0].pre_group_markers = {"队伍1", "success"};
    data.team_one[1].pre_group_markers = {"队伍1", "success"};
    data.team_two[0].pre_group_markers = {"队伍2", "warning"};
    EXPECT_EQ(collect_pre_group_markers(data), (PreGroupMap{{"A", {"队伍2", "warning"}}, {"B", {"队伍1", "success"}}}));
    EXPECT_TRUE(collect_pre_group_markers(game({"A"}, {}, {})).empty());
}

// Each other player is looked up by puuid in the user's map, and the games found there become that
// player's meet_games. F gets 1 + 2 = 3 games, the one on the user's side first. The user's own
// record stays empty although the map has six games under U.
TEST(MeetGames, EveryOtherPlayerGetsTheUsersGamesWithThem) {
    SessionData data = game({"U", "X", "X"}, {"F"}, {{"U", {{"U", 6}, {"F", 1, 2}, {"X", 1}}}});
    // A copy taken before the call, to compare with afterwards. An entry is used up by the first
    // record that asks for it, but that must not show in the map stored with the user.
    const auto user_map = data.team_one[0].user_tag.recent_data.one_game_players_map;
    fill_meet_games(data, "U");

    EXPECT_TRUE(data.team_one[0].meet_games.empty());
    EXPECT_EQ(data.team_one[1].meet_games, games({"X", 1}));
    EXPECT_TRUE(data.team_one[2].meet_games.empty()) << "a second record of X finds the entry gone";
    ASSERT_EQ(data.team_two[0].meet_games.size(), 3u);
    EXPECT_TRUE(data.team_two[0].meet_games[0].is_my_team);
    EXPECT_FALSE(data.team_two[0].meet_games[1].is_my_team);
    EXPECT_EQ(data.team_one[0].user_tag.recent_data.one_game_players_map, user_map) << "the user's map is unchanged";
}

// The user is searched for in team one only, so the call relies on the teams having been exchanged
// beforehand if the user sat in the other one. Without that record or its map, nothing is filled
// for anybody.
TEST(MeetGames, StayEmptyWithoutTheUsersRecordInTeamOneOrItsMap) {
    struct {
        const char* behaviour;
        SessionData data;
    } cases[] = {
        {"the user is only in teamTwo", game({"F"}, {"U"}, {{"U", {{"F", 3}}}})},
        {"the user's tag failed (no map)", game({"U", "F"}, {}, {{"F", {{"U", 3}}}})},
        {"the user is in neither list", game({"F"}, {}, {{"F", {{"U", 3}}}})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        fill_meet_games(c.data, "U");
        for (const auto* team : {&c.data.team_one, &c.data.team_two})
            for (const auto& r : *team) EXPECT_TRUE(r.meet_games.empty()) << r.summoner.puuid;
    }
}

}  // namespace
}  // namespace kestrune::analysis
