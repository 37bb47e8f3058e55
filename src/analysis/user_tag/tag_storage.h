#pragma once
// The tag rules kept in the settings under "userTags": a List with one Map per rule, each
// the rule's JSON object member by member. Loading never fails: a missing or unreadable
// list gives the built-in rules, and nothing is written back.

#include <vector>

#include "analysis/user_tag/tag_config.h"
#include "config/settings_store.h"
#include "config/value.h"
#include "core/result.h"

namespace kestrune::analysis::user_tag {

inline constexpr const char* kUserTagsKey = "userTags";

// The stored rules of the process-wide store, or the built-in rules.
[[nodiscard]] std::vector<TagConfig> load_tag_configs();
[[nodiscard]] std::vector<TagConfig> load_tag_configs(config::Store& store);

// Replaces the stored list whole; the error is the settings store's.
[[nodiscard]] Result<void> save_tag_configs(const std::vector<TagConfig>& configs);
[[nodiscard]] Result<void> save_tag_configs(config::Store& store, const std::vector<TagConfig>& configs);

// A stored value to rules. A value that is not a list of rules gives the built-in rules,
// with one WARN line naming the reason (not for the empty text of a key never saved).
[[nodiscard]] std::vector<TagConfig> parse_tag_configs(const config::Value& stored);

[[nodiscard]] Result<config::Value> tag_configs_to_config_value(const std::vector<TagConfig>& configs);

}  // namespace kestrune::analysis::user_tag
