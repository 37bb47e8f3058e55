#include "command/tag_rules.h"

#include "analysis/user_tag/tag_config_json.h"
#include "analysis/user_tag/tag_storage.h"

namespace kestrune::command {

Result<nlohmann::ordered_json> get_all_tag_configs() {
    return user_tag::tag_configs_to_json(user_tag::load_tag_configs());
}

Result<void> save_tag_configs(std::vector<user_tag::TagConfig> configs) {
    return user_tag::save_tag_configs(configs);
}

}  // namespace kestrune::command
