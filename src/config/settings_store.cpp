#include "config/settings_store.h"

#include <cstdio>
#include <optional>
#include <system_error>

#include "config/config_file.h"
#include "config/defaults.h"
#include "core/log.h"

namespace kestrune::config {
namespace {

constexpr const char* kTarget = "kestrune_app_lib::config";

// The notice is no log line: it goes to standard output, and a failed print is ignored.
void print_notice(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::clearerr(stdout);
}

}  // namespace

Store::Store(std::filesystem::path path) : path_(std::move(path)) {}

void Store::ensure_initialized() {
    std::call_once(once_, [this] { init_config_cache(); });
}

void Store::init_config_cache() {
    KLOG_INFO(kTarget, "Initializing config cache...");
    const std::string path_text = path_.string();
    auto loaded = load_config_file(path_);
    if (loaded) {
        KLOG_INFO(kTarget, "Loaded {} config entries from {}", loaded->size(), path_text);
        std::unique_lock lock(cache_mutex_);
        for (auto& [key, value] : *loaded) {
            config_cache_.insert_or_assign(key, value);
            KLOG_DEBUG(kTarget, "Config loaded: {} = {}", key, value.debug_text());
        }
    } else {
        KLOG_ERROR(kTarget, "Failed to load config from {}: {}", path_text, loaded.error());
        // A file that is there but did not load is the user's: it must not be lost to
        // the first write, which would hold only what was written since the start. A link
        // to a file not yet made is a missing file: there is nothing to keep.
        std::error_code ec;
        keep_aside_before_write_ = std::filesystem::exists(path_, ec);
    }
    KLOG_INFO(kTarget, "Config cache initialized");
}

Value Store::get(std::string_view key) {
    ensure_initialized();
    std::optional<Value> stored;
    {
        std::shared_lock lock(cache_mutex_);
        if (auto it = config_cache_.find(key); it != config_cache_.end()) stored = it->second;
    }
    if (stored) {
        KLOG_DEBUG(kTarget, "Config get: {} = {}", key, stored->debug_text());
        return std::move(*stored);
    }
    Value fallback = default_config_value(key);
    KLOG_DEBUG(kTarget, "Config get (default): {} = {}", key, fallback.debug_text());
    return fallback;
}

Result<void> Store::put(std::string key, Value value) {
    ensure_initialized();
    {
        std::unique_lock lock(cache_mutex_);
        config_cache_.insert_or_assign(key, value);
    }
    {
        std::lock_guard lock(listeners_mutex_);
        for (const auto& listener : config_listeners_) listener(key, value);
    }
    return write_snapshot();
}

Result<void> Store::write_snapshot() {
    std::lock_guard write_lock(write_mutex_);
    Document snapshot;
    {
        std::shared_lock lock(cache_mutex_);
        snapshot = config_cache_;
    }
    // No setting of this store holds a secret: the update service's keys live in the
    // environment, so the whole snapshot is shown.
    print_notice("Writing config: " + debug_text(snapshot));

    if (keep_aside_before_write_) {
        auto aside = keep_config_file_aside(path_);
        if (!aside) {
            KLOG_ERROR(kTarget, "Failed to keep {} aside before writing it: {}", path_.string(), aside.error());
            return fail(aside.error());
        }
        KLOG_ERROR(kTarget, "Kept {}, which did not load, aside as {}", path_.string(), aside->string());
        keep_aside_before_write_ = false;
    }
    return write_config_file(path_, snapshot);
}

void Store::register_listener(ConfigListener listener) {
    std::lock_guard lock(listeners_mutex_);
    config_listeners_.push_back(std::move(listener));
}

Store& config_store() {
    // Never destroyed: tasks that are still running at exit may read settings.
    static Store* store = new Store(CONFIG_PATH);
    return *store;
}

Value get_config_value(std::string_view key) { return config_store().get(key); }

Result<void> put_config_value(std::string key, Value value) {
    return config_store().put(std::move(key), std::move(value));
}

void register_config_listener(ConfigListener listener) { config_store().register_listener(std::move(listener)); }

}  // namespace kestrune::config
