// The order in which releases are offered.

#include <gtest/gtest.h>

#include "updater/version.h"

namespace kestrune::updater {
namespace {

// Numbers compare by value, so 1.6.9 is below 1.6.10 and "-2" below "-10". A numeric pre-release
// part ranks below a textual one, and a longer list of parts above its own prefix.
TEST(Version, OrdersReleasesAsSemanticVersions) {
    const struct {
        const char* lower;
        const char* higher;
    } cases[] = {
        {"1.6.6", "1.6.7"},      {"1.6.6", "1.7.0"},      {"1.6.6", "2.0.0"},
        {"1.6.9", "1.6.10"},     {"1.7.0-beta", "1.7.0"}, {"1.7.0-alpha", "1.7.0-beta"},
        {"1.7.0-2", "1.7.0-10"}, {"1.7.0-9", "1.7.0-a"},  {"1.7.0-a", "1.7.0-a.1"},
        {"1.6.6", "v1.6.7"},
    };
    for (const auto& c : cases) {
        auto lower = Version::parse(c.lower);
        auto higher = Version::parse(c.higher);
        ASSERT_TRUE(lower && higher) << c.lower << " " << c.higher;
        EXPECT_LT(*lower, *higher) << c.lower << " < " << c.higher;
        EXPECT_GT(*higher, *lower) << c.higher << " > " << c.lower;
    }
    // Build metadata after "+" takes no part in the comparison.
    EXPECT_EQ(*Version::parse("1.6.6+build.5"), *Version::parse("1.6.6"));
}

TEST(Version, RefusesTextsThatAreNoVersion) {
    for (const char* text :
         {"", "1.6", "1.6.6.1", "01.6.6", "1.6.x", "1.6.6-", "1.6.6-01", "1.6.6+", "-1.6.6", " 1.6.6"}) {
        EXPECT_FALSE(Version::parse(text)) << '"' << text << '"';
    }
    // No dots, and far too many digits for a 64-bit integer: parse has to report failure, not
    // throw or wrap.
    EXPECT_FALSE(Version::parse(std::string(200, '1')));
}

}  // namespace
}  // namespace kestrune::updater
