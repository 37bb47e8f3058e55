#include <gtest/gtest.h>

#include <algorithm>

#include "platform/proc_scan.h"
#include "support/fake_client.h"

namespace kestrune::platform {
namespace {

TEST(ProcScanLive, TheSimulatedClientIsSeenUnderItsClientNameWithItsCommandLine) {
    test::FakeClientOptions options;
    options.token = "live-token";
    options.extra_args = {"--locale=zh_CN"};
    test::FakeClient client(options);
    const ProcScan scan;  // the real /proc
    auto entries = scan.snapshot();
    ASSERT_TRUE(entries.has_value()) << entries.error();
    const auto it = std::ranges::find(*entries, static_cast<std::uint32_t>(client.pid()), &ProcessEntry::pid);
    ASSERT_NE(it, entries->end());
    EXPECT_EQ(it->image_name, "LeagueClientUx.exe");

    const auto line = scan.command_line(static_cast<std::uint32_t>(client.pid()));
    ASSERT_TRUE(line.has_value()) << line.error();
    EXPECT_NE(line->find(" --remoting-auth-token=live-token --app-port=" + std::to_string(client.port()) + " "),
              std::string::npos)
        << *line;
    EXPECT_TRUE(line->ends_with(" --locale=zh_CN")) << *line;
}

}  // namespace
}  // namespace kestrune::platform
