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

constexpr const char* kLogTarget = "kestrune_app_lib::config";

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
    KLOG_INFO(kLogTarget, "Initializing config cache...");
    const std::string path_text = path_.string();
    auto loaded = read_config_file(path_);
    {
        std::lock_guard write_lock(write_mutex_);
        last_stamp_ = loaded.stamp;
    }
    if (loaded.document) {
        KLOG_INFO(kLogTarget, "Loaded {} config entries from {}", loaded.document->size(), path_text);
        std::unique_lock lock(cache_mutex_);
        for (auto& [key, value] : *loaded.document) {
            config_cache_.insert_or_assign(key, value);
            KLOG_DEBUG(kLogTarget, "Config loaded: {} = {}", key, value.debug_text());
        }
        in_file_ = std::move(*loaded.document);
    } else {
        KLOG_ERROR(kLogTarget, "Failed to load config from {}: {}", path_text, loaded.document.error());
        // A file that is there but did not load is the user's: it must not be lost to
        // the first write, which would hold only what was written since the start. A link
        // to a file not yet made is a missing file: there is nothing to keep.
        std::lock_guard write_lock(write_mutex_);
        keep_aside_before_write_ = loaded.stamp.has_value();
    }
    KLOG_INFO(kLogTarget, "Config cache initialized");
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
        KLOG_DEBUG(kLogTarget, "Config get: {} = {}", key, stored->debug_text());
        return std::move(*stored);
    }
    Value fallback = default_config_value(key);
    KLOG_DEBUG(kLogTarget, "Config get (default): {} = {}", key, fallback.debug_text());
    return fallback;
}

Result<void> Store::put(std::string key, Value value) {
    ensure_initialized();
    std::uint64_t write = 0;
    {
        std::unique_lock lock(cache_mutex_);
        write = ++writes_;
        config_cache_.insert_or_assign(key, value);
        pending_.insert_or_assign(key, Pending{value, write});
    }
    call_listeners(key, value);
    bool taken_back = false;
    auto written = write_snapshot(key, write, taken_back);
    if (taken_back) {
        // The listeners took a value that is not on disk: they learn what the key holds now,
        // read under their lock so that no later write's call can come between.
        std::lock_guard lock(listeners_mutex_);
        std::optional<Value> now;
        {
            std::shared_lock cache_lock(cache_mutex_);
            if (auto it = config_cache_.find(key); it != config_cache_.end()) now = it->second;
        }
        if (!now) now = default_config_value(key);
        for (const auto& listener : config_listeners_) listener(key, *now);
    }
    return written;
}

void Store::call_listeners(std::string_view key, const Value& value) {
    std::lock_guard lock(listeners_mutex_);
    for (const auto& listener : config_listeners_) listener(key, value);
}

Result<void> Store::write_snapshot(std::string_view key, std::uint64_t write, bool& taken_back) {
    std::lock_guard write_lock(write_mutex_);
    auto result = [&]() -> Result<void> {
        TRY_VOID(take_in_outside_changes());
        Document snapshot;
        PendingMap carried;  // the writes this snapshot carries to the file
        {
            std::unique_lock lock(cache_mutex_);
            snapshot = config_cache_;
            carried = std::exchange(pending_, {});
        }
        // No setting of this store holds a secret: the update service's keys live in the
        // environment, so the whole snapshot is shown.
        print_notice("Writing config: " + debug_text(snapshot) + "\n");

        auto stamp = write_config_file(path_, snapshot);
        if (!stamp) {
            // The other puts' values wait for their own writes, which answer for them.
            std::unique_lock lock(cache_mutex_);
            for (auto& [k, pending] : carried) pending_.try_emplace(k, std::move(pending));
            return fail(std::move(stamp).error());
        }
        last_stamp_ = *stamp;
        std::unique_lock lock(cache_mutex_);
        in_file_ = std::move(snapshot);
        return ok();
    }();
    if (result) return result;

    // Still under the write lock, so that no other snapshot carries the value meanwhile.
    std::unique_lock lock(cache_mutex_);
    auto it = pending_.find(key);
    // Replaced by a later put of the key, or already carried to the file by another write.
    if (it == pending_.end() || it->second.write != write) return result;
    pending_.erase(it);
    if (auto in_file = in_file_.find(key); in_file != in_file_.end())
        config_cache_.insert_or_assign(std::string(key), in_file->second);
    else if (auto cached = config_cache_.find(key); cached != config_cache_.end())
        config_cache_.erase(cached);
    taken_back = true;
    return result;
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
        KLOG_INFO(kLogTarget, "{} was changed outside the program; read {} entries again", path_.string(),
                  current.document->size());
        std::unique_lock lock(cache_mutex_);
        in_file_ = std::move(*current.document);
        Document merged = in_file_;
        for (const auto& [key, pending] : pending_) merged.insert_or_assign(key, pending.value);
        config_cache_ = std::move(merged);
    } else {
        auto aside = keep_config_file_aside(path_);
        if (!aside) {
            KLOG_ERROR(kLogTarget, "Failed to keep {} aside before writing it: {}", path_.string(), aside.error());
            return fail(aside.error());
        }
        if (changed)
            KLOG_WARN(kLogTarget, "{} was changed outside the program and does not load ({}); kept it aside as {}",
                      path_.string(), current.document.error(), aside->string());
        else
            KLOG_ERROR(kLogTarget, "Kept {}, which did not load, aside as {}", path_.string(), aside->string());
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
