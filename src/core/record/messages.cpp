/*
 * Builds the wording of messages about a value of the wrong kind or a record's length:
 * expecting_text names what was wanted, found_float what was met, and invalid_type_text joins two
 * such pieces. No state is kept between calls.
 */
#include "core/record/messages.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace kestrune::record {

std::string invalid_type_text(std::string_view found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found, expected);
}

}  // namespace kestrune::record

namespace kestrune::record::detail {

std::string expecting_text(const TypeDesc* type) {
    switch (type->kind) {
        case Kind::Text: return "a string";
        case Kind::I32: return "i32";
        case Kind::I64: return "i64";
        case Kind::U64: return "u64";
        case Kind::F64: return "f64";
        case Kind::Bool: return "a boolean";
        case Kind::Any: return "any value";
        case Kind::List: return "a sequence";
        case Kind::Record: return fmt::format("struct {}", type->record()->name);
        case Kind::Unit: return "unit";
        case Kind::Optional: return "an optional value";
        case Kind::Map: return "a map";
        case Kind::Enum: return "an enum";
    }
    // Reached only for a value outside the enumerators; without a default label, compilers can
    // warn when a new kind has no text here.
    return "a value";
}

std::string length_text(const RecordTable& table) {
    const std::size_t n = table.fields.size();
    return fmt::format("struct {} with {} element{}", table.name, n, n == 1 ? "" : "s");
}

std::string found_float(double value) {
    // Shortest text that reads back to the same double, never in exponent form.
    char buffer[512];
    // Fixed form can run to hundreds of characters: 1e308 alone has 309 digits.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, r.ec == std::errc{} ? r.ptr : buffer);
    // 1000 prints as "1000" and becomes "1000.0"; 2.5 stays as it is, and so do infinities and
    // NaN.
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return fmt::format("floating point `{}`", text);
}

}  // namespace kestrune::record::detail
