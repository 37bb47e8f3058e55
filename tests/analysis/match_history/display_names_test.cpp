// The display-name tables and the steps that write them into histories and ranks.

#include "analysis/match_history/display_names.h"

#include <gtest/gtest.h>

#include "analysis/history_builder.h"
#include "lcu/model/rank.h"

namespace kestrune::analysis {
namespace {

// Each case becomes one game whose id and queue are both the queue number, so a single fill covers
// all rows and game i answers for case i. 1090, -1 and 421 have no entry and must give 未知; 421
// sits right beside the known 420, so a nearest-match lookup would show here.
TEST(DisplayNames, QueueNamesAreExactWithUnknownForMissingQueues) {
    const std::pair<std::int32_t, std::string> cases[] = {
        {0, "其他"},          {420, "单双排"}, {430, "匹配"},     {440, "灵活排"},      {450, "大乱斗"},
        {490, "匹配"},        {890, "人机"},   {900, "无限乱斗"}, {1700, "斗魂竞技场"}, {1900, "无限火力"},
        {2400, "海克斯乱斗"}, {1090, "未知"},  {-1, "未知"},      {421, "未知"},
    };
    std::vector<lcu::model::Game> games;
    for (const auto& [queue, name] : cases) games.push_back(test::game(queue, queue, std::nullopt));
    auto h = test::history(games);
    fill_queue_names(h);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(h.games.games[i].queue_name, cases[i].second) << "queue " << cases[i].first;
    }
    // Eleven of the fourteen cases are known queues. The size pins the table to those, so an entry
    // added to it fails here until this number is raised.
    EXPECT_EQ(queue_name_map().size(), 11u);
}

TEST(DisplayNames, RankNamesFallBackToOtherAndNone) {
    struct Case {
        std::string queue_type, tier, queue_type_cn, tier_cn;
    };
    const Case cases[] = {
        {"RANKED_SOLO_5x5", "IRON", "单双排", "坚韧黑铁"},
        {"RANKED_FLEX_SR", "CHALLENGER", "灵活组排", "最强王者"},
        {"RANKED_FLEX_SR", "EMERALD", "灵活组排", "流光翡翠"},
        {"", "UNRANKED", "其他", "无"},
        {"", "", "其他", "无"},
        {"RANKED_TFT", "iron", "其他", "无"},  // exact, case-sensitive
        {"ranked_solo_5x5", "Gold", "其他", "无"},
    };
    for (const auto& c : cases) {
        lcu::model::Rank rank;
        rank.queue_map.ranked_solo_5x5.queue_type = c.queue_type;
        rank.queue_map.ranked_solo_5x5.tier = c.tier;
        // The slot starts with an old text, so a tier without an entry must overwrite it with 无
        // and not merely leave the field alone.
        rank.queue_map.ranked_solo_5x5.tier_cn = "stale";
        // The flex slot holds the same values in every case and must come out the same, whatever
        // the solo slot holds. The cases that put RANKED_FLEX_SR into the solo slot show that the
        // name follows the type text, not the slot.
        rank.queue_map.ranked_flex_sr.queue_type = "RANKED_FLEX_SR";
        rank.queue_map.ranked_flex_sr.tier = "DIAMOND";
        fill_rank_display_names(rank);
        EXPECT_EQ(rank.queue_map.ranked_solo_5x5.queue_type_cn, c.queue_type_cn) << c.queue_type;
        EXPECT_EQ(rank.queue_map.ranked_solo_5x5.tier_cn, c.tier_cn) << c.tier;
        EXPECT_EQ(rank.queue_map.ranked_flex_sr.queue_type_cn, "灵活组排");
        EXPECT_EQ(rank.queue_map.ranked_flex_sr.tier_cn, "璀璨钻石");
    }
}

// The empty id is an entry of its own (暂无), whereas an unknown id gives nullopt, so a caller can
// tell the two apart. HN1 beside HN10 rules out prefix matching, and hn1 shows that case counts.
TEST(DisplayNames, PlatformNamesIncludeTheEmptyIdAndNothingElse) {
    EXPECT_EQ(find_platform_name("HN1"), "艾欧尼亚");
    EXPECT_EQ(find_platform_name("HN10"), "黑色玫瑰");
    EXPECT_EQ(find_platform_name("PH2"), "菲律宾");
    EXPECT_EQ(find_platform_name(""), "暂无");
    EXPECT_EQ(find_platform_name("hn1"), std::nullopt);
    EXPECT_EQ(find_platform_name("NA1"), std::nullopt);
    EXPECT_EQ(platform_name_map().size(), 14u);
    EXPECT_EQ(tier_name_map().size(), 12u);
    EXPECT_EQ(queue_type_name_map().size(), 3u);
}

}  // namespace
}  // namespace kestrune::analysis
