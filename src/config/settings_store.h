#pragma once
// The settings store: every setting of the settings file in a cache filled on first use,
// reads answered from it (with a default by key suffix when a key is missing), and every
// write stored, told to the listeners, announced on standard output and written to the
// file whole. A write the file did not take is taken back, so the store never holds a
// value that is not on disk. One process-wide store works over "config.yaml"; tests make
// their own.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/defaults.h"
#include "config/value.h"
#include "core/result.h"

namespace kestrune::config {

// Called synchronously on the writing thread with every written key and value, under the
// listener lock: it must return quickly and must neither register a listener nor wait for a
// write (it may start one as a task of its own).
using ConfigListener = std::function<void(std::string_view key, const Value& value)>;

class Store {
public:
    explicit Store(std::filesystem::path path);
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The stored value of `key`, or its default (which is not stored). Never fails.
    [[nodiscard]] Value get(std::string_view key);

    // Stores the value, calls every listener in registration order (also when the value is
    // unchanged), prints "Writing config: " and the whole store, then rewrites the file.
    // The error is the file write's: the key then holds again what the file holds for it
    // (unless a later write of the key has replaced the value meanwhile), and the listeners
    // are called once more with that value.
    [[nodiscard]] Result<void> put(std::string key, Value value);

    void register_listener(ConfigListener listener);

    // True once the file has been read: from then on a read is a look-up in memory.
    [[nodiscard]] bool loaded() const { return loaded_.load(std::memory_order_acquire); }

private:
    // A value written to the cache but not yet carried to the file by a snapshot.
    struct Pending {
        Value value;
        std::uint64_t write = 0;  // which put stored it
    };
    using PendingMap = std::map<std::string, Pending, std::less<>>;

    void ensure_initialized();
    void init_config_cache();
    // Writes the whole cache to the file. On failure the key of the put `write` goes back
    // to its value in the file, when that put's value is still the one waiting for it.
    Result<void> write_snapshot(std::string_view key, std::uint64_t write, bool& taken_back);
    Result<void> take_in_outside_changes();
    void call_listeners(std::string_view key, const Value& value);

    std::filesystem::path path_;

    std::once_flag once_;
    std::atomic<bool> loaded_{false};
    std::shared_mutex cache_mutex_;  // guards the four fields below
    Document config_cache_;
    PendingMap pending_;
    Document in_file_;  // what the file holds, as this store last read or wrote it
    std::uint64_t writes_ = 0;

    std::mutex listeners_mutex_;
    std::vector<ConfigListener> config_listeners_;

    // Orders snapshots, notices and file writes, and guards the two fields below.
    std::mutex write_mutex_;
    // Set when the file exists but did not load: it is copied aside before the first write.
    bool keep_aside_before_write_ = false;
    // The file as this store last read or wrote it; none: there was none.
    std::optional<FileStamp> last_stamp_;
};

// The process-wide store over CONFIG_PATH in the working directory.
[[nodiscard]] Store& config_store();

[[nodiscard]] Value get_config_value(std::string_view key);
[[nodiscard]] Result<void> put_config_value(std::string key, Value value);
void register_config_listener(ConfigListener listener);

}  // namespace kestrune::config
