#pragma once
// The player-tag rules the user edits on the page: plain value records, compared whole.
// Their JSON form lives in tag_config_json.h.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrune::analysis::user_tag {

using QueueIds = std::vector<std::int32_t>;

// Content of "winStreak" and "loseStreak"; its JSON keys are snake case.
struct StreakCondition {
    std::int32_t min = 0;
    std::optional<QueueIds> mode_filter;
    std::optional<std::int32_t> champion_id;

    bool operator==(const StreakCondition&) const = default;
};

// Content of "stat"; metric and operator are kept as written and judged at evaluation.
struct TagStatCondition {
    std::string metric;
    std::string op;  // JSON key "operator"
    double value = 0.0;
    std::optional<std::int32_t> champion_id;
    std::optional<QueueIds> mode_filter;
    std::optional<QueueIds> mode_exclude;

    bool operator==(const TagStatCondition&) const = default;
};

struct WinStreak {
    StreakCondition streak;
    bool operator==(const WinStreak&) const = default;
};

struct LoseStreak {
    StreakCondition streak;
    bool operator==(const LoseStreak&) const = default;
};

// One condition of a trigger group: "winStreak", "loseStreak" or "stat".
using TagCondition = std::variant<WinStreak, LoseStreak, TagStatCondition>;

// "global" (no modes) or "mode" with its queue ids.
struct TagScope {
    std::optional<QueueIds> modes;  // absent: global

    [[nodiscard]] static TagScope global() { return {}; }
    [[nodiscard]] static TagScope mode(QueueIds ids) { return TagScope{std::move(ids)}; }
    [[nodiscard]] bool is_global() const { return !modes.has_value(); }

    bool operator==(const TagScope&) const = default;
};

// A rule matches when every condition of at least one group holds.
using TriggerGroup = std::vector<TagCondition>;

struct TagConfig {
    std::string id;
    std::string name;  // may hold "{N}", replaced by the ranked streak length
    std::string desc;
    bool good = false;
    bool enabled = false;
    TagScope scope;
    std::vector<TriggerGroup> triggers;
    bool is_default = false;  // JSON key "isDefault"

    // Compact JSON text of the rule, keys in declaration order.
    [[nodiscard]] std::string serialize() const;

    bool operator==(const TagConfig&) const = default;
};

}  // namespace kestrune::analysis::user_tag
