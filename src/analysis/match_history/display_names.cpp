/*
 * Maps queue ids, tiers, queue types and platform ids to display names held in four constant
 * tables, and writes such names into match histories and ranks. The find functions share one scan
 * and report a missing key as nullopt; the fill functions put a default text in its place and
 * change the record they are given. The tables have static storage and the names are literals, so
 * the spans and views handed out stay valid after the call.
 */
#include "analysis/match_history/display_names.h"

#include <algorithm>
#include <array>

#include "lcu/model/match_history.h"
#include "lcu/model/rank.h"

namespace kestrune::analysis {
namespace {

// The row count is part of the type: a row added without raising it does not compile, and a count
// raised without a row leaves a zero key with an empty name at the end. Ids 430 and 490 share one
// name, so a name does not lead back to a single id.
constexpr std::array<NameRow<std::int32_t>, 11> kQueueNames{{
    {0, "其他"},
    {420, "单双排"},
    {430, "匹配"},
    {440, "灵活排"},
    {450, "大乱斗"},
    {490, "匹配"},
    {890, "人机"},
    {900, "无限乱斗"},
    {1700, "斗魂竞技场"},
    {1900, "无限火力"},
    {2400, "海克斯乱斗"},
}};

constexpr std::array<NameRow<std::string_view>, 12> kTierNames{{
    {"IRON", "坚韧黑铁"},
    {"BRONZE", "英勇黄铜"},
    {"SILVER", "不屈白银"},
    {"GOLD", "荣耀黄金"},
    {"PLATINUM", "华贵铂金"},
    {"EMERALD", "流光翡翠"},
    {"DIAMOND", "璀璨钻石"},
    {"MASTER", "超凡大师"},
    {"GRANDMASTER", "傲世宗师"},
    {"CHALLENGER", "最强王者"},
    {"UNRANKED", "无"},
    {"", "无"},
}};

// These names are separate from the queue-id table: flex is "灵活组排" here but "灵活排" for queue 440.
constexpr std::array<NameRow<std::string_view>, 3> kQueueTypeNames{{
    {"RANKED_SOLO_5x5", "单双排"},
    {"RANKED_FLEX_SR", "灵活组排"},
    {"", "其他"},
}};

constexpr std::array<NameRow<std::string_view>, 14> kPlatformNames{{
    {"HN1", "艾欧尼亚"},
    {"HN10", "黑色玫瑰"},
    {"NJ100", "联盟一区"},
    {"GZ100", "联盟二区"},
    {"CQ100", "联盟三区"},
    {"TJ100", "联盟四区"},
    {"TJ101", "联盟五区"},
    {"BGP2", "峡谷之巅"},
    {"PBE", "体验服"},
    {"SG2", "新加坡"},
    {"TW2", "台湾"},
    {"VN2", "越南"},
    {"PH2", "菲律宾"},
    {"", "暂无"},
}};

// The tables are a few rows each: a scan is the whole look-up.
template <class K, std::size_t N, class Q>
std::optional<std::string_view> find_in(const std::array<NameRow<K>, N>& table, const Q& key) {
    // The key is converted to the row's own key type, so the projected comparison is between like
    // types. The first matching row wins.
    const auto it = std::ranges::find(table, K(key), &NameRow<K>::first);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

void fill_queue_info(lcu::model::QueueInfo& info) {
    // The look-up gives a view, so the record gets its own string. Both names are overwritten from
    // the raw codes, which makes a second call harmless.
    info.queue_type_cn = std::string(find_queue_type_name(info.queue_type).value_or("其他"));
    info.tier_cn = std::string(find_tier_name(info.tier).value_or("无"));
}

}  // namespace

std::span<const NameRow<std::int32_t>> queue_name_map() { return kQueueNames; }
std::span<const NameRow<std::string_view>> tier_name_map() { return kTierNames; }
std::span<const NameRow<std::string_view>> queue_type_name_map() { return kQueueTypeNames; }
std::span<const NameRow<std::string_view>> platform_name_map() { return kPlatformNames; }

std::optional<std::string_view> find_queue_name(std::int32_t queue_id) { return find_in(kQueueNames, queue_id); }
std::optional<std::string_view> find_tier_name(std::string_view tier) { return find_in(kTierNames, tier); }
std::optional<std::string_view> find_queue_type_name(std::string_view queue_type) {
    return find_in(kQueueTypeNames, queue_type);
}
std::optional<std::string_view> find_platform_name(std::string_view platform_id) {
    return find_in(kPlatformNames, platform_id);
}

void fill_queue_names(lcu::model::MatchHistory& history) {
    for (auto& game : history.games.games) {
        game.queue_name = std::string(find_queue_name(game.queue_id).value_or("未知"));
    }
}

void fill_rank_display_names(lcu::model::Rank& rank) {
    fill_queue_info(rank.queue_map.ranked_solo_5x5);
    fill_queue_info(rank.queue_map.ranked_flex_sr);
}

}  // namespace kestrune::analysis
