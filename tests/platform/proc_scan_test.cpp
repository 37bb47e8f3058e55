#include "platform/proc_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/proc_tree.h"

namespace kestrune::platform {
namespace {

using test::ProcTree;

std::vector<std::pair<std::uint32_t, std::string>> listed(const ProcScan& scan) {
    auto entries = scan.snapshot();
    EXPECT_TRUE(entries.has_value()) << entries.error();
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const auto& e : entries.value_or(std::vector<ProcessEntry>{})) out.emplace_back(e.pid, e.image_name);
    return out;
}

TEST(ProcScan, ImageNameIsTheBaseNameOfTheFirstArgumentOrElseOfTheExeLink) {
    ProcTree tree;
    tree.add(300, {R"(C:\Riot Games\League of Legends\LeagueClientUx.exe)", "--app-port=1"});
    tree.add(20, {"/usr/bin/bash", "-c", "x"});
    tree.add(1000, {"plain"});
    tree.add(7, {}, "/opt/wine/LeagueClientUx.exe");  // no arguments: the exe link names it
    tree.add(8, {});                                  // neither: no name
    std::filesystem::create_directories(tree.root() + "/self");
    std::filesystem::create_directories(tree.root() + "/12ab");
    std::ofstream(tree.root() + "/99");  // a file, not a process folder

    const auto entries = listed(ProcScan(tree.root()));
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {
        {7, "LeagueClientUx.exe"}, {8, ""}, {20, "bash"}, {300, "LeagueClientUx.exe"}, {1000, "plain"}};
    EXPECT_EQ(entries, expected);
}

TEST(ProcScan, OnlyTheOwnersProcessesAreSeen) {
    ProcTree tree;
    tree.add(10, {"mine"});
    const auto other = tree.add(11, {"LeagueClientUx.exe", "--remoting-auth-token=x"});

    // A scanner for another user sees nothing of ours, and reads nothing either.
    const ProcScan foreign(tree.root(), ::geteuid() + 1);
    EXPECT_TRUE(listed(foreign).empty());
    EXPECT_EQ(foreign.command_line(10).error(), "Permission denied (os error 13)");

    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    ASSERT_EQ(::lchown(other.c_str(), 65534, 65534), 0);
    const ProcScan mine(tree.root());
    EXPECT_EQ(listed(mine), (std::vector<std::pair<std::uint32_t, std::string>>{{10, "mine"}}));
    EXPECT_EQ(mine.command_line(11).error(), "Permission denied (os error 13)");
}

TEST(ProcScan, CommandLineIsRebuiltWithQuotesAroundArgumentsHoldingWhiteSpace) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"a", "--x=1", "--y=2"}, "a --x=1 --y=2"},
        {{R"(C:\Program Files\LeagueClientUx.exe)", "--app-port=5"},
         R"("C:\Program Files\LeagueClientUx.exe" --app-port=5)"},
        {{"a", "--name=two words"}, R"(a "--name=two words")"},
        {{"a", "tab\there"}, "a \"tab\there\""},
        {{"a", "ideographic\u3000space"}, "a \"ideographic\u3000space\""},
        {{"a", "", "b"}, "a  b"},
        {{}, ""},
    };
    ProcTree tree;
    std::uint32_t pid = 100;
    for (const auto& c : cases) {
        tree.add(++pid, c.args);
        const auto line = ProcScan(tree.root()).command_line(pid);
        ASSERT_TRUE(line.has_value()) << line.error();
        EXPECT_EQ(*line, c.expected);
    }
}

TEST(ProcScan, ALastArgumentWithoutItsTerminatorIsKept) {
    ProcTree tree;
    const auto dir = tree.add(5, {});
    std::ofstream(dir / "cmdline", std::ios::binary) << std::string("app\0--app-port=7", 16);
    EXPECT_EQ(ProcScan(tree.root()).command_line(5).value(), "app --app-port=7");
}

TEST(ProcScan, FailuresCarryTheSystemDescriptionAndNumber) {
    ProcTree tree;
    tree.add_unreadable(6, "/x/LeagueClientUx.exe");
    const ProcScan scan(tree.root());
    EXPECT_EQ(scan.command_line(6).error(), "No such file or directory (os error 2)");
    EXPECT_EQ(scan.command_line(4242).error(), "No such file or directory (os error 2)");
    EXPECT_EQ(ProcScan(tree.root() + "/missing").snapshot().error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kestrune::platform
