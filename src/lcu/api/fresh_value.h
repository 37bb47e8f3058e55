#pragma once
// One value served only while it is young: the last successful answer of an endpoint
// and the moment it was stored, on the clock in force (core/clock.h). The lock guards
// the check-and-copy and the store, never a request.

#include <mutex>
#include <optional>
#include <utility>

#include "core/clock.h"

namespace kestrune::lcu::api {

template <class T>
class FreshValue {
public:
    explicit FreshValue(Clock::duration max_age) : max_age_(max_age) {}

    // A copy of the value while it is at most `max_age` old; the edge itself still counts.
    [[nodiscard]] std::optional<T> get() const {
        std::lock_guard lock(mutex_);
        if (!value_ || clock().now() - stored_at_ > max_age_) return std::nullopt;
        return value_;
    }

    // Replaces the value and restarts its age; call it after the answer has been decoded.
    void store(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        stored_at_ = clock().now();
    }

    // Forgets the value (tests start from the state of a fresh process).
    void clear() {
        std::lock_guard lock(mutex_);
        value_.reset();
    }

private:
    const Clock::duration max_age_;
    mutable std::mutex mutex_;
    std::optional<T> value_;
    Clock::time_point stored_at_{};
};

}  // namespace kestrune::lcu::api
