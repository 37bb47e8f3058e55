#pragma once
// A concurrent in-memory cache with an optional capacity and an optional time-to-live
// counted from the insert, on the clock in force (core/clock.h). Safe for concurrent
// use from any thread; the lock is held only for the map operation itself.

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/clock.h"

namespace kestrune {

template <class K, class V, class Hash = std::hash<K>>
class Cache {
public:
    struct Options {
        std::optional<std::size_t> capacity;          // none: unbounded
        std::optional<Clock::duration> time_to_live;  // none: entries never expire
    };

    explicit Cache(Options options = {}) : options_(options) {}

    // A copy of the live value under `key`, or nothing.
    [[nodiscard]] std::optional<V> get(const K& key) {
        std::lock_guard lock(mutex_);
        auto it = map_.find(key);
        if (it == map_.end()) return std::nullopt;
        if (expired(it->second)) {
            erase(it);
            return std::nullopt;
        }
        return it->second.value;
    }

    // Stores `value` under `key`, replacing any earlier value and restarting its time-to-live.
    // Expired entries go first, so keys that are never read again do not pile up; when the
    // cache is still full the oldest insert goes.
    void insert(const K& key, V value) {
        std::lock_guard lock(mutex_);
        drop_expired();
        if (auto it = map_.find(key); it != map_.end()) erase(it);
        if (options_.capacity) {
            if (*options_.capacity == 0) return;
            while (map_.size() >= *options_.capacity) evict_one();
        }
        order_.push_back(key);
        map_.emplace(key, Entry{std::move(value), clock().now(), std::prev(order_.end())});
    }

    void remove(const K& key) {
        std::lock_guard lock(mutex_);
        if (auto it = map_.find(key); it != map_.end()) erase(it);
    }

    void clear() {
        std::lock_guard lock(mutex_);
        map_.clear();
        order_.clear();
    }

    // The number of entries held, expired ones not yet dropped included.
    [[nodiscard]] std::size_t size() const {
        std::lock_guard lock(mutex_);
        return map_.size();
    }

private:
    struct Entry {
        V value;
        Clock::time_point inserted;
        typename std::list<K>::iterator order;
    };
    using Map = std::unordered_map<K, Entry, Hash>;

    bool expired(const Entry& e) const {
        return options_.time_to_live && clock().now() - e.inserted >= *options_.time_to_live;
    }

    void erase(typename Map::iterator it) {
        order_.erase(it->second.order);
        map_.erase(it);
    }

    // Entries are in insert order, and the time-to-live counts from the insert, so the
    // expired ones are a run at the front.
    void drop_expired() {
        if (!options_.time_to_live) return;
        while (!order_.empty()) {
            auto it = map_.find(order_.front());
            if (!expired(it->second)) break;
            erase(it);
        }
    }

    void evict_one() {
        // Entries are in insert order, so the front is both the oldest and the first to expire.
        auto it = map_.find(order_.front());
        erase(it);
    }

    Options options_;
    mutable std::mutex mutex_;
    Map map_;
    std::list<K> order_;  // insert order, oldest first
};

}  // namespace kestrune
