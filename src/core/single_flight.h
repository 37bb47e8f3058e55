#pragma once
// One request in flight per key: callers that ask for a key while an earlier caller is
// still fetching it wait for that fetch and take a copy of its result, success or failure.
// Nothing is kept once the fetch has ended; keeping results is the caches' work, so a
// fetch stores its success in the cache before it returns, and the next caller finds it
// there. The lock guards only the table of fetches in flight, never a fetch.

#include <cstddef>
#include <exception>
#include <future>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace kestrune {

template <class K, class V, class Hash = std::hash<K>>
class SingleFlight {
public:
    // The result of `fetch()`, run by this caller or shared from the caller already running
    // it for `key`.
    template <class F>
    V run(const K& key, F&& fetch) {
        std::promise<V> promise;
        {
            std::unique_lock lock(mutex_);
            if (auto it = flights_.find(key); it != flights_.end()) {
                std::shared_future<V> running = it->second;
                lock.unlock();
                return running.get();
            }
            flights_.emplace(key, promise.get_future().share());
        }
        try {
            V value = std::forward<F>(fetch)();
            finish(key);
            promise.set_value(value);
            return value;
        } catch (...) {
            // The waiting callers see the same exception rather than waiting for ever.
            finish(key);
            promise.set_exception(std::current_exception());
            throw;
        }
    }

    // Fetches in flight now (tests).
    [[nodiscard]] std::size_t in_flight() const {
        std::lock_guard lock(mutex_);
        return flights_.size();
    }

private:
    void finish(const K& key) {
        std::lock_guard lock(mutex_);
        flights_.erase(key);
    }

    mutable std::mutex mutex_;
    std::unordered_map<K, std::shared_future<V>, Hash> flights_;
};

}  // namespace kestrune
