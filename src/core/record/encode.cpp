// The table-driven writer: compact JSON, every key of a record in declared order.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/record/codec.h"
#include "core/text.h"

namespace kestrune::record::detail {

namespace {

void write_text(std::string_view s, std::string& out) {
    // A text that is not UTF-8 (none that was decoded, but one built from other input may
    // be) is written as the page payloads' writer does, each bad sequence replaced by U+FFFD.
    if (!text::is_valid_utf8(s)) {
        out += Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;  // start of the pending run of bytes written unchanged
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
        }
    }
    out.append(s.substr(run));
    out.push_back('"');
}

template <class Int>
void write_integer(Int v, std::string& out) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

// The shortest digits that read back to the same double, laid out as the page payloads' writer
// lays them out (so a record and an event agree): plain decimals for magnitudes from 1e-4 up
// to below 1e15, else "1.5e+21", "1e-07"; a whole number with ".0" unless the record asks for
// it plain; null when not finite.
void write_float(double d, WholeFloats whole, std::string& out) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    if (std::signbit(d)) out.push_back('-');
    if (d == 0) {
        out += whole == WholeFloats::Plain ? "0" : "0.0";
        return;
    }
    // Scientific form of the shortest round-trip text: "d.ddde±XX".
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(d), std::chars_format::scientific);
    const std::string_view text(buffer, r.ptr);
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    std::string_view exponent_text = text.substr(e + 1);
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // the point's place after the first digit
    constexpr int kMinPoint = -4;
    constexpr int kMaxPoint = 15;
    if (k <= n && n <= kMaxPoint) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        if (whole == WholeFloats::WithFraction) out += ".0";
    } else if (0 < n && n <= kMaxPoint) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(n));
    } else if (kMinPoint < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        const int shown = n - 1;
        out += shown < 0 ? "e-" : "e+";
        const int magnitude = shown < 0 ? -shown : shown;
        if (magnitude < 10) out.push_back('0');
        write_integer(magnitude, out);
    }
}

// `whole`: the form of the record that holds the value.
void encode_value(const TypeDesc* type, const void* value, WholeFloats whole, std::string& out) {
    void* v = const_cast<void*>(value);  // the accessors are shared with the decoder; nothing is written
    switch (type->kind) {
        case Kind::Text: write_text(*static_cast<const std::string*>(value), out); return;
        case Kind::I32: write_integer(*static_cast<const std::int32_t*>(value), out); return;
        case Kind::I64: write_integer(*static_cast<const std::int64_t*>(value), out); return;
        case Kind::U64: write_integer(*static_cast<const std::uint64_t*>(value), out); return;
        case Kind::F64: write_float(*static_cast<const double*>(value), whole, out); return;
        case Kind::Bool: out += *static_cast<const bool*>(value) ? "true" : "false"; return;
        case Kind::Any:
            out += static_cast<const Json*>(value)->dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
        case Kind::Unit: out += "null"; return;
        case Kind::Optional: {
            const void* present = type->present(value);
            if (present)
                encode_value(type->element(), present, whole, out);
            else
                out += "null";
            return;
        }
        case Kind::Map: {
            const TypeDesc* element = type->element();
            const std::size_t n = type->size(value);
            out.push_back('{');
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0) out.push_back(',');
                void* entry = const_cast<void*>(type->at(value, i));
                write_text(*static_cast<const std::string*>(type->key(entry)), out);
                out.push_back(':');
                encode_value(element, type->value(entry), whole, out);
            }
            out.push_back('}');
            return;
        }
        case Kind::Enum: {
            const Alternative alt = type->alternative(value);
            if (!alt.type) {
                write_text(alt.name, out);
                return;
            }
            out.push_back('{');
            write_text(alt.name, out);
            out.push_back(':');
            encode_value(alt.type, alt.content, whole, out);
            out.push_back('}');
            return;
        }
        case Kind::List: {
            const TypeDesc* element = type->element();
            const std::size_t n = type->size(value);
            out.push_back('[');
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0) out.push_back(',');
                encode_value(element, type->at(value, i), whole, out);
            }
            out.push_back(']');
            return;
        }
        case Kind::Record: {
            const RecordTable* table = type->record();
            out.push_back('{');
            bool first = true;
            for (const Field& f : table->fields) {
                if (!first) out.push_back(',');
                first = false;
                write_text(f.name, out);
                out.push_back(':');
                encode_value(f.type(), f.access(v), table->whole_floats, out);
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace

void encode_into(const TypeDesc* type, const void* value, std::string& out) {
    encode_value(type, value, WholeFloats::WithFraction, out);
}

}  // namespace kestrune::record::detail
