// Win rates by queue and the filter of the filtered history.

#include "analysis/match_history/win_rate.h"

#include <gtest/gtest.h>

#include "analysis/history_builder.h"
#include "analysis/match_history/match_history.h"
#include "core/record/codec.h"

namespace kestrune::analysis {
namespace {

using test::Line;

// The first `wins` games are won and the rest lost, with ids counting up from 0: 3 wins and 5
// losses give games 0 to 7, of which 0, 1 and 2 are won.
lcu::model::MatchHistory wins_and_losses(std::int32_t queue, int wins, int losses) {
    std::vector<lcu::model::Game> games;
    for (int i = 0; i < wins + losses; ++i) games.push_back(test::game(i, queue, Line{.win = i < wins}));
    return test::history(games);
}

// The rate is a whole percentage of the counted games. 3 of 8 is 37.5 and gives 38, and 1 of 8 is
// 12.5 and gives 13, where rounding halves to even would give 12. 1 of 3 goes down to 33 and 2 of
// 3 up to 67.
TEST(WinRate, RoundsHalvesAwayFromZeroInTheCountedQueueOnly) {
    struct Case {
        int wins, losses, rate;
    };
    const Case cases[] = {{3, 5, 38}, {1, 7, 13}, {0, 4, 0}, {4, 0, 100}, {1, 2, 33}, {2, 1, 67}, {1, 1, 50}};
    for (const auto& c : cases) {
        auto h = wins_and_losses(420, c.wins, c.losses);
        // If this win were counted, the first case would become 4 of 9, a rate of 44 and not 38.
        h.games.games.push_back(test::game(99, 450, Line{.win = true}));  // another queue: not counted
        EXPECT_EQ(count_win_rate(h, 420), (WinRate{c.wins, c.losses, c.rate})) << c.wins << "/" << c.losses;
    }
}

// With no game in the queue the total is zero, so the rate must be set to 0 without dividing. Mode
// 0 means queue 0 itself here, unlike the history filter below, where 0 matches every queue.
TEST(WinRate, NoCountedGameGivesZerosAndModeZeroCountsOnlyQueueZero) {
    auto h = wins_and_losses(420, 3, 1);
    EXPECT_EQ(count_win_rate(h, 440), (WinRate{0, 0, 0}));
    EXPECT_EQ(count_win_rate(h, 0), (WinRate{0, 0, 0}));
    h.games.games.push_back(test::game(7, 0, Line{.win = true}));
    EXPECT_EQ(count_win_rate(h, 0), (WinRate{1, 0, 100}));
}

// The game still belongs to its queue and so counts in the total; with no participant there is no
// win to read. One such game and one win give 1 of 2, a rate of 50.
TEST(WinRate, AGameWithoutParticipantsIsALoss) {
    auto h = test::history({test::game(1, 420, std::nullopt), test::game(2, 420, Line{.win = true})});
    EXPECT_EQ(count_win_rate(h, 420), (WinRate{1, 1, 50}));
}

TEST(WinRate, EncodesWinsLossesWinRateInOrder) {
    EXPECT_EQ(record::encode_record(WinRate{3, 5, 38}), R"({"wins":3,"losses":5,"winRate":38})");
}

// Both conditions must hold. The game without participants passes as long as no champion is asked
// for, and fails for champion 64 even when its queue matches, since it has no champion to compare.
TEST(HistoryFilter, QueueAndChampionBelowOneMatchEverything) {
    const auto g = test::game(1, 420, Line{.champion = 64});
    const auto empty = test::game(2, 420, std::nullopt);
    struct Case {
        std::int32_t queue, champion;
        bool game_passes, empty_passes;
    };
    const Case cases[] = {
        {0, 0, true, true},   {-5, -5, true, true},   {420, 0, true, true},   {450, 0, false, false},
        {0, 64, true, false}, {420, 64, true, false}, {420, 1, false, false}, {450, 64, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(passes_history_filter(g, c.queue, c.champion), c.game_passes) << c.queue << " " << c.champion;
        EXPECT_EQ(passes_history_filter(empty, c.queue, c.champion), c.empty_passes) << c.queue << " " << c.champion;
    }
}

// The detail lists both champions 1 and 7 while the game's own list holds only 1. A search that
// reached into the detail would let the game pass for 7.
TEST(HistoryFilter, TheChampionIsLookedForInTheGamesOwnListNotTheDetail) {
    auto g = test::game(1, 420, Line{.champion = 1});
    g.game_detail = test::detail({Line{.champion = 1}, Line{.champion = 7}});
    EXPECT_FALSE(passes_history_filter(g, 0, 7));
    EXPECT_TRUE(passes_history_filter(g, 0, 1));
}

}  // namespace
}  // namespace kestrune::analysis
