#include "lcu/util/auth.h"

#include <chrono>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "core/clock.h"
#include "lcu/util/token.h"

namespace kestrune::lcu::util {
namespace {

// Lock order: LAST_REFRESH before AUTH.
struct {
    std::mutex mutex;
    LcuAuth value;
} AUTH;

struct {
    std::mutex mutex;
    std::optional<Clock::time_point> at;  // none until the first refresh_auth
} LAST_REFRESH;

}  // namespace

Result<LcuAuth> get_auth() {
    std::lock_guard lock(AUTH.mutex);
    if (AUTH.value.empty()) {
        AUTH.value = TRY(get_auth_info());
    }
    return AUTH.value;
}

Result<LcuAuth> refresh_auth() {
    std::lock_guard refresh_lock(LAST_REFRESH.mutex);
    const auto now = clock().now();
    if (!LAST_REFRESH.at) LAST_REFRESH.at = now;
    const auto elapsed = now > *LAST_REFRESH.at ? now - *LAST_REFRESH.at : Clock::duration::zero();
    if (elapsed < std::chrono::seconds(1)) {
        std::lock_guard lock(AUTH.mutex);
        return AUTH.value;
    }
    LAST_REFRESH.at = now;
    auto fresh = get_auth_info();
    if (!fresh) return fresh;
    std::lock_guard lock(AUTH.mutex);
    AUTH.value = *fresh;
    return fresh;
}

std::string build_url(const LcuAuth& auth, std::string_view path) {
    while (path.starts_with('/')) path.remove_prefix(1);
    return fmt::format("https://127.0.0.1:{}/{}", auth.port, path);
}

void reset_auth_for_testing() {
    std::lock_guard refresh_lock(LAST_REFRESH.mutex);
    std::lock_guard lock(AUTH.mutex);
    LAST_REFRESH.at.reset();
    AUTH.value = {};
    CURRENT_PID.store(0);
}

}  // namespace kestrune::lcu::util
