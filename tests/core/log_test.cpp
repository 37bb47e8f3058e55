/*
 * Checks the log line's format, the level filter and the writing of lines from several threads.
 * The filter and the sink are shared by the whole process, so each filter test ends by setting
 * "info" again and the writer test gives the sink back. The writer test counts on info lines
 * passing for its target, so a filter left at a stricter level would break it.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace kestrune;
using namespace std::chrono;

namespace {

// Builds the time in UTC, since sys_days counts days of the system clock without a time zone. The
// expected texts therefore hold on a machine in any zone.
system_clock::time_point at(int y, int mo, int d, int h, int mi, int s, int ms) {
    return sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

}  // namespace

TEST(LogLine, FormatsEveryPartInOrder) {
    struct Row {
        const char* file;
        unsigned line;
        log::Level level;
        int ms;
        std::string expected;
    };
    // Either kind of slash ends a directory, whichever comes last: "a/b\\c/d\\mixed.cpp" gives
    // "mixed.cpp". A path that ends in a slash leaves an empty name, and a null path becomes
    // "unknown". Milliseconds are padded to three digits, so 5 is written as 005.
    const std::vector<Row> rows = {
        {"src/main.cpp", 42, log::Level::Info, 42, "[2025-03-01T08:15:30.042Z INFO main.cpp:42] hello\n"},
        {"C:\\work\\src\\lcu\\http.rs", 7, log::Level::Warn, 0, "[2025-03-01T08:15:30.000Z WARN http.rs:7] hello\n"},
        {"a/b\\c/d\\mixed.cpp", 1, log::Level::Error, 999, "[2025-03-01T08:15:30.999Z ERROR mixed.cpp:1] hello\n"},
        {"a\\b/last.cpp", 3, log::Level::Debug, 5, "[2025-03-01T08:15:30.005Z DEBUG last.cpp:3] hello\n"},
        {"plain.cpp", 0, log::Level::Trace, 100, "[2025-03-01T08:15:30.100Z TRACE plain.cpp:0] hello\n"},
        {"dir/", 9, log::Level::Info, 1, "[2025-03-01T08:15:30.001Z INFO :9] hello\n"},
        {nullptr, 0, log::Level::Info, 1, "[2025-03-01T08:15:30.001Z INFO unknown:0] hello\n"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(log::format_line(at(2025, 3, 1, 8, 15, 30, r.ms), r.level, r.file, r.line, "hello"), r.expected)
            << (r.file ? r.file : "(no file)");
    }
}

TEST(LogLine, AHugeMessageIsCutWithAMarkerAndTheLineStaysBounded) {
    // 10 << 20 is 10 MiB. The cut must take from the message only: the prefix with time, level and
    // place stays whole, and the marker stands before the closing newline, which counts towards
    // the bound.
    const std::string name(10 << 20, 'n');
    const auto line = log::format_line(at(2025, 3, 1, 8, 15, 30, 0), log::Level::Info, "src/lcu/api/phase.cpp", 12,
                                       "Gameflow phase: " + name);
    EXPECT_LE(line.size(), log::kMaxLineBytes);
    EXPECT_TRUE(line.starts_with("[2025-03-01T08:15:30.000Z INFO phase.cpp:12] Gameflow phase: nnn"));
    EXPECT_NE(line.find("bytes cut)\n"), std::string::npos);
}

TEST(LogFilter, BareLevelAppliesToEveryTarget) {
    log::set_filter("warn");
    EXPECT_TRUE(log::enabled(log::Level::Warn, "kestrune_app"));
    EXPECT_TRUE(log::enabled(log::Level::Error, "anything::else"));
    EXPECT_FALSE(log::enabled(log::Level::Info, "kestrune_app"));
    log::set_filter("info");
}

TEST(LogFilter, TargetCoversItsModuleAndEveryPathBelow) {
    log::set_filter("info,kestrune_app_lib::lcu=trace");
    EXPECT_TRUE(log::enabled(log::Level::Trace, "kestrune_app_lib::lcu"));
    EXPECT_TRUE(log::enabled(log::Level::Trace, "kestrune_app_lib::lcu::util::http"));
    // A shared prefix that is not a module boundary does not match.
    EXPECT_FALSE(log::enabled(log::Level::Debug, "kestrune_app_lib::lcux"));
    EXPECT_FALSE(log::enabled(log::Level::Debug, "kestrune_app_lib::config"));
    EXPECT_TRUE(log::enabled(log::Level::Info, "kestrune_app_lib::config"));
    log::set_filter("info");
}

TEST(LogFilter, MostSpecificDirectiveWinsAndTargetsWithoutOneLogAtInfo) {
    // No bare level is given here, so kestrune_app falls back to info. The config::store target
    // matches both directives and takes the longer one, debug, whatever the shorter one says.
    log::set_filter("kestrune_app_lib=warn,kestrune_app_lib::config=debug");
    EXPECT_TRUE(log::enabled(log::Level::Debug, "kestrune_app_lib::config::store"));
    EXPECT_FALSE(log::enabled(log::Level::Info, "kestrune_app_lib::lcu"));
    EXPECT_TRUE(log::enabled(log::Level::Info, "kestrune_app"));
    EXPECT_FALSE(log::enabled(log::Level::Debug, "kestrune_app"));
    // "off" as the bare level silences every target no directive names.
    log::set_filter("off,kestrune_app_lib::config=debug");
    EXPECT_TRUE(log::enabled(log::Level::Debug, "kestrune_app_lib::config"));
    EXPECT_FALSE(log::enabled(log::Level::Error, "kestrune_app"));
    log::set_filter("info");
}

TEST(LogFilter, UnreadableDirectivesAreGivenBackAndIgnoredAndTheRestApplies) {
    struct Row {
        const char* spec;
        // The directives that set_filter hands back, with their text unchanged and in the order of
        // the spec.
        std::vector<std::string> unreadable;
        log::Level app;  // the most verbose level that passes for kestrune_app
        log::Level lib;  // and for kestrune_app_lib::lcu
    };
    using L = log::Level;
    // A target without a level lets everything through, so the bare "kestrune_app_lib::lcu" gives
    // Trace. A directive for a foreign target such as other::crate is handed back even though its
    // level is readable. Blank pieces between commas are skipped without a report, and with no
    // readable bare level the default stays info.
    const std::vector<Row> rows = {
        {"verbose", {"verbose"}, L::Info, L::Info},
        {"kestrune_app=warn", {}, L::Warn, L::Info},
        {"debug,kestrune_app=loud", {"kestrune_app=loud"}, L::Debug, L::Debug},
        {"kestrune_app_lib::lcu=trace,other::crate=debug", {"other::crate=debug"}, L::Info, L::Trace},
        {"warn,=debug,kestrune_app_lib:lcu", {"=debug", "kestrune_app_lib:lcu"}, L::Warn, L::Warn},
        {"kestrune_app_lib::lcu", {}, L::Info, L::Trace},
        {"kestrune_app_lib::9lives=info,kestrune_app_lib::=info",
         {"kestrune_app_lib::9lives=info", "kestrune_app_lib::=info"},
         L::Info,
         L::Info},
        {" , ,", {}, L::Info, L::Info},
    };
    // Tries the levels from the most verbose down, so the first that passes is the target's
    // threshold. Off means that not even errors pass.
    const auto most_verbose = [](std::string_view target) {
        for (L level : {L::Trace, L::Debug, L::Info, L::Warn, L::Error})
            if (log::enabled(level, target)) return level;
        return L::Off;
    };
    for (const auto& r : rows) {
        EXPECT_EQ(log::set_filter(r.spec), r.unreadable) << r.spec;
        EXPECT_EQ(most_verbose("kestrune_app"), r.app) << r.spec;
        EXPECT_EQ(most_verbose("kestrune_app_lib::lcu::util::http"), r.lib) << r.spec;
    }
    log::set_filter("info");
}

namespace {
// The sink is a plain function and cannot capture, so it reaches the test's vector through this
// pointer. The vector has no lock of its own: the logger must call the sink for one line at a
// time.
std::vector<std::string>* g_lines;
void capture(std::string_view line) { g_lines->emplace_back(line); }
}  // namespace

TEST(LogWrite, ConcurrentWritersNeverInterleaveLines) {
    std::vector<std::string> lines;
    g_lines = &lines;
    log::set_sink_for_testing(capture);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) KLOG_INFO("kestrune_app", "thread {} line {}", t, i);
        });
    for (auto& th : threads) th.join();
    // Taken back after the joins but before the first assertion. A failing ASSERT returns from the
    // test, and the sink would then still write to a vector that no longer exists.
    log::set_sink_for_testing(nullptr);
    // 8 threads with 200 lines each make 1600, so a lost line shows up as well as a mixed one.
    ASSERT_EQ(lines.size(), 1600u);
    for (const auto& l : lines) {
        ASSERT_EQ(l.back(), '\n');
        // The first newline must be the last character. Two lines glued into one call, or a line
        // broken in the middle, would fail here or at the check above.
        ASSERT_EQ(l.find('\n'), l.size() - 1);
        ASSERT_NE(l.find("log_test.cpp:"), std::string::npos);
    }
}
