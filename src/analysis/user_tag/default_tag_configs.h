#pragma once
// The six built-in rules that stand in whenever no valid rule list is stored.

#include <vector>

#include "analysis/user_tag/tag_config.h"

namespace kestrune::analysis::user_tag {

// A fresh copy, in display order.
[[nodiscard]] std::vector<TagConfig> default_tag_configs();

}  // namespace kestrune::analysis::user_tag
