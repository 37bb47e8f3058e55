// The JSON form of a value: what "get_config" answers and "put_config" decodes.

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "config/float_text.h"
#include "config/value.h"

namespace kestrune::config {
namespace {

using Json = nlohmann::ordered_json;

// `depth`: the lists and maps around `json`.
Result<Value> decode(const Json& json, int depth) {
    // Only lists and maps are held to the limit, so a scalar may sit inside 128 of them. The
    // outermost container is checked at depth 0, which lets 128 nested lists pass at depths 0 to
    // 127 and fails the 129th.
    if (json.is_structured() && depth >= kMaxNesting) return fail("recursion limit exceeded");
    switch (json.type()) {
        case Json::value_t::null: return Value();
        case Json::value_t::string: return Value(json.get_ref<const std::string&>());
        case Json::value_t::number_integer: return Value(json.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            // Above the signed range an integer is refused by Integer and taken by Float.
            const auto u = json.get<std::uint64_t>();
            // The comparison is made unsigned so that the cast below cannot overflow:
            // 9223372036854775807 stays an Integer, while 9223372036854775808 goes on to the Float
            // line.
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Value(static_cast<std::int64_t>(u));
            return Value(static_cast<double>(u));
        }
        case Json::value_t::number_float: return Value(json.get<double>());
        case Json::value_t::boolean: return Value(json.get<bool>());
        case Json::value_t::array: {
            Value::List list;
            list.reserve(json.size());
            // Each level adds one to the depth, and the first element that fails ends the whole
            // decode with its error; no partial list is returned.
            for (const auto& element : json) list.push_back(TRY(decode(element, depth + 1)));
            return Value(std::move(list));
        }
        case Json::value_t::object: {
            Value::Map map;
            // Later duplicates win, as a map insert from the parsed members would.
            for (const auto& [key, member] : json.items()) {
                map.insert_or_assign(key, TRY(decode(member, depth + 1)));
            }
            return Value(std::move(map));
        }
        // Neither kind has a matching variant, so both leave the switch for the shared error.
        case Json::value_t::binary:
        case Json::value_t::discarded: break;
    }
    return fail(kNoVariantError);
}

void append_json_string(std::string& out, const std::string& s) {
    // Invalid UTF-8 can only come from C++ callers; it is replaced, never thrown over.
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Builds the text straight from the value, without a Json tree in between, so floats go through
// shortest_float_text. Nested lists and maps recurse into the same output string.
void append_json(std::string& out, const Value& value) {
    struct Visitor {
        std::string& out;
        void operator()(std::monostate) const { out += "null"; }
        void operator()(const std::string& s) const { append_json_string(out, s); }
        void operator()(std::int64_t n) const { out += std::to_string(n); }
        // JSON has no spelling for NaN or an infinity. This form writes null for them; the
        // NonFinite choice of to_json plays no part here.
        void operator()(double d) const { out += std::isfinite(d) ? shortest_float_text(d) : "null"; }
        void operator()(bool b) const { out += b ? "true" : "false"; }
        void operator()(const Value::List& list) const {
            out += '[';
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i) out += ',';
                append_json(out, list[i]);
            }
            out += ']';
        }
        void operator()(const Value::Map& map) const {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : map) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, key);
                out += ':';
                append_json(out, member);
            }
            out += '}';
        }
    };
    std::visit(Visitor{out}, value.storage());
}

}  // namespace

// The visitor carries the NonFinite choice down through lists and maps, so a float nested at any
// depth follows what the caller asked for.
Json Value::to_json(NonFinite non_finite) const {
    struct Visitor {
        NonFinite non_finite;
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(const std::string& s) const { return s; }
        Json operator()(std::int64_t n) const { return n; }
        Json operator()(double d) const {
            if (std::isfinite(d)) return d;
            return non_finite == NonFinite::Zero ? Json(0) : Json(nullptr);
        }
        Json operator()(bool b) const { return b; }
        Json operator()(const List& list) const {
            // Created as an array up front, because a default Json is null and an empty list would
            // then come out as null instead of [].
            Json out = Json::array();
            for (const auto& element : list) out.push_back(element.to_json(non_finite));
            return out;
        }
        Json operator()(const Map& map) const {
            Json out = Json::object();
            // The map iterates in key order and ordered_json keeps insertion order, so members
            // come out sorted whatever order they were read in.
            for (const auto& [key, member] : map) out.emplace(key, member.to_json(non_finite));
            return out;
        }
    };
    return std::visit(Visitor{non_finite}, v_);
}

std::string Value::to_json_text() const {
    std::string out;
    append_json(out, *this);
    return out;
}

Result<Value> Value::from_json(const Json& json) { return decode(json, 0); }

// Takes the default of to_json, so a float that is not finite turns into null on this path.
void to_json(Json& json, const Value& value) { json = value.to_json(); }

}  // namespace kestrune::config
