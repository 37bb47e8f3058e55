#include "lcu/util/auth.h"

#include <chrono>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "core/clock.h"
#include "lcu/util/token.h"

namespace kestrune::lcu::util {
namespace {

using namespace std::chrono_literals;

// Lock order: LAST_REFRESH before AUTH before SCAN.
struct {
    std::mutex mutex;
    LcuAuth value;
} AUTH;

struct {
    std::mutex mutex;
    std::optional<Clock::time_point> at;  // none until the first refresh_auth
} LAST_REFRESH;

// The last process scan and its outcome, shared by every caller for kScanPeriod: while no
// client runs, each task's tick asks for the credentials (ten times a second for the ready
// check alone), and one scan a second answers all of them.
constexpr Clock::duration kScanPeriod = 1s;

struct {
    std::mutex mutex;
    std::optional<Clock::time_point> at;  // none: no scan yet
    Result<LcuAuth> outcome = fail(std::string());
} SCAN;

Result<LcuAuth> shared_scan() {
    std::lock_guard lock(SCAN.mutex);
    const auto now = clock().now();
    if (SCAN.at && now >= *SCAN.at && now - *SCAN.at < kScanPeriod) return SCAN.outcome;
    SCAN.outcome = get_auth_info();
    SCAN.at = now;
    return SCAN.outcome;
}

}  // namespace

Result<LcuAuth> get_auth() {
    std::lock_guard lock(AUTH.mutex);
    if (AUTH.value.empty()) {
        AUTH.value = TRY(shared_scan());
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
    auto fresh = shared_scan();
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
    std::lock_guard scan_lock(SCAN.mutex);
    LAST_REFRESH.at.reset();
    AUTH.value = {};
    SCAN.at.reset();
    CURRENT_PID.store(0);
}

}  // namespace kestrune::lcu::util
