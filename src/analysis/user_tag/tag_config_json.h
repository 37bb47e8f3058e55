#pragma once
// The one JSON form of the tag rules, shared by the page's commands and the settings store.
//
// Writing goes through the record codec (the key tables below): every key, in declaration
// order, absent optionals as null. Reading takes the
// object form (keys examined in ascending byte order, unknown keys skipped, missing required
// keys reported in declaration order) or the array form, and fails on the first value that
// does not fit with a text in the style "invalid type: integer `2`, expected a string".

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/user_tag/tag_config.h"
#include "core/record/codec.h"
#include "core/result.h"

namespace kestrune::analysis::user_tag {

using Json = nlohmann::ordered_json;

// A JSON array of rules, each in object or array form. No partial result.
[[nodiscard]] Result<std::vector<TagConfig>> tag_configs_from_json(const Json& value);

// "[" rule "," rule ... "]" without whitespace; "[]" for no rule.
[[nodiscard]] std::string serialize_tag_configs(const std::vector<TagConfig>& configs);

// A condition is {"winStreak"|"loseStreak"|"stat": content}; the scope "global" or {"mode": ids}.
[[nodiscard]] record::Alternative condition_alternative(const TagCondition& condition);
[[nodiscard]] record::Alternative scope_alternative(const TagScope& scope);

const record::RecordTable& record_table(const StreakCondition*);
const record::RecordTable& record_table(const TagStatCondition*);
const record::RecordTable& record_table(const TagConfig*);

}  // namespace kestrune::analysis::user_tag

namespace kestrune::record {
template <>
struct TypeOf<analysis::user_tag::TagCondition>
    : EnumOf<analysis::user_tag::TagCondition, &analysis::user_tag::condition_alternative> {};
template <>
struct TypeOf<analysis::user_tag::TagScope>
    : EnumOf<analysis::user_tag::TagScope, &analysis::user_tag::scope_alternative> {};

// Read by tag_configs_from_json, whose texts and key order the codec does not give.
template <>
inline constexpr bool encode_only<analysis::user_tag::StreakCondition> = true;
template <>
inline constexpr bool encode_only<analysis::user_tag::TagStatCondition> = true;
template <>
inline constexpr bool encode_only<analysis::user_tag::TagConfig> = true;
}  // namespace kestrune::record
