#pragma once
// One setting's value: Null, String, Integer, Float, Boolean, List or Map, with no
// variant name in any of its written forms (YAML file, JSON for the page, debug text).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/result.h"

namespace kestrune::config {

// What the JSON form makes of a Float that is not finite: null (the page's form), or the
// integer 0 (the tag rules' reader, which needs a number there).
enum class NonFinite { Null, Zero };

class Value {
public:
    using List = std::vector<Value>;
    // Members have no order of their own; a sorted map keeps every written form stable.
    using Map = std::map<std::string, Value, std::less<>>;

    // The variants in declaration order, which is also the order decoding tries them in.
    enum class Kind { Null, String, Integer, Float, Boolean, List, Map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    template <class T>
    requires std::signed_integral<T> ||(std::unsigned_integral<T> && sizeof(T) < 8 && !std::same_as<T, bool>)Value(T n)
        : v_(static_cast<std::int64_t>(n)) {}
    Value(double d) : v_(d) {}
    Value(bool b) : v_(b) {}
    Value(List l) : v_(std::move(l)) {}
    Value(Map m) : v_(std::move(m)) {}

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(v_.index()); }
    [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }

    // The payload when the value is of that variant; nothing (or null) otherwise.
    [[nodiscard]] const std::string* as_string() const { return std::get_if<std::string>(&v_); }
    [[nodiscard]] std::optional<std::int64_t> as_integer() const;
    [[nodiscard]] std::optional<double> as_float() const;
    [[nodiscard]] std::optional<bool> as_boolean() const;
    [[nodiscard]] const List* as_list() const { return std::get_if<List>(&v_); }
    [[nodiscard]] List* as_list() { return std::get_if<List>(&v_); }
    [[nodiscard]] const Map* as_map() const { return std::get_if<Map>(&v_); }
    [[nodiscard]] Map* as_map() { return std::get_if<Map>(&v_); }

    // The member `key` of a Map; null when this is no Map or has no such member.
    [[nodiscard]] const Value* find(std::string_view key) const;

    // Structural equality. Two NaN floats are equal, so a value read back from its own
    // written form always equals itself.
    friend bool operator==(const Value& a, const Value& b);

    // Debug text for log lines and the write notice, e.g. Map({"value": Boolean(true)}).
    [[nodiscard]] std::string debug_text() const;

    // The JSON form: NaN and the infinities become null (for the page) or 0.
    [[nodiscard]] nlohmann::ordered_json to_json(NonFinite non_finite = NonFinite::Null) const;
    // The same as compact JSON text, floats in their shortest round-trip form.
    [[nodiscard]] std::string to_json_text() const;
    // Every JSON value decodes; only nesting deeper than the readers allow fails.
    [[nodiscard]] static Result<Value> from_json(const nlohmann::ordered_json& json);

    using Storage = std::variant<std::monostate, std::string, std::int64_t, double, bool, List, Map>;
    [[nodiscard]] const Storage& storage() const { return v_; }

private:
    Storage v_;
};

// A settings document: every setting under its flat text key.
using Document = Value::Map;

// "{" members "}" as a Map's members are written in the debug text; {} when empty.
[[nodiscard]] std::string debug_text(const Document& document);

// The error of every value that matches no variant.
inline constexpr const char* kNoVariantError = "data did not match any variant of untagged enum Value";
// The most lists and maps one setting's value may hold inside each other. The JSON decoder
// and the settings file's reader share it, so whatever a write accepts reads back; deeper
// values fail to decode, so no reader recurses without bound.
inline constexpr int kMaxNesting = 128;

// nlohmann's conversion hook, so `ordered_json j = value;` works.
void to_json(nlohmann::ordered_json& json, const Value& value);

}  // namespace kestrune::config
