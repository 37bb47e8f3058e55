/*
 * Turns tag rules into JSON text and back by two separate routes. For reading, small functions
 * each return a value or an error text: a table binds every key to a reader and a slot of a local
 * record, read_record walks that table, and the first failure travels up to tag_configs_from_json.
 * For writing, the record codec is given the rules and uses the key tables and alternative
 * functions at the end. The two routes spell out the keys independently, so a new or renamed key
 * must be changed in both.
 */
#include "analysis/user_tag/tag_config_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/record/messages.h"

namespace kestrune::analysis::user_tag {

namespace {

// ---- error texts -------------------------------------------------------------------------

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// What was found, as a JSON reader names it: its type, and the value for scalars.
std::string describe(const Json& value) {
    // Integers have two cases because the JSON library stores negative and non-negative parsed
    // numbers as different types; both are named "integer" in the text.
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Json::value_t::number_float: return fmt::format("floating point `{}`", dump(value));
        // The dump supplies the quotes and escapes. Its replace handler substitutes invalid UTF-8,
        // where the library's default would throw while an error is being reported.
        case Json::value_t::string: return fmt::format("string {}", dump(value));
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "unknown value";
    }
}

std::string invalid_type(const Json& found, std::string_view expected) {
    return record::invalid_type_text(describe(found), expected);
}

// ---- scalar fields -----------------------------------------------------------------------

Result<std::string> read_text(const Json& value) {
    if (!value.is_string()) return fail(invalid_type(value, "a string"));
    return value.get<std::string>();
}

Result<bool> read_bool(const Json& value) {
    if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
    return value.get<bool>();
}

// Accepts integers from -2147483648 to 2147483647. 2147483648 fails on its range, while 2.0 is
// stored as floating point and fails on its type.
Result<std::int32_t> read_i32(const Json& value) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Must come before the signed test: is_number_integer is also true for unsigned values, and
    // one above the 64-bit signed range would be converted before its range was checked.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(hi))
            return fail(fmt::format("invalid value: integer `{}`, expected i32", n));
        return static_cast<std::int32_t>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < lo || n > hi) return fail(fmt::format("invalid value: integer `{}`, expected i32", n));
        return static_cast<std::int32_t>(n);
    }
    return fail(invalid_type(value, "i32"));
}

// Any JSON number; integers become the equal floating value.
Result<double> read_f64(const Json& value) {
    if (!value.is_number()) return fail(invalid_type(value, "f64"));
    return value.get<double>();
}

// Reads the elements in order and stops at the first failure, dropping those already read. An
// empty array gives an empty list. Callers name T themselves, since it cannot be deduced from a
// plain function passed as a std::function.
template <class T>
Result<std::vector<T>> read_list(const Json& value, const std::function<Result<T>(const Json&)>& element) {
    if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& item : value) {
        auto read = TRY(element(item));
        out.push_back(std::move(read));
    }
    return out;
}

Result<QueueIds> read_ids(const Json& value) { return read_list<std::int32_t>(value, read_i32); }

// Null stands for absent.
template <class T>
Result<std::optional<T>> read_optional(const Json& value, Result<T> (*read)(const Json&)) {
    // A key given as null therefore ends like a key left out: the optional is empty.
    if (value.is_null()) return std::optional<T>{};
    auto present = TRY(read(value));
    return std::optional<T>(std::move(present));
}

// ---- records -----------------------------------------------------------------------------

struct Field {
    // Matched exactly, and quoted in the text for a missing field.
    std::string_view key;
    // Matters only in the object form; the array form needs a value at every position, with null
    // for an absent optional.
    bool required;
    // Holds a reference to a slot of the record being filled, so the table must not outlive that
    // record.
    std::function<Result<void>(const Json&)> read;
};

// Whether a record may also be written as a bare list of its values.
enum class ArrayForm { Accepted, Refused };

// Reads a record from its object form (keys in ascending byte order, unknown keys skipped,
// then the first missing required key in declaration order) or its array form (the fields
// in declaration order, exactly as many as the record has).
Result<void> read_record(const Json& value, std::string_view what, std::span<const Field> fields,
                         ArrayForm array_form) {
    if (value.is_object()) {
        // Views and pointers into `value`, so that sorting moves no JSON content.
        std::vector<std::pair<std::string_view, const Json*>> members;
        members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) members.emplace_back(it.key(), &it.value());
        // The JSON type keeps keys as they were written. Sorting makes the first error independent
        // of that order: when "name" and "good" are both wrong, "good" is reported, although
        // "name" is declared first.
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        std::vector<bool> seen(fields.size(), false);
        for (const auto& [key, member] : members) {
            const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.key == key; });
            if (field == fields.end()) continue;
            // Returns at once on a bad value, so that error comes before any missing key: {"name":
            // 2} as a rule reports the type of "name", not the absent "id".
            TRY_VOID(field->read(*member));
            seen[static_cast<std::size_t>(field - fields.begin())] = true;
        }
        // Runs over the table, not the sorted members, which gives the declaration order.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].required && !seen[i]) return fail(fmt::format("missing field `{}`", fields[i].key));
        return ok();
    }
    if (value.is_array() && array_form == ArrayForm::Accepted) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Checked position by position, so a bad early value is reported before the short
            // length. As a rule, [2] fails on the type of "id", while ["a"] fails with "invalid
            // length 1, expected struct TagConfig with 8 elements".
            if (i >= value.size())
                return fail(
                    fmt::format("invalid length {}, expected {} with {} elements", value.size(), what, fields.size()));
            TRY_VOID(fields[i].read(value[i]));
        }
        // Surplus elements are noticed only after every field has read.
        if (value.size() > fields.size())
            return fail(fmt::format("invalid length {}, expected fewer elements in array", value.size()));
        return ok();
    }
    // Reached by scalars, by null, and by an array where the record refuses that form.
    return fail(invalid_type(value, what));
}

