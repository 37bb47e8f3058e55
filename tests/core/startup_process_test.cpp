// Runs the real executable with different values of the level variable.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/process.h"

using kestrune::test::run_process;

namespace {

// The macro must expand to a quoted string, since the compiler joins it with the literal that
// follows.
const std::string kBinary = KESTRUNE_BINARY_DIR "/src/kestrune-app";

// Without a display the shell cannot be built: the banner is written, then the fatal
// error, and the process ends with status 101 instead of opening a window.
std::string run_with(std::optional<std::string> level) {
    // An entry without a value leaves that variable unset for the child. Both display variables
    // must go, or a run on a desktop could open a real window.
    std::vector<std::pair<std::string, std::optional<std::string>>> env = {
        {"KESTRUNE_LOG", level}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    auto r = run_process({kBinary}, env);
    // EXPECT and not ASSERT, because an ASSERT macro cannot be used in a function that returns a
    // value. After a failure the caller still gets the error text.
    EXPECT_EQ(r.exit_code, 101) << r.err;
    EXPECT_NE(r.err.find("error while building the application: cannot open the display\n"), std::string::npos)
        << r.err;
    return r.err;
}

}  // namespace

TEST(StartBanner, UnsetLevelGivesInfoBannerAndNoDebug) {
    const auto err = run_with(std::nullopt);
    // The time and the line number may vary, but the three millisecond digits, the Z and the rule
    // of exactly 40 equals signs may not.
    const std::regex first(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z INFO startup\.cpp:\d+\] ={40}\n)");
    EXPECT_TRUE(std::regex_search(err, first)) << err;
    EXPECT_NE(err.find("] Config file path: config.yaml\n"), std::string::npos);
    EXPECT_NE(err.find("] Current working directory: Ok(\""), std::string::npos);
    // The spaces around the word match the level field of a log line and not a longer word that
    // contains it.
    EXPECT_EQ(err.find(" DEBUG "), std::string::npos);
}

TEST(StartBanner, DebugLevelIsKeptAndShowsDebugLines) {
    const auto err = run_with("debug");
    EXPECT_NE(err.find(" DEBUG startup.cpp:"), std::string::npos) << err;
    EXPECT_NE(err.find("KESTRUNE_LOG=\"debug\""), std::string::npos) << err;
}

TEST(StartBanner, LevelThatIsNotUtf8BecomesInfo) {
    // Neither byte can occur in UTF-8. Such a value must not stop the start: the banner appears as
    // it does with info.
    const auto err = run_with(std::string("\xff\xfe"));
    EXPECT_NE(err.find("INFO startup.cpp:"), std::string::npos) << err;
    EXPECT_NE(err.find("Config file path: config.yaml"), std::string::npos);
    EXPECT_EQ(err.find(" DEBUG "), std::string::npos);
}

TEST(StartBanner, WarnHidesTheBanner) {
    // The banner is logged at info, so warn drops it. The fatal error must still come out, which
    // run_with checks in this run too.
    const auto err = run_with("warn");
    EXPECT_EQ(err.find("===="), std::string::npos) << err;
    EXPECT_EQ(err.find("Config file path"), std::string::npos);
}

TEST(StartBanner, ADirectiveThatDoesNotReadIsReportedAndTheDefaultLevelApplies) {
    const auto err = run_with("verbose");
    // The warning comes from the logger itself, and the info lines after it show that the default
    // level took over.
    EXPECT_NE(err.find(" WARN log.cpp:"), std::string::npos) << err;
    EXPECT_NE(err.find("Ignored the KESTRUNE_LOG directive \"verbose\""), std::string::npos) << err;
    EXPECT_NE(err.find("INFO startup.cpp:"), std::string::npos) << err;
    EXPECT_EQ(err.find(" DEBUG "), std::string::npos);
}
