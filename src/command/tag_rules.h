#pragma once
// The bodies of the page's tag-rule commands over the process-wide settings store.

#include <vector>

#include "analysis/user_tag/tag_config.h"
#include "core/result.h"

namespace kestrune::command {

// "get_all_tag_configs": the stored rules, or the built-in ones (written by the record codec).
[[nodiscard]] Result<std::vector<analysis::user_tag::TagConfig>> get_all_tag_configs();

// "save_tag_configs" (argument "configs", decoded by tag_configs_from_json): answers null.
[[nodiscard]] Result<void> save_tag_configs(std::vector<analysis::user_tag::TagConfig> configs);

}  // namespace kestrune::command
