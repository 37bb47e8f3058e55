// The table-driven writer: compact JSON, every key of a record in declared order.

#include <charconv>
#include <cstdint>
#include <string>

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

}  // namespace

void encode_into(const TypeDesc* type, const void* value, std::string& out) {
    void* v = const_cast<void*>(value);  // the accessors are shared with the decoder; nothing is written
    switch (type->kind) {
        case Kind::Text: write_text(*static_cast<const std::string*>(value), out); return;
        case Kind::I32: write_integer(*static_cast<const std::int32_t*>(value), out); return;
        case Kind::I64: write_integer(*static_cast<const std::int64_t*>(value), out); return;
        case Kind::U64: write_integer(*static_cast<const std::uint64_t*>(value), out); return;
        case Kind::F64:
            // The page payloads' number form: shortest round trip, "2.0" for a whole number,
            // null for a value that is not finite.
            out += Json(*static_cast<const double*>(value)).dump();
            return;
        case Kind::Bool: out += *static_cast<const bool*>(value) ? "true" : "false"; return;
        case Kind::Any:
            out += static_cast<const Json*>(value)->dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
        case Kind::Unit: out += "null"; return;
        case Kind::Optional: {
            const void* present = type->present(value);
            if (present)
                encode_into(type->element(), present, out);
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
                encode_into(element, type->value(entry), out);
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
            encode_into(alt.type, alt.content, out);
            out.push_back('}');
            return;
        }
        case Kind::List: {
            const TypeDesc* element = type->element();
            const std::size_t n = type->size(value);
            out.push_back('[');
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0) out.push_back(',');
                encode_into(element, type->at(value, i), out);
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
                encode_into(f.type(), f.access(v), out);
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace kestrune::record::detail