// Stores the field's value into `slot` once it reads.
template <class T>
std::function<Result<void>(const Json&)> into(T& slot, Result<T> (*read)(const Json&)) {
    // The slot is captured by reference and must still exist when the function runs. A failed read
    // leaves it unchanged.
    return [&slot, read](const Json& value) -> Result<void> {
        auto read_value = TRY(read(value));
        slot = std::move(read_value);
        return ok();
    };
}

template <class T>
std::function<Result<void>(const Json&)> into_optional(std::optional<T>& slot, Result<T> (*read)(const Json&)) {
    // The reader passed in handles only the bare value; read_optional deals with null before
    // calling it.
    return [&slot, read](const Json& value) -> Result<void> {
        auto read_value = TRY(read_optional<T>(value, read));
        slot = std::move(read_value);
        return ok();
    };
}

Result<StreakCondition> read_streak(const Json& value) {
    StreakCondition out;
    // The readers write straight into `out`, so it is complete only once read_record succeeds.
    // Optional keys that are missing keep the empty state it starts with.
    const Field fields[] = {
        {"min", true, into(out.min, read_i32)},
        {"mode_filter", false, into_optional(out.mode_filter, read_ids)},
        {"champion_id", false, into_optional(out.champion_id, read_i32)},
    };
    // [3, null, null] is thus a type error here, although the other records accept such a list.
    TRY_VOID(read_record(value, "struct StreakCondition", fields, ArrayForm::Refused));
    return out;
}

// Any text passes as metric or operator. An unknown word is no read error; it makes the condition
// false at evaluation. The array form needs all six values, as in ["kda", ">=", 3, null, null,
// null].
Result<TagStatCondition> read_stat(const Json& value) {
    TagStatCondition out;
    const Field fields[] = {
        {"metric", true, into(out.metric, read_text)},
        {"operator", true, into(out.op, read_text)},
        {"value", true, into(out.value, read_f64)},
        {"championId", false, into_optional(out.champion_id, read_i32)},
        {"modeFilter", false, into_optional(out.mode_filter, read_ids)},
        {"modeExclude", false, into_optional(out.mode_exclude, read_ids)},
    };
    TRY_VOID(read_record(value, "struct TagStatCondition", fields, ArrayForm::Accepted));
    return out;
}

// ---- alternatives ------------------------------------------------------------------------

struct Alternative {
    std::string name;
    // Points into the JSON being read and is valid only as long as that value.
    const Json* content;  // null for the bare string form
};

// A bare string (the name) or an object with exactly one key (the name) and its content.
Result<Alternative> read_alternative(const Json& value, std::string_view what, std::span<const std::string_view> names,
                                     std::string_view expected) {
    Alternative out{};
    if (value.is_string()) {
        out = {value.get<std::string>(), nullptr};
    } else if (value.is_object()) {
        // Refuses {} as well as two or more keys, before any name is looked at.
        if (value.size() != 1) return fail("invalid value: map, expected map with a single key");
        out = {value.begin().key(), &value.begin().value()};
    } else {
        return fail(invalid_type(value, what));
    }
    // Covers both forms, so callers may treat the last name as the remaining case. Whether a name
    // needs content is left to them: a bare "stat" passes here.
    if (std::find(names.begin(), names.end(), out.name) == names.end())
        return fail(fmt::format("unknown variant `{}`, expected {}", out.name, expected));
    return out;
}

// The error for a name that must carry content but came as a bare string, such as "mode" or
// "winStreak".
std::string needs_content() { return record::invalid_type_text("unit variant", "newtype variant"); }

Result<TagScope> read_scope(const Json& value) {
    static constexpr std::string_view names[] = {"global", "mode"};
    const auto alt = TRY(read_alternative(value, "enum TagScope", names, "`global` or `mode`"));
    if (alt.name == "global") {
        // Both "global" and {"global": null} are accepted; any other content is an error.
        if (alt.content != nullptr && !alt.content->is_null()) return fail(invalid_type(*alt.content, "unit variant"));
        return TagScope::global();
    }
    if (alt.content == nullptr) return fail(needs_content());
    // {"mode": []} reads successfully. It is not global, and since no queue is listed, the rule
    // then applies to no mode.
    auto ids = TRY(read_ids(*alt.content));
    return TagScope::mode(std::move(ids));
}

