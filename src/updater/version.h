#pragma once
// A release's semantic version ("1.7.0", "2.0.0-beta.1", "1.7.0+build"; a leading "v" is
// allowed) and the order between two of them: build parts do not count, a pre-release comes
// before its release, pre-release fields compare as numbers or as text.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kestrune::updater {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // the dot-separated fields after "-"

    [[nodiscard]] static Result<Version> parse(std::string_view text);
    [[nodiscard]] std::string text() const;
};

[[nodiscard]] std::strong_ordering operator<=>(const Version& a, const Version& b);
[[nodiscard]] inline bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }

}  // namespace kestrune::updater
