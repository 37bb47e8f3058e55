/*
 * Hooks a static function into the log module and keeps what it receives in one list for the whole
 * process, guarded by one mutex. Construction empties the list before it sets the sink, and
 * destruction unsets the sink. Because the list and the sink are shared, only one capture should
 * be alive at a time.
 */
#pragma once
// Collects the log lines written while it lives.

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"

namespace kestrune::test {

class LogCapture {
public:
    LogCapture() {
        std::lock_guard lock(mutex());
        lines().clear();
        log::set_sink_for_testing(&sink);
    }
    ~LogCapture() { log::set_sink_for_testing(nullptr); }

    [[nodiscard]] std::vector<std::string> all() const {
        std::lock_guard lock(mutex());
        return lines();
    }
    // Searches a copy, so the lock is not held meanwhile. A line counts once however often it
    // holds the part.
    [[nodiscard]] std::size_t count(std::string_view part) const {
        const auto l = all();
        return static_cast<std::size_t>(
            std::ranges::count_if(l, [&](const std::string& s) { return s.find(part) != std::string::npos; }));
    }
    [[nodiscard]] bool contains(std::string_view part) const { return count(part) > 0; }

private:
    static void sink(std::string_view line) {
        std::lock_guard lock(mutex());
        lines().emplace_back(line);
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
};

}  // namespace kestrune::test
