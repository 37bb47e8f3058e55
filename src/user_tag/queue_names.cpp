/*
 * Looks up the Chinese mode name of a queue id in a fixed table.
 */
#include "user_tag/queue_names.h"

#include <array>
#include <utility>

namespace kestrune::user_tag {

namespace {

constexpr std::array<std::pair<std::int32_t, std::string_view>, 11> kQueueNames = {{
    {1700, "斗魂竞技场"},
    {2400, "海克斯乱斗"},
    {1900, "无限火力"},
    {0, "其他"},
    {420, "单双排"},
    {450, "大乱斗"},
    {890, "人机"},
    {490, "匹配"},
    {430, "匹配"},
    {440, "灵活排"},
    {900, "无限乱斗"},
}};

}  // namespace

std::optional<std::string_view> queue_mode_name(std::int32_t queue_id) {
    // The names are literals, so the returned view stays valid for the whole run. Id 0 is a real
    // entry, not a missing one.
    for (const auto& [id, name] : kQueueNames)
        if (id == queue_id) return name;
    return std::nullopt;
}

}  // namespace kestrune::user_tag
