// The match-history analyses and the by-name adapter over sources bound to fixture data:
// which requests each makes, and that every failure keeps its source's text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/by_name.h"
#include "analysis/history_builder.h"
#include "analysis/match_history/match_history.h"
#include "analysis/match_history/rank.h"
#include "analysis/sources.h"

namespace kestrune::analysis {
namespace {

using lcu::model::MatchHistory;
using test::Line;

// One known player, "Kestrel#1001" with puuid "p-me", and a log of every request asked.
struct FixtureClient {
    // Holds the requests in the order they were made, failed ones included, so a test can prove
    // both what was asked and what was not.
    std::vector<std::string> asked;
    MatchHistory history = test::history({test::game(1, 420, Line{.win = true}), test::game(2, 450, Line{})});
    // While this is empty the rank request succeeds; any text makes it fail with that text.
    std::string rank_error;

    // The functions keep a pointer to this client, so it must outlive them. They read `history`
    // and `rank_error` at each call, so a change made after sources() takes effect.
    Sources sources() {
        Sources s;
        s.fetch_summoner_by_name = [this](const std::string& name) -> Result<lcu::model::Summoner> {
            asked.push_back("name " + name);
            if (name != "Kestrel#1001") return fail("请求失败或认证失效");
            lcu::model::Summoner summoner;
            summoner.puuid = "p-me";
            return summoner;
        };
        s.fetch_match_history = [this](const std::string& puuid, std::int32_t beg,
                                       std::int32_t end) -> Result<MatchHistory> {
            asked.push_back("history " + puuid + " " + std::to_string(beg) + " " + std::to_string(end));
            // The window is logged but not applied: both games come back whatever range is asked.
            return history;
        };
        s.fill_game_details = [this](MatchHistory& h) -> Result<void> {
            // The number of games shows at which stage details were wanted, before or after
            // filtering.
            asked.push_back("details " + std::to_string(h.games.games.size()));
            return ok();
        };
        s.fetch_rank_by_puuid = [this](const std::string& puuid) -> Result<lcu::model::Rank> {
            asked.push_back("rank " + puuid);
            if (!rank_error.empty()) return fail(rank_error);
            return lcu::model::Rank{};
        };
        return s;
    }
};

TEST(ByName, AnUnknownNameEndsWithTheLookUpsTextBeforeAnyOtherRequest) {
    FixtureClient client;
    const auto sources = client.sources();
    EXPECT_EQ(by_name<get_rank_by_puuid>(sources, "Nobody#0000").error(), "请求失败或认证失效");
    EXPECT_EQ(by_name<get_platform_name_by_puuid>(sources, "Nobody#0000").error(), "请求失败或认证失效");
    EXPECT_EQ(by_name<get_win_rate_by_puuid_mode>(sources, "Nobody#0000", 420).error(), "请求失败或认证失效");
    EXPECT_EQ(by_name<get_match_history_by_puuid>(sources, "Nobody#0000", 0, 9).error(), "请求失败或认证失效");
    // One look-up for each of the four calls and nothing else, so no analysis started without a
    // puuid.
    EXPECT_EQ(client.asked, std::vector<std::string>(4, "name Nobody#0000"));
}

TEST(ByName, AKnownNameRunsTheAnalysisWithItsPuuid) {
    FixtureClient client;
    const auto sources = client.sources();
    EXPECT_EQ(*by_name<get_platform_name_by_puuid>(sources, "Kestrel#1001"), "艾欧尼亚");
    // One win, no loss, 100 percent: the other game is in queue 450 and is left out.
    EXPECT_EQ(*by_name<get_win_rate_by_puuid_mode>(sources, "Kestrel#1001", 420), (WinRate{1, 0, 100}));
    // The name is looked up again for each call. The platform name needs just a small window,
    // while the win rate reads 50 games.
    EXPECT_EQ(client.asked, (std::vector<std::string>{"name Kestrel#1001", "history p-me 0 1", "name Kestrel#1001",
                                                      "history p-me 0 49"}));

    // The same text is used as for a failed look-up, so the prefix shows that the error came from
    // the rank analysis.
    client.rank_error = "请求失败或认证失效";
    EXPECT_EQ(by_name<get_rank_by_puuid>(sources, "Kestrel#1001").error(),
              "Failed to get rank by puuid: 请求失败或认证失效");

    client.history.platform_id = "XX9";
    EXPECT_EQ(get_platform_name_by_puuid(sources, "p-me").error(), "未找到对应的服务器名称");
}

TEST(FilteredHistory, TheNameIsLookedUpOnlyWhenABatchIsRead) {
    {
        FixtureClient client;
        // The range from 5 to 5 holds nothing to read, so even an unknown name ends in an empty
        // success.
        const auto none = get_filter_match_history_by_name(client.sources(), "Nobody#0000", 5, 5, 0, 0);
        ASSERT_TRUE(none.has_value()) << none.error();
        EXPECT_TRUE(none->games.games.empty());
        // Details are still asked for the empty result.
        EXPECT_EQ(client.asked, (std::vector<std::string>{"details 0"}));
    }
    {
        FixtureClient client;
        // The range reaches 99, but a single window of 50 is asked, as the one batch holds just
        // two games.
        const auto kept = get_filter_match_history_by_name(client.sources(), "Kestrel#1001", 0, 99, 450, 0);
        ASSERT_TRUE(kept.has_value()) << kept.error();
        ASSERT_EQ(kept->games.games.size(), 1u);
        EXPECT_EQ(kept->games.games[0].game_id, 2);
        // Details are filled for the whole batch of two before filtering, then for the one game
        // that is kept.
        EXPECT_EQ(client.asked,
                  (std::vector<std::string>{"name Kestrel#1001", "history p-me 0 49", "details 2", "details 1"}));
    }
    {
        FixtureClient client;
        EXPECT_EQ(get_filter_match_history_by_name(client.sources(), "Nobody#0000", 0, 99, 0, 0).error(),
                  "请求失败或认证失效");
        // Here a batch is wanted, so the look-up comes first and its failure prevents the history
        // request.
        EXPECT_EQ(client.asked, (std::vector<std::string>{"name Nobody#0000"}));
    }
}

}  // namespace
}  // namespace kestrune::analysis
