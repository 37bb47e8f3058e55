#pragma once
// A process-wide map from a game-data id to its record, behind its own reader-writer lock.
// The lock guards one look-up, one copy of all entries or one fill, never a request.

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace kestrune::lcu::api {

template <class T>
class GameDataMap {
public:
    [[nodiscard]] std::optional<T> find(std::int64_t id) const {
        std::shared_lock lock(mutex_);
        auto it = map_.find(id);
        if (it == map_.end()) return std::nullopt;
        return it->second;
    }

    // Calls `fn` on every entry, in the map's own order, under the read lock.
    template <class Fn>
    void for_each(Fn&& fn) const {
        std::shared_lock lock(mutex_);
        for (const auto& [id, record] : map_) fn(record);
    }

    // Inserts every record under its "id", in list order: a later duplicate wins.
    void insert_all(const std::vector<T>& records) {
        std::unique_lock lock(mutex_);
        for (const auto& record : records) map_.insert_or_assign(record.id, record);
    }

    [[nodiscard]] std::size_t size() const {
        std::shared_lock lock(mutex_);
        return map_.size();
    }

    // Empties the map (tests start from the state of a fresh process).
    void clear() {
        std::unique_lock lock(mutex_);
        map_.clear();
    }

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::int64_t, T> map_;
};

}  // namespace kestrune::lcu::api
