/*
 * Reads semantic versions and puts them in order. Version::parse cuts the text from its end, first
 * the build part, then the pre-release, then the three numbers, and refuses the whole text if any
 * field is malformed. The order relies on what the parser lets through, above all on numeric
 * fields without leading zeros.
 */
#include "updater/version.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace kestrune::updater {
namespace {

constexpr std::size_t kMaxVersionText = 128;

bool is_number(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0" passes and "01" does not. A number beyond 64 bits, such as 18446744073709551616, is refused
// by from_chars instead of wrapping round.
bool parse_core_number(std::string_view s, std::uint64_t& out) {
    if (!is_number(s) || (s.size() > 1 && s[0] == '0')) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

bool is_identifier(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Gives at least one part and keeps empty ones: "a..b" yields "a", "" and "b". The callers refuse
// empty parts, so "1.0.0-" and "1..0" are invalid.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

std::strong_ordering compare_field(const std::string& a, const std::string& b) {
    const bool na = is_number(a), nb = is_number(b);
    if (na && nb) {
        // Numeric fields have no leading zeros, so the longer one is the greater.
        if (a.size() != b.size()) return a.size() <=> b.size();
        // For digits of equal length, text order is number order. Nothing is converted, so a field
        // of 30 digits cannot overflow.
        return a.compare(b) <=> 0;
    }
    // A numeric field comes before one with letters: 1.0.0-1 is below 1.0.0-alpha.
    if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

Result<Version> Version::parse(std::string_view text) {
    // Caps what an error message repeats of an overlong text.
    const std::string_view shown = text.substr(0, std::min(text.size(), kMaxVersionText));
    auto invalid = [&] { return fail(fmt::format("invalid version `{}`", shown)); };
    if (text.size() > kMaxVersionText) return invalid();
    if (text.starts_with('v')) text.remove_prefix(1);
    // Must come before the search for "-", since a build part may hold one: in "1.0.0+a-b" the "b"
    // is no pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto field : split(text.substr(plus + 1), '.'))
            if (!is_identifier(field)) return invalid();
        text = text.substr(0, plus);
    }
    Version v;
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto field : split(text.substr(dash + 1), '.')) {
            // Leading zeros are refused only in purely numeric fields, as compare_field goes by
            // their length: "01" fails, "0" and "0a" pass.
            if (!is_identifier(field) || (is_number(field) && field.size() > 1 && field[0] == '0')) return invalid();
            v.pre_release.emplace_back(field);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3 || !parse_core_number(core[0], v.major) || !parse_core_number(core[1], v.minor) ||
        !parse_core_number(core[2], v.patch)) {
        return invalid();
    }
    return v;
}

// Leaves out a leading "v" and the build part, which the parser does not store.
std::string Version::text() const {
    std::string out = fmt::format("{}.{}.{}", major, minor, patch);
    for (std::size_t i = 0; i < pre_release.size(); ++i) out += (i == 0 ? "-" : ".") + pre_release[i];
    return out;
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    if (a.pre_release.empty() || b.pre_release.empty()) {
        // A release is above every pre-release of the same numbers.
        return b.pre_release.size() == a.pre_release.size() ? std::strong_ordering::equal
               : a.pre_release.empty()                      ? std::strong_ordering::greater
                                                            : std::strong_ordering::less;
    }
    const std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto c = compare_field(a.pre_release[i], b.pre_release[i]); c != 0) return c;
    // When all shared fields are equal, the version with more of them is higher: 1.0.0-beta is
    // below 1.0.0-beta.1.
    return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace kestrune::updater
