/*
 * Turns one member of a command's JSON payload into a typed argument or an error text. The lookup
 * runs first and gives a pointer into the payload, which must therefore outlive its use. A decoder
 * then checks the JSON type before it reads the value: the wrong kind of value is an invalid type,
 * an integer out of range an invalid value. Both texts describe the value through the same
 * function, and the key and command are wrapped around them last.
 */
#include "ipc/args.h"

#include <limits>

#include <fmt/format.h>

#include "core/record/messages.h"
#include "core/text.h"

namespace kestrune::ipc {
namespace {

// Floats always show a decimal point, as a JSON reader writes them (0.0, 1000.0).
std::string float_text(double v) {
    std::string s = fmt::format("{}", v);
    // A bare "1000" becomes "1000.0", while "1.5" and "1e+20" stay as they are; the "n" in the set
    // keeps "inf" and "nan" from gaining a suffix.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

std::string describe_unexpected(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Json::value_t::number_float: return fmt::format("floating point `{}`", float_text(value.get<double>()));
        case Json::value_t::string:
            // A page may send any length; the error echoes only the start.
            return fmt::format("string {}", text::debug_quote(text::cut(value.get_ref<const std::string&>())));
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        case Json::value_t::binary: return "byte array";
        case Json::value_t::discarded: break;
    }
    return "unit value";
}

std::string invalid_type(const Json& value, std::string_view expected) {
    return record::invalid_type_text(describe_unexpected(value), expected);
}

std::string invalid_value(const Json& value, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", describe_unexpected(value), expected);
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

Result<const Json*> find_arg(const Payload& payload, std::string_view command, std::string_view key) {
    if (std::holds_alternative<BytesPayload>(payload)) {
        return fail(
            fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key));
    }
    // std::get throws when the variant holds another alternative, so the bytes case has to be
    // turned away first. JSON that is not an object ends in the same missing-key text as an object
    // without the key.
    const Json& object = std::get<Json>(payload);
    if (object.is_object()) {
        auto it = object.find(key);
        // A member that is present but null counts as found; the decoder decides whether null is
        // acceptable.
        if (it != object.end()) return &*it;
    }
    return fail(fmt::format("command {} missing required key {}", command, key));
}

Result<std::string> ArgDecoder<std::string>::decode(const Json& value) {
    if (!value.is_string()) return fail(invalid_type(value, "a string"));
    return value.get<std::string>();
}

Result<std::int32_t> ArgDecoder<std::int32_t>::decode(const Json& value) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // This test must come first, because is_number_integer() is also true for unsigned numbers:
    // 18446744073709551615 read as a signed 64-bit value would turn into -1 and pass the range
    // check.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(kMax)) return fail(invalid_value(value, "i32"));
        return static_cast<std::int32_t>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < kMin || v > kMax) return fail(invalid_value(value, "i32"));
        return static_cast<std::int32_t>(v);
    }
    // Whole floats end here too: 5.0 is refused as a floating point value, not converted to 5.
    return fail(invalid_type(value, "i32"));
}

}  // namespace kestrune::ipc