Result<TagCondition> read_condition(const Json& value) {
    static constexpr std::string_view names[] = {"winStreak", "loseStreak", "stat"};
    const auto alt =
        TRY(read_alternative(value, "enum TagCondition", names, "one of `winStreak`, `loseStreak`, `stat`"));
    if (alt.content == nullptr) return fail(needs_content());
    if (alt.name == "stat") {
        auto stat = TRY(read_stat(*alt.content));
        return TagCondition(std::move(stat));
    }
    // Both streak names share one content form, so it is read once and the name only picks the
    // wrapper. No other name can get this far.
    auto streak = TRY(read_streak(*alt.content));
    if (alt.name == "winStreak") return TagCondition(WinStreak{std::move(streak)});
    return TagCondition(LoseStreak{std::move(streak)});
}

// An empty group is valid input, and at evaluation it holds for every player.
Result<TriggerGroup> read_group(const Json& value) { return read_list<TagCondition>(value, read_condition); }

Result<std::vector<TriggerGroup>> read_triggers(const Json& value) {
    return read_list<TriggerGroup>(value, read_group);
}

// All eight keys are required, "isDefault" included. Their order here is also the order of values
// in the array form, so moving a line changes which arrays are accepted.
Result<TagConfig> read_config(const Json& value) {
    TagConfig out;
    const Field fields[] = {
        {"id", true, into(out.id, read_text)},
        {"name", true, into(out.name, read_text)},
        {"desc", true, into(out.desc, read_text)},
        {"good", true, into(out.good, read_bool)},
        {"enabled", true, into(out.enabled, read_bool)},
        {"scope", true, into(out.scope, read_scope)},
        {"triggers", true, into(out.triggers, read_triggers)},
        {"isDefault", true, into(out.is_default, read_bool)},
    };
    TRY_VOID(read_record(value, "struct TagConfig", fields, ArrayForm::Accepted));
    return out;
}

}  // namespace

// The top level must be an array: a single rule outside a list is refused, as is null.
Result<std::vector<TagConfig>> tag_configs_from_json(const Json& value) {
    return read_list<TagConfig>(value, read_config);
}

std::string TagConfig::serialize() const { return record::encode_record(*this); }

std::string serialize_tag_configs(const std::vector<TagConfig>& configs) { return record::encode_record(configs); }

// The result points into `condition`, which must stay alive and unchanged until the encoding is
// done.
record::Alternative condition_alternative(const TagCondition& condition) {
    if (const auto* win = std::get_if<WinStreak>(&condition))
        return {"winStreak", record::TypeOf<StreakCondition>::get(), &win->streak};
    if (const auto* lose = std::get_if<LoseStreak>(&condition))
        return {"loseStreak", record::TypeOf<StreakCondition>::get(), &lose->streak};
    return {"stat", record::TypeOf<TagStatCondition>::get(), &std::get<TagStatCondition>(condition)};
}

record::Alternative scope_alternative(const TagScope& scope) {
    if (scope.is_global()) return {"global"};
    // The dereference relies on the global case having returned above; only then is the list sure
    // to be present.
    return {"mode", record::TypeOf<QueueIds>::get(), &*scope.modes};
}

// The pointer parameter has no name and is never read; its type alone selects the overload. Table
// and fields are static because the caller receives a reference that outlives the call.
const record::RecordTable& record_table(const StreakCondition*) {
    static constexpr record::Field fields[] = {
        record::field<&StreakCondition::min>("min"),
        record::field<&StreakCondition::mode_filter>("mode_filter"),
        record::field<&StreakCondition::champion_id>("champion_id"),
    };
    static constexpr record::RecordTable table{"StreakCondition", fields};
    return table;
}

const record::RecordTable& record_table(const TagStatCondition*) {
    // These keys are camel case, unlike those of the streak record, and must match the ones in
    // read_stat.
    static constexpr record::Field fields[] = {
        record::field<&TagStatCondition::metric>("metric"),
        record::field<&TagStatCondition::op>("operator"),
        record::field<&TagStatCondition::value>("value"),
        record::field<&TagStatCondition::champion_id>("championId"),
        record::field<&TagStatCondition::mode_filter>("modeFilter"),
        record::field<&TagStatCondition::mode_exclude>("modeExclude"),
    };
    static constexpr record::RecordTable table{"TagStatCondition", fields};
    return table;
}

// The order of the fields sets the order of keys in the written text.
const record::RecordTable& record_table(const TagConfig*) {
    static constexpr record::Field fields[] = {
        record::field<&TagConfig::id>("id"),
        record::field<&TagConfig::name>("name"),
        record::field<&TagConfig::desc>("desc"),
        record::field<&TagConfig::good>("good"),
        record::field<&TagConfig::enabled>("enabled"),
        record::field<&TagConfig::scope>("scope"),
        record::field<&TagConfig::triggers>("triggers"),
        record::field<&TagConfig::is_default>("isDefault"),
    };
    static constexpr record::RecordTable table{"TagConfig", fields};
    return table;
}

}  // namespace kestrune::analysis::user_tag
