/*
 * Connects the page's tag-rule commands to the rule storage; both calls pass straight through, and
 * the storage's errors come back unchanged.
 */
#include "command/tag_rules.h"

#include "analysis/user_tag/tag_config_json.h"
#include "analysis/user_tag/tag_storage.h"

namespace kestrune::command {

Result<std::vector<analysis::user_tag::TagConfig>> get_all_tag_configs() {
    return analysis::user_tag::load_tag_configs();
}

Result<void> save_tag_configs(std::vector<analysis::user_tag::TagConfig> configs) {
    return analysis::user_tag::save_tag_configs(configs);
}

}  // namespace kestrune::command
