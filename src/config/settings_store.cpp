#include "config/settings_store.h"

#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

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
    auto loaded = read_config_file(path_);
    {
        std::lock_guard write_lock(write_mutex_);
        last_stamp_ = loaded.stamp;
    }
    if (loaded.document) {
        KLOG_INFO(kTarget, "Loaded {} config entries from {}", loaded.document->size(), path_text);
        std::unique_lock lock(cache_mutex_);
        for (auto& [key, value] : *loaded.document) {
            config_cache_.insert_or_assign(key, value);
            KLOG_DEBUG(kTarget, "Config loaded: {} = {}", key, value.debug_text());
        }
    } else {
        KLOG_ERROR(kTarget, "Failed to load config from {}: {}", path_text, loaded.document.error());
        // A file that is there but did not load is the user's: it must not be lost to
        // the first write, which would hold only what was written since the start. A link
        // to a file not yet made is a missing file: there is nothing to keep.
        std::lock_guard write_lock(write_mutex_);
        keep_aside_before_write_ = loaded.stamp.has_value();
    }
    KLOG_INFO(kTarget, "Config cache initialized");
    loaded_.store(true, std::memory_order_release);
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
        pending_.insert_or_assign(key, value);
    }
    {
        std::lock_guard lock(listeners_mutex_);
        for (const auto& listener : config_listeners_) listener(key, value);
    }
    return write_snapshot();
}

Result<void> Store::write_snapshot() {
    std::lock_guard write_lock(write_mutex_);
    TRY_VOID(take_in_outside_changes());
    Document snapshot;
    Document written;  // the writes this snapshot carries to the file
    {
        std::unique_lock lock(cache_mutex_);
        snapshot = config_cache_;
        written = std::exchange(pending_, {});
    }
    // No setting of this store holds a secret: the update service's keys live in the
    // environment, so the whole snapshot is shown.
    print_notice("Writing config: " + debug_text(snapshot) + "\n");

    auto stamp = write_config_file(path_, snapshot);
    if (!stamp) {
        // Still to be carried by a later write, should the file change by hand meanwhile.
        std::unique_lock lock(cache_mutex_);
        for (auto& [key, value] : written) pending_.try_emplace(key, std::move(value));
        return fail(std::move(stamp).error());
    }
    last_stamp_ = *stamp;
    return ok();
}

// Called under the write lock before a snapshot. A file edited by hand since this store
// last read or wrote it is read again, and the store's own writes since then go on top of
// it, so a valid hand edit survives the write; a file that does not load (changed or not)
// is kept aside before the write replaces it.
Result<void> Store::take_in_outside_changes() {
    auto current = read_config_file(path_);
    const bool changed = current.stamp != last_stamp_;
    if (!current.stamp || (!changed && !keep_aside_before_write_)) return ok();

    if (current.document) {
        KLOG_INFO(kTarget, "{} was changed outside the program; read {} entries again", path_.string(),
                  current.document->size());
        std::unique_lock lock(cache_mutex_);
        Document merged = std::move(*current.document);
        for (const auto& [key, value] : pending_) merged.insert_or_assign(key, value);
        config_cache_ = std::move(merged);
    } else {
        auto aside = keep_config_file_aside(path_);
        if (!aside) {
            KLOG_ERROR(kTarget, "Failed to keep {} aside before writing it: {}", path_.string(), aside.error());
            return fail(aside.error());
        }
        if (changed)
            KLOG_WARN(kTarget, "{} was changed outside the program and does not load ({}); kept it aside as {}",
                      path_.string(), current.document.error(), aside->string());
        else
            KLOG_ERROR(kTarget, "Kept {}, which did not load, aside as {}", path_.string(), aside->string());
    }
    keep_aside_before_write_ = false;
    return ok();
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
