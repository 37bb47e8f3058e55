// A real child program (the system's shell) run on a deadline: its input, its answer on the
// private pipe, and each way it can end.

#include "platform/child_process.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace kestrune::platform {
namespace {

using namespace std::chrono_literals;
using Why = ChildEnd::Why;

ChildRun shell(std::string script, std::chrono::milliseconds max_time = 5s) {
    return ChildRun{.executable = "/bin/sh",
                    .arguments = {"-c", std::move(script)},
                    .input = {},
                    .max_time = max_time,
                    .max_answer_bytes = 1024};
}

TEST(RunChild, TheInputArrivesWholeAndTheAnswerComesBackOnItsPipe) {
    ChildRun run = shell("/bin/cat >&3");
    const std::string big(200'000, 'x');  // more than one pipe's worth: written as the child reads
    run.input = {"head:", "", big};
    run.max_answer_bytes = big.size() + 5;
    const auto end = run_child(run, {});
    ASSERT_TRUE(end.has_value()) << end.error();
    EXPECT_EQ(end->why, Why::Exited);
    EXPECT_EQ(end->answer, "head:" + big);
    EXPECT_EQ(how_it_ended(end->status), "exit status 0");
}

TEST(RunChild, TheChildGetsNoEnvironmentAndNoOtherDescriptor) {
    const auto end = run_child(shell("env >&3; [ -e /proc/self/fd/4 ] && echo fd4 >&3; exit 3"), {});
    ASSERT_TRUE(end.has_value()) << end.error();
    EXPECT_EQ(end->why, Why::Exited);
    EXPECT_EQ(end->answer.find("HOME="), std::string::npos) << end->answer;
    EXPECT_EQ(end->answer.find("fd4"), std::string::npos) << end->answer;
    EXPECT_EQ(how_it_ended(end->status), "exit status 3");
}

TEST(RunChild, EachWayOfBeingKilledIsTold) {
    struct Case {
        const char* what;
        const char* script;
        std::chrono::milliseconds max_time;
        Why why;
    };
    const Case cases[] = {
        {"out of time", "/bin/sleep 30", 200ms, Why::OutOfTime},
        {"answer too long", "/usr/bin/head -c 100000 /dev/zero >&3; /bin/sleep 30", 5s, Why::AnswerTooLong},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const auto end = run_child(shell(c.script, c.max_time), {});
        ASSERT_TRUE(end.has_value()) << c.what << ": " << end.error();
        EXPECT_EQ(end->why, c.why) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << c.what << ": not waited out";
    }

    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const auto stopped = run_child(shell("/bin/sleep 30", 30s), stop.get_token());
    ASSERT_TRUE(stopped.has_value()) << stopped.error();
    EXPECT_EQ(stopped->why, Why::Stopped);
}

TEST(RunChild, TheWatchMayMoveTheDeadline) {
    ChildRun run = shell("printf L >&3; /bin/sleep 0.5; printf D >&3", 200ms);
    const auto end = run_child(run, {}, [](std::string_view answer, std::chrono::steady_clock::time_point& deadline) {
        if (answer == "L") deadline = std::chrono::steady_clock::now() + 10s;
    });
    ASSERT_TRUE(end.has_value()) << end.error();
    EXPECT_EQ(end->why, Why::Exited);
    EXPECT_EQ(end->answer, "LD");
}

TEST(RunChild, AProgramThatCannotStartFailsWithTheReason) {
    ChildRun run = shell("");
    run.executable = "/nonexistent/program";
    const auto end = run_child(run, {});
    ASSERT_FALSE(end.has_value());
    EXPECT_EQ(end.error(), "No such file or directory");
}

TEST(HowItEnded, NamesTheSignalOrTheExitStatus) {
    EXPECT_EQ(how_it_ended(9), "signal 9");  // a wait status of a child killed by SIGKILL
    EXPECT_EQ(how_it_ended(2 << 8), "exit status 2");
}

}  // namespace
}  // namespace kestrune::platform
