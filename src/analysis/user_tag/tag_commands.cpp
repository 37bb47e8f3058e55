/*
 * Forwards the page's two tag-rule commands to the storage functions, which work on the
 * application's own settings store.
 */
#include "analysis/user_tag/tag_commands.h"

#include "analysis/user_tag/tag_config_json.h"
#include "analysis/user_tag/tag_storage.h"

namespace kestrune::user_tag {

Result<std::vector<TagConfig>> command_get_all_tag_configs() { return load_tag_configs(); }

Result<void> command_save_tag_configs(std::vector<TagConfig> configs) {
    return save_tag_configs(configs);
}

}  // namespace kestrune::user_tag
