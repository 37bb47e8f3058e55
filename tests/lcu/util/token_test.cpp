#include "lcu/util/token.h"

#include <gtest/gtest.h>

#include "lcu/util/auth.h"
#include "support/log_capture.h"
#include "support/proc_tree.h"

namespace kestrune::lcu::util {
namespace {

using test::LogCapture;
using test::ProcTree;

TEST(ParseAuthArguments, TokenAndPortInTheirWrittenForms) {
    struct Case {
        std::string line;
        std::string token, port;  // empty token: `error` expected
        std::string error;
    };
    const std::vector<Case> cases = {
        {"LeagueClientUx.exe --remoting-auth-token=abc --app-port=51234", "abc", "51234", ""},
        {R"(x "--remoting-auth-token=abc" "--app-port=51234")", "abc", "51234", ""},
        {R"(x --remoting-auth-token="a b c" --app-port="51234")", "a b c", "51234", ""},
        {"x --app-port=1 --remoting-auth-token=first --remoting-auth-token=second", "second", "1", ""},
        {"x\u3000--remoting-auth-token=abc\u3000--app-port=65535", "abc", "65535", ""},
        {"x --remoting-auth-token=abc\u00a0tail --app-port=2", "abc", "2", ""},
        {"---remoting-auth-token=abc --app-port=2", "", "", "命令行中未找到remoting-auth-token参数"},
        {"x --app-port=2", "", "", "命令行中未找到remoting-auth-token参数"},
        {"x --remoting-auth-token=abc", "", "", "命令行中未找到app-port参数"},
        {"x --remoting-auth-token= --app-port=2", "", "", "命令行中未找到必要的认证参数"},
        {R"(x --remoting-auth-token="" --app-port=2)", "", "", "命令行中未找到必要的认证参数"},
        {"x --remoting-auth-token --app-port=2", "", "", "命令行中未找到必要的认证参数"},
        // Quoted whole without a value, the key keeps the closing quote and is another key.
        {R"(x "--remoting-auth-token" --app-port=2)", "", "", "命令行中未找到remoting-auth-token参数"},
        {R"(x --remoting-auth-token="unterminated --app-port=2)", "", "", "命令行中未找到必要的认证参数"},
        // The port must be a plain number from 1 to 65535.
        {"x --remoting-auth-token=t --app-port=0", "", "", "命令行中未找到必要的认证参数"},
        {"x --remoting-auth-token=t --app-port=65536", "", "", "命令行中未找到必要的认证参数"},
        {"x --remoting-auth-token=t --app-port=-5", "", "", "命令行中未找到必要的认证参数"},
        {"x --remoting-auth-token=t --app-port=80@evil.example", "", "", "命令行中未找到必要的认证参数"},
        {"x --remoting-auth-token=t --app-port=1234567", "", "", "命令行中未找到必要的认证参数"},
        {"", "", "", "命令行中未找到remoting-auth-token参数"},
    };
    for (const auto& c : cases) {
        const auto got = parse_auth_arguments(c.line);
        if (c.error.empty()) {
            ASSERT_TRUE(got.has_value()) << c.line << ": " << got.error();
            EXPECT_EQ(got->token, c.token) << c.line;
            EXPECT_EQ(got->port, c.port) << c.line;
        } else {
            ASSERT_FALSE(got.has_value()) << c.line;
            EXPECT_EQ(got.error(), c.error) << c.line;
        }
    }
}

TEST(MaskArgumentValues, EveryValueIsHiddenAndTheRestKept) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:/LeagueClientUx.exe --remoting-auth-token=s3cret --app-port=5 --no-rads",
         "C:/LeagueClientUx.exe --remoting-auth-token=*** --app-port=*** --no-rads"},
        {R"(x --remoting-auth-token="two words" "--region=EUW")", R"(x --remoting-auth-token=*** "--region=***")"},
        {R"(x --a="open --remoting-auth-token=s3cret)", R"(x --a="***)"},
        {R"(x "--name=two words" "--remoting-auth-token=t o k" --y=1)",
         R"(x "--name=***" "--remoting-auth-token=***" --y=***)"},
        {"no arguments here", "no arguments here"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(mask_argument_values(line), expected);
}

class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        reset_auth_for_testing();
        set_proc_root_for_testing(tree.root());
    }
    void TearDown() override {
        reset_auth_for_testing();
        set_proc_root_for_testing({});
    }
    static std::vector<std::string> client(const std::string& token, const std::string& port) {
        return {R"(C:\Riot Games\League of Legends\LeagueClientUx.exe)", "--remoting-auth-token=" + token,
                "--app-port=" + port};
    }

    ProcTree tree;
};

