#pragma once
// The fixed look-up tables that turn the client's ids and codes into the names the page
// shows, and the enrichment steps that apply them. Look-ups are exact (texts byte for
// byte); each caller picks its own default for a missing key.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace kestrune::lcu::model {
struct MatchHistory;
struct Rank;
}  // namespace kestrune::lcu::model

namespace kestrune::analysis {

template <class K>
using NameRow = std::pair<K, std::string_view>;

// QUEUE_NAME_MAP: queue id to mode name (11 rows; 0 is "其他").
[[nodiscard]] std::span<const NameRow<std::int32_t>> queue_name_map();
// TIER_NAME_MAP: tier ("IRON", ..., "UNRANKED", "") to tier name.
[[nodiscard]] std::span<const NameRow<std::string_view>> tier_name_map();
// QUEUE_TYPE_NAME_MAP: ranked queue type to queue name.
[[nodiscard]] std::span<const NameRow<std::string_view>> queue_type_name_map();
// PLATFORM_NAME_MAP: platform id to server name.
[[nodiscard]] std::span<const NameRow<std::string_view>> platform_name_map();

[[nodiscard]] std::optional<std::string_view> find_queue_name(std::int32_t queue_id);
[[nodiscard]] std::optional<std::string_view> find_tier_name(std::string_view tier);
[[nodiscard]] std::optional<std::string_view> find_queue_type_name(std::string_view queue_type);
[[nodiscard]] std::optional<std::string_view> find_platform_name(std::string_view platform_id);

// "queueName" of every game: its queue's mode name, or "未知" for a queue not in the table.
void fill_queue_names(lcu::model::MatchHistory& history);

// "queueTypeCn" ("其他" when unknown) and "tierCn" ("无" when unknown) of both queues.
void fill_rank_display_names(lcu::model::Rank& rank);

}  // namespace kestrune::analysis
