#include "analysis/user_tag/tag_storage.h"

#include <mutex>
#include <string>

#include <fmt/format.h>

#include "analysis/user_tag/config_json.h"
#include "analysis/user_tag/default_tag_configs.h"
#include "analysis/user_tag/tag_config_json.h"
#include "core/log.h"

namespace kestrune::analysis::user_tag {

namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::command::user_tag_config";

// Every load reads the stored value again (the live analysis loads once per player), so a
// reason is logged once, and again only after a load with another outcome. Never destroyed:
// loads may run on tasks while the process exits.
class LastWarning {
public:
    // True when `reason` differs from the last one noted.
    bool note(const std::string& reason) {
        std::lock_guard lock(mutex_);
        if (reason == last_) return false;
        last_ = reason;
        return true;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        last_.clear();
    }

private:
    std::mutex mutex_;
    std::string last_;
};

LastWarning& last_warning() {
    static auto* last = new LastWarning;
    return *last;
}

void warn(const std::string& reason) {
    if (last_warning().note(reason))
        KLOG_WARN(kLogTarget, "Stored tag rules under \"{}\" {}; using the built-in rules", kUserTagsKey, reason);
}

bool never_saved(const config::Value& stored) {
    const auto* text = stored.as_string();
    return text != nullptr && text->empty();
}

}  // namespace

std::vector<TagConfig> parse_tag_configs(const config::Value& stored) {
    const auto json = config_value_to_json(stored);
    if (!json.is_array()) {
        // A key never saved reads as the empty text: the defaults are expected then.
        if (never_saved(stored)) {
            last_warning().clear();
        } else {
            warn(fmt::format("are not a list ({})", stored.debug_text()));
        }
        return default_tag_configs();
    }
    auto configs = tag_configs_from_json(json);
    if (!configs) {
        warn(fmt::format("could not be read ({})", configs.error()));
        return default_tag_configs();
    }
    last_warning().clear();
    return std::move(*configs);
}

Result<config::Value> tag_configs_to_config_value(const std::vector<TagConfig>& configs) {
    // The settings store holds the rules as a free-form value of their one JSON form.
    return json_to_config_value(Json::parse(serialize_tag_configs(configs)));
}

std::vector<TagConfig> load_tag_configs(config::Store& store) { return parse_tag_configs(store.get(kUserTagsKey)); }

std::vector<TagConfig> load_tag_configs() { return load_tag_configs(config::config_store()); }

Result<void> save_tag_configs(config::Store& store, const std::vector<TagConfig>& configs) {
    auto value = TRY(tag_configs_to_config_value(configs));
    return store.put(kUserTagsKey, std::move(value));
}

Result<void> save_tag_configs(const std::vector<TagConfig>& configs) {
    return save_tag_configs(config::config_store(), configs);
}

}  // namespace kestrune::analysis::user_tag