TEST_F(Discovery, OneClientIsRememberedAndReadAgainThroughTheRememberedPid) {
    tree.add(10, {"/usr/bin/bash"});
    tree.add(42, client("tok-9f3a", "5000"));
    LogCapture log;

    EXPECT_EQ(get_auth_info().value(), (LcuAuth{"tok-9f3a", "5000"}));
    EXPECT_EQ(CURRENT_PID.load(), 42u);
    EXPECT_TRUE(log.contains("找到 1 个进程"));
    EXPECT_TRUE(log.contains("正在检查PID: 42"));
    EXPECT_TRUE(log.contains("找到有效进程，PID: 42"));
    EXPECT_TRUE(log.contains(R"(成功获取命令行: "C:\Riot Games\League of Legends\LeagueClientUx.exe" )"
                             "--remoting-auth-token=*** --app-port=***"));

    EXPECT_EQ(get_auth_info().value(), (LcuAuth{"tok-9f3a", "5000"}));
    EXPECT_TRUE(log.contains("跳过当前PID: 42"));
    EXPECT_TRUE(log.contains("未找到有效的命令行，尝试使用当前PID: 42"));
    EXPECT_EQ(log.count("尝试获取进程 42 的命令行"), 2u);
    for (const auto& line : log.all()) EXPECT_EQ(line.find("tok-9f3a"), std::string::npos) << line;
}

TEST_F(Discovery, TheOtherCandidateIsReadFirstWhenTheRememberedOneComesFirst) {
    tree.add(20, client("old", "1111"));
    tree.add(30, client("new", "2222"));
    CURRENT_PID.store(20);
    EXPECT_EQ(get_auth_info().value(), (LcuAuth{"new", "2222"}));
    EXPECT_EQ(CURRENT_PID.load(), 30u);
}

TEST_F(Discovery, UnreadableAndEmptyCommandLinesArePassedOver) {
    tree.add_unreadable(5, "/opt/LeagueClientUx.exe");
    tree.add(6, {}, "/opt/LeagueClientUx.exe");
    tree.add(7, client("tok", "3333"));
    LogCapture log;
    EXPECT_EQ(get_auth_info().value(), (LcuAuth{"tok", "3333"}));
    EXPECT_TRUE(log.contains("获取进程 5 的命令行失败: 无法打开进程 5: No such file or directory (os error 2)"));
    EXPECT_TRUE(log.contains("进程 6 的命令行为空"));
    EXPECT_EQ(CURRENT_PID.load(), 7u);
}

TEST_F(Discovery, NothingReadableAndNothingRememberedFails) {
    tree.add_unreadable(5, "/opt/LeagueClientUx.exe");
    tree.add(6, {}, "/opt/LeagueClientUx.exe");
    LogCapture log;
    EXPECT_EQ(get_auth_info().error(), "未找到有效的英雄联盟客户端进程");
    EXPECT_TRUE(log.contains("未找到有效的命令行，尝试使用当前PID: 0"));
    EXPECT_EQ(CURRENT_PID.load(), 0u);
}

TEST_F(Discovery, AReusedRememberedPidIsReadAndFailsOnItsOwnCommandLine) {
    tree.add(50, {"/usr/bin/python3", "server.py"});  // once the client, now something else
    tree.add_unreadable(60, "/opt/LeagueClientUx.exe");
    CURRENT_PID.store(50);
    EXPECT_EQ(get_auth_info().error(), "命令行中未找到remoting-auth-token参数");
    EXPECT_EQ(CURRENT_PID.load(), 50u);
}

TEST_F(Discovery, AnEmptyCommandLineOfTheRememberedPidIsStillParsed) {
    tree.add_unreadable(60, "/opt/LeagueClientUx.exe");
    tree.add(61, {});  // the remembered process, now without arguments
    CURRENT_PID.store(61);
    EXPECT_EQ(get_auth_info().error(), "命令行中未找到remoting-auth-token参数");
    EXPECT_EQ(CURRENT_PID.load(), 61u);
}

TEST_F(Discovery, AFallbackToAVanishedPidGivesTheReadError) {
    tree.add_unreadable(60, "/opt/LeagueClientUx.exe");
    CURRENT_PID.store(77);
    EXPECT_EQ(get_auth_info().error(), "无法打开进程 77: No such file or directory (os error 2)");
}

TEST_F(Discovery, TheWinnerIsRememberedEvenWhenItsCommandLineLacksTheCredentials) {
    tree.add(8, {"LeagueClientUx.exe", "--app-port=1"});
    EXPECT_EQ(get_auth_info().error(), "命令行中未找到remoting-auth-token参数");
    EXPECT_EQ(CURRENT_PID.load(), 8u);
}

TEST_F(Discovery, TheImageNameMatchesInAnyCaseButNotAsAnotherProgram) {
    tree.add(9, {"/x/LeagueClientUxRender.exe", "--remoting-auth-token=r", "--app-port=1"});
    EXPECT_EQ(get_auth_info().error(), "未找到英雄联盟客户端进程");
    tree.add(11, {R"(D:\GAMES\LEAGUECLIENTUX.EXE)", "--remoting-auth-token=caps", "--app-port=2"});
    EXPECT_EQ(get_auth_info().value(), (LcuAuth{"caps", "2"}));
    tree.add(12, {"/x/MyLeagueClientUx.exe.bak", "--remoting-auth-token=longer", "--app-port=3"});
    CURRENT_PID.store(11);
    EXPECT_EQ(get_auth_info().value(), (LcuAuth{"longer", "3"}));
}

TEST_F(Discovery, AMissingProcTreeFailsTheSnapshot) {
    set_proc_root_for_testing(tree.root() + "/absent");
    EXPECT_EQ(get_auth_info().error(), "无法创建进程快照: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kestrune::lcu::util
