#pragma once
// The bodies of the page's tag-rule commands, shaped for the command table: each returns
// the command's answer or the error text the page receives.

#include <vector>


#include "core/result.h"
#include "analysis/user_tag/tag_config.h"

namespace kestrune::user_tag {

// "get_all_tag_configs": the stored rules, or the built-in ones (encoded as a JSON array by the dispatcher).
[[nodiscard]] Result<std::vector<TagConfig>> command_get_all_tag_configs();

// "save_tag_configs" (argument "configs", decoded by tag_configs_from_json): answers null.
[[nodiscard]] Result<void> command_save_tag_configs(std::vector<TagConfig> configs);

}  // namespace kestrune::user_tag
