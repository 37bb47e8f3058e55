#include "core/log.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/text.h"

namespace kestrune::log {
namespace {

struct Directive {
    std::string target;  // empty: every target
    Level level;
};

struct Filter {
    std::vector<Directive> directives;  // most specific (longest target) first
    Level max_level = Level::Info;      // the most verbose level of any directive
};

std::optional<Level> parse_level(std::string_view s) {
    std::string lower(s);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "off") return Level::Off;
    if (lower == "error") return Level::Error;
    if (lower == "warn") return Level::Warn;
    if (lower == "info") return Level::Info;
    if (lower == "debug") return Level::Debug;
    if (lower == "trace") return Level::Trace;
    return std::nullopt;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void add_directive(Filter& filter, std::string_view target, Level level) {
    // A later directive for the same target replaces the earlier one.
    for (auto& d : filter.directives) {
        if (d.target == target) {
            d.level = level;
            return;
        }
    }
    filter.directives.push_back({std::string(target), level});
}

// A target names a module of this program: "kestrune_app" or "kestrune_app_lib", then
// "::"-joined identifiers. Anything else ("verbose", a misspelt level) can only be a typo.
bool is_program_target(std::string_view target) {
    bool first = true;
    while (true) {
        const auto sep = target.find("::");
        const auto segment = target.substr(0, sep);
        if (segment.empty() || std::isdigit(static_cast<unsigned char>(segment.front()))) return false;
        for (const unsigned char c : segment)
            if (!std::isalnum(c) && c != '_') return false;
        if (first && segment != "kestrune_app" && segment != "kestrune_app_lib") return false;
        first = false;
        if (sep == std::string_view::npos) return true;
        target.remove_prefix(sep + 2);
    }
}

// At most 80 bytes of an environment text, cut before a whole character.
std::string_view shortened(std::string_view s) {
    if (s.size() <= 80) return s;
    std::size_t n = 80;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

struct Parsed {
    std::shared_ptr<Filter> filter;
    std::vector<std::string> unreadable;
};

Parsed parse_filter(std::string_view spec) {
    Parsed parsed{std::make_shared<Filter>(), {}};
    Filter& filter = *parsed.filter;
    size_t pos = 0;
    while (pos <= spec.size()) {
        const auto comma = std::min(spec.find(',', pos), spec.size());
        const auto part = trim(spec.substr(pos, comma - pos));
        pos = comma + 1;
        if (part.empty()) continue;
        const auto eq = part.find('=');
        if (eq == std::string_view::npos) {
            // A bare level applies to every target; a bare module path enables it fully.
            if (auto level = parse_level(part))
                add_directive(filter, "", *level);
            else if (is_program_target(part))
                add_directive(filter, part, Level::Trace);
            else
                parsed.unreadable.emplace_back(part);
        } else {
            const auto target = trim(part.substr(0, eq));
            const auto level = parse_level(trim(part.substr(eq + 1)));
            if (level && is_program_target(target))
                add_directive(filter, target, *level);
            else
                parsed.unreadable.emplace_back(part);
        }
    }
    // Targets that no directive names log at the default level, so a filter that only
    // raises one module, or whose every directive was a typo, never silences the errors.
    if (std::ranges::none_of(filter.directives, [](const Directive& d) { return d.target.empty(); }))
        filter.directives.push_back({"", Level::Info});
    std::ranges::stable_sort(filter.directives,
                             [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
    filter.max_level = Level::Off;
    for (const auto& d : filter.directives) filter.max_level = std::max(filter.max_level, d.level);
    return parsed;
}

bool target_matches(std::string_view path, std::string_view target) {
    if (path.empty()) return true;
    if (!target.starts_with(path)) return false;
    return target.size() == path.size() || target.substr(path.size()).starts_with("::");
}

std::shared_ptr<const Filter> default_filter() {
    static const std::shared_ptr<const Filter> f = parse_filter("info").filter;
    return f;
}

std::atomic<std::shared_ptr<const Filter>>& current_filter() {
    static std::atomic<std::shared_ptr<const Filter>> f{default_filter()};
    return f;
}

std::atomic<Sink> g_sink{nullptr};
std::mutex g_write_mutex;

void write_stderr(std::string_view line) {
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a closed or full stream loses the line, never the process
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void write_line(std::string_view text) {
    std::lock_guard lock(g_write_mutex);
    if (auto sink = g_sink.load())
        sink(text);
    else
        write_stderr(text);
}

}  // namespace

void ensure_level_variable() {
    const char* value = std::getenv(kLevelVariable);
    if (value == nullptr || !text::is_valid_utf8(value)) ::setenv(kLevelVariable, "info", 1);
}

void init_from_env() {
    const char* value = std::getenv(kLevelVariable);
    for (const auto& directive : set_filter(value ? value : "info")) {
        // Said whatever the filter lets through: the filter is what went wrong.
        write_line(format_line(std::chrono::system_clock::now(), Level::Warn, __FILE__, __LINE__,
                               fmt::format("Ignored the {} directive {}: it names no level or no target of "
                                           "this program",
                                           kLevelVariable, text::debug_quote(shortened(directive)))));
    }
}

std::vector<std::string> set_filter(std::string_view spec) {
    auto parsed = parse_filter(spec);
    current_filter().store(std::move(parsed.filter));
    return std::move(parsed.unreadable);
}

bool enabled(Level level, std::string_view target) {
    const auto filter = current_filter().load();
    if (level > filter->max_level) return false;
    for (const auto& d : filter->directives)  // most specific first
        if (target_matches(d.target, target)) return level <= d.level;
    return false;
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
        case Level::Off: break;
    }
    return "OFF";
}

std::string format_line(std::chrono::system_clock::time_point when, Level level, const char* file, unsigned line,
                        std::string_view message) {
    // Whatever a message echoes (a client document, a name from the page), the line stays
    // readable and the log cannot be flooded by one record.
    constexpr std::size_t kMaxMessage = kMaxLineBytes - 128;
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(when);
    const auto secs = floor<seconds>(ms);
    const auto millis = (ms - secs).count();
    const std::time_t t = system_clock::to_time_t(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const std::string_view file_name = file ? text::base_name(file) : std::string_view("unknown");
    return fmt::format("[{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z {} {}:{}] {}\n", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis, level_name(level), file_name, line,
                       text::cut(message, kMaxMessage));
}

void write(Level level, std::string_view target, const char* file, unsigned line, std::string_view message) {
    if (!enabled(level, target)) return;
    write_line(format_line(std::chrono::system_clock::now(), level, file, line, message));
}

void set_sink_for_testing(Sink sink) { g_sink.store(sink); }

}  // namespace kestrune::log
