#pragma once
// The process-wide logger: one whole line per record on standard error,
// "[<UTC time>Z LEVEL file:line] message". The target (a module path such as
// kestrune_app_lib::lcu::util::http) only feeds the level filter.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace kestrune::log {

enum class Level { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// The name of the level variable.
inline constexpr const char* kLevelVariable = "KESTRUNE_LOG";

// Sets the level variable to "info" when it is absent or not valid UTF-8. Call before
// any thread starts (it changes the environment).
void ensure_level_variable();

// Installs the filter read from the level variable and reports each of its directives
// that did not read on standard error. Until it is called, everything at INFO and above
// is written.
void init_from_env();

// Replaces the filter with `spec` ("debug", or "warn,kestrune_app_lib::lcu=trace") and gives
// the directives that did not read (no level, or no target of this program); they are
// ignored. Targets that no directive covers log at "info".
std::vector<std::string> set_filter(std::string_view spec);

[[nodiscard]] bool enabled(Level level, std::string_view target);

// Writes one record when its level is enabled for its target. `file` may be null
// ("unknown") and `line` 0.
void write(Level level, std::string_view target, const char* file, unsigned line, std::string_view message);

// No line is longer: a longer message is cut, with a marker saying how much was left out.
inline constexpr std::size_t kMaxLineBytes = 4096;

// The line of one record, line feed included. Exposed for tests.
[[nodiscard]] std::string format_line(std::chrono::system_clock::time_point when, Level level, const char* file,
                                      unsigned line, std::string_view message);

[[nodiscard]] std::string_view level_name(Level level);

// Redirects the output (for tests); nullptr restores standard error.
using Sink = void (*)(std::string_view line);
void set_sink_for_testing(Sink sink);

}  // namespace kestrune::log

// KLOG(Info, "kestrune_app_lib::config", "Loaded {} keys", n)
#define KLOG(level, target, ...)                                                              \
    do {                                                                                      \
        if (::kestrune::log::enabled(::kestrune::log::Level::level, target))                  \
            ::kestrune::log::write(::kestrune::log::Level::level, target, __FILE__, __LINE__, \
                                   ::fmt::format(__VA_ARGS__));                               \
    } while (0)

#define KLOG_ERROR(target, ...) KLOG(Error, target, __VA_ARGS__)
#define KLOG_WARN(target, ...) KLOG(Warn, target, __VA_ARGS__)
#define KLOG_INFO(target, ...) KLOG(Info, target, __VA_ARGS__)
#define KLOG_DEBUG(target, ...) KLOG(Debug, target, __VA_ARGS__)
#define KLOG_TRACE(target, ...) KLOG(Trace, target, __VA_ARGS__)
