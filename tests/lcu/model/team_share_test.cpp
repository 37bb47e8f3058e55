// Own-team shares of the history's own player, as the page receives them.

#include <gtest/gtest.h>

#include "lcu/model/match_history.h"
#include "lcu/model/team_share.h"

namespace kestrune::lcu::model {
namespace {

TEST(TeamShare, FormsTheQuotientBeforeMultiplying) {
    struct Row {
        std::int64_t value, total;
        std::int32_t percent;
    };
    // In double arithmetic 29 / 100 * 100 lands just under 29 and is cut to 28, where 29 * 100 /
    // 100 would give 29; 57 ends at 56 the same way. A total of 0 counts as 1, so 5 of 0 is 500.
    // The last two rows exceed 32 bits once multiplied by 100 and stop at the type's limits
    // instead of wrapping.
    const Row rows[] = {
        {12000, 50000, 24},
        {29, 100, 28},
        {57, 100, 56},
        {0, 0, 0},
        {5, 0, 500},
        {100, 100, 100},
        {1, 3, 33},
        {-29, 100, -28},
        // Truncated into the 32-bit range.
        {2147483647, 1, 2147483647},
        {-2147483647, 1, -2147483647 - 1},
    };
    for (const Row& r : rows) EXPECT_EQ(share_percent(r.value, r.total), r.percent) << r.value << " of " << r.total;
}

// Leaves the rate fields at their defaults, so a rate that differs afterwards was written by the
// test or by fill_team_share_rates.
Participant participant(std::int32_t team, std::int32_t gold, std::int32_t dealt, std::int32_t taken,
                        std::int32_t heal) {
    Participant p;
    p.team_id = team;
    p.stats.gold_earned = gold;
    p.stats.total_damage_dealt_to_champions = dealt;
    p.stats.total_damage_taken = taken;
    p.stats.total_heal = heal;
    return p;
}

TEST(TeamShare, FillsOnlyTheFirstOwnParticipantFromItsTeamInTheDetail) {
    MatchHistory history;
    Game with_detail;
    with_detail.participants = {participant(100, 12000, 29, 57, 0)};
    // Team 100 sums to 50000 gold, 100 dealt and 100 taken, which gives 24, 28 and 56. The large
    // team 200 row would push the shares towards 0 if it were counted.
    with_detail.game_detail.participants = {participant(100, 12000, 29, 57, 0),
                                            participant(200, 99999, 99999, 99999, 99999),
                                            participant(100, 38000, 71, 43, 0)};
    Game without_detail;
    without_detail.participants = {participant(100, 1, 1, 1, 1)};
    without_detail.participants[0].stats.gold_earned_rate = 9;  // as decoded
    history.games.games = {with_detail, without_detail};

    fill_team_share_rates(history);

    const Stats& s = history.games.games[0].participants[0].stats;
    EXPECT_EQ(s.gold_earned_rate, 24);
    EXPECT_EQ(s.damage_dealt_to_champions_rate, 28);
    EXPECT_EQ(s.damage_taken_rate, 56);
    EXPECT_EQ(s.heal_rate, 0);
    EXPECT_EQ(s.group_rate, 0);
    // The detail's own entries keep their decoded values.
    EXPECT_EQ(history.games.games[0].game_detail.participants[0].stats.gold_earned_rate, 0);
    EXPECT_EQ(history.games.games[1].participants[0].stats.gold_earned_rate, 9);
    EXPECT_EQ(history.games.games[1].participants[0].stats.heal_rate, 0);
}

TEST(TeamShare, SumsTeamsWithoutOverflow) {
    MatchHistory history;
    Game game;
    game.participants = {participant(100, 2147483647, 0, 0, 0)};
    // The team's gold is 4294967294, which a 32-bit sum would wrap to -2; the expected 50 needs a
    // wider total.
    game.game_detail.participants = {participant(100, 2147483647, 0, 0, 0), participant(100, 2147483647, 0, 0, 0)};
    history.games.games = {game};
    fill_team_share_rates(history);
    EXPECT_EQ(history.games.games[0].participants[0].stats.gold_earned_rate, 50);
}

}  // namespace
}  // namespace kestrune::lcu::model
