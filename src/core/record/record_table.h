#pragma once
// How a record kind is described to the codec: a plain struct plus one table of
// its keys. The table drives both decoding and encoding, so a record is declared
// once and no record has a reader or writer of its own.
//
//   struct Queue { std::string type; std::int32_t id = 0; };
//   const RecordTable& record_table(const Queue*);      // in the record's header
//   const RecordTable& record_table(const Queue*) {     // in the record's .cpp
//       static constexpr Field fields[] = {
//           field<&Queue::type>("type"), field<&Queue::id>("id")};
//       static constexpr RecordTable table{"Queue", fields};
//       return table;
//   }

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kestrune::record {

// A value of kind "any JSON value": kept as the JSON value it is, null included.
using Json = nlohmann::ordered_json;

// The empty result: a document that is exactly `null`.
struct Unit {
    friend bool operator==(Unit, Unit) = default;
};

// U64, Optional, Map and Enum are only ever encoded: U64 for counts and positions, Optional
// for a value written as null when absent, Map for a list written as one object keyed by a
// text of each element, Enum for a value that is one of several named alternatives.
enum class Kind : std::uint8_t { Text, I32, I64, U64, F64, Bool, Any, List, Record, Unit, Optional, Map, Enum };

struct RecordTable;
struct TypeDesc;

// The alternative an Enum value holds: written as its name when it has no content (a unit
// alternative), otherwise as the one-key object {name: content}.
struct Alternative {
    std::string_view name;
    const TypeDesc* type = nullptr;  // null: a unit alternative
    const void* content = nullptr;
};

struct TypeDesc {
    Kind kind;
    const RecordTable* (*record)() = nullptr;  // Kind::Record
    const TypeDesc* (*element)() = nullptr;    // Kind::List, Kind::Map: the values; Kind::Optional
    void* (*emplace_back)(void* list) = nullptr;
    std::size_t (*size)(const void* list) = nullptr;               // Kind::List, Kind::Map
    const void* (*at)(const void* list, std::size_t i) = nullptr;  // Kind::List, Kind::Map
    const void* (*present)(const void* optional) = nullptr;        // Kind::Optional: null when absent
    void* (*key)(void* entry) = nullptr;                           // Kind::Map: the entry's key text
    void* (*value)(void* entry) = nullptr;                         // Kind::Map: the entry's value
    Alternative (*alternative)(const void* value) = nullptr;       // Kind::Enum
};

enum class Presence : std::uint8_t { Required, Defaulted };

// A secret key's value never appears in a message, even when it is of the wrong kind.
enum class Secret : std::uint8_t { No, Yes };

struct Field {
    std::string_view name;  // the JSON key, compared byte for byte
    const TypeDesc* (*type)();
    void* (*access)(void* record);
    Presence presence = Presence::Required;
    Secret secret = Secret::No;
};

// How the record's floats write a whole number: with a fraction part ("2.0", as the page
// payloads' writer does), or without one ("2"). Every other float is written alike.
enum class WholeFloats : std::uint8_t { WithFraction, Plain };

struct RecordTable {
    std::string_view name;  // upper camel case, part of the messages
    std::span<const Field> fields;
    WholeFloats whole_floats = WholeFloats::WithFraction;
};

template <class T>
struct TypeOf;  // specialised below for every value kind

namespace detail {
template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
    using Class = C;
    using Value = V;
};

template <auto M>
void* member_access(void* record) {
    using C = typename MemberTraits<decltype(M)>::Class;
    return &(static_cast<C*>(record)->*M);
}

template <class T>
void* list_emplace_back(void* list) {
    return &static_cast<std::vector<T>*>(list)->emplace_back();
}
template <class T>
std::size_t list_size(const void* list) {
    return static_cast<const std::vector<T>*>(list)->size();
}
template <class T>
const void* list_at(const void* list, std::size_t i) {
    return &(*static_cast<const std::vector<T>*>(list))[i];
}

template <class T>
const void* optional_present(const void* optional) {
    const auto& o = *static_cast<const std::optional<T>*>(optional);
    return o ? &*o : nullptr;
}

template <class T>
const RecordTable* table_of() {
    return &record_table(static_cast<const T*>(nullptr));
}

const TypeDesc* text_type();
const TypeDesc* i32_type();
const TypeDesc* i64_type();
const TypeDesc* u64_type();
const TypeDesc* f64_type();
const TypeDesc* bool_type();
const TypeDesc* any_type();
const TypeDesc* unit_type();
}  // namespace detail

template <>
struct TypeOf<std::string> {
    static const TypeDesc* get() { return detail::text_type(); }
};
template <>
struct TypeOf<std::int32_t> {
    static const TypeDesc* get() { return detail::i32_type(); }
};
template <>
struct TypeOf<std::int64_t> {
    static const TypeDesc* get() { return detail::i64_type(); }
};
template <>
struct TypeOf<std::uint64_t> {
    static const TypeDesc* get() { return detail::u64_type(); }
};
template <>
struct TypeOf<double> {
    static const TypeDesc* get() { return detail::f64_type(); }
};
template <>
struct TypeOf<bool> {
    static const TypeDesc* get() { return detail::bool_type(); }
};
template <>
struct TypeOf<Json> {
    static const TypeDesc* get() { return detail::any_type(); }
};
template <>
struct TypeOf<Unit> {
    static const TypeDesc* get() { return detail::unit_type(); }
};
template <class T>
struct TypeOf<std::vector<T>> {
    static const TypeDesc* get() {
        static constexpr TypeDesc desc{
            Kind::List,         nullptr, &TypeOf<T>::get, &detail::list_emplace_back<T>, &detail::list_size<T>,
            &detail::list_at<T>};
        return &desc;
    }
};
template <class T>
requires requires(const T* p) { record_table(p); }
struct TypeOf<T> {
    static const TypeDesc* get() {
        static constexpr TypeDesc desc{Kind::Record, &detail::table_of<T>};
        return &desc;
    }
};

template <class T>
struct TypeOf<std::optional<T>> {
    static const TypeDesc* get() {
        static constexpr TypeDesc desc{
            .kind = Kind::Optional, .element = &TypeOf<T>::get, .present = &detail::optional_present<T>};
        return &desc;
    }
};

// A list of entries written as one JSON object, in list order: each entry's key member gives
// the key, its value member the value. The keys are expected to be distinct.
//   template <> struct TypeOf<std::vector<Entry>> : MapOf<Entry, &Entry::puuid, &Entry::games> {};
template <class Entry, auto Key, auto Value>
struct MapOf {
    static const TypeDesc* get() {
        using V = typename detail::MemberTraits<decltype(Value)>::Value;
        static constexpr TypeDesc desc{.kind = Kind::Map,
                                       .element = &TypeOf<V>::get,
                                       .size = &detail::list_size<Entry>,
                                       .at = &detail::list_at<Entry>,
                                       .key = &detail::member_access<Key>,
                                       .value = &detail::member_access<Value>};
        return &desc;
    }
};

// A value written as the alternative that `Pick` finds in it:
//   Alternative scope_alternative(const Scope& s);   // {"global"} or {"mode", TypeOf<Ids>::get(), &ids}
//   template <> struct TypeOf<Scope> : EnumOf<Scope, &scope_alternative> {};
template <class T, Alternative (*Pick)(const T&)>
struct EnumOf {
    static Alternative pick(const void* value) { return Pick(*static_cast<const T*>(value)); }
    static const TypeDesc* get() {
        static constexpr TypeDesc desc{.kind = Kind::Enum, .alternative = &pick};
        return &desc;
    }
};

// A list of text-value pairs is such a map.
template <class V>
struct TypeOf<std::vector<std::pair<std::string, V>>>
    : MapOf<std::pair<std::string, V>, &std::pair<std::string, V>::first, &std::pair<std::string, V>::second> {};

// One row of a record table: the member, its JSON key and whether it may be absent.
template <auto M>
constexpr Field field(std::string_view json_name, Presence presence = Presence::Required, Secret secret = Secret::No) {
    using V = typename detail::MemberTraits<decltype(M)>::Value;
    return Field{json_name, &TypeOf<V>::get, &detail::member_access<M>, presence, secret};
}

// Records that are only decoded (never sent anywhere) or only encoded.
template <class T>
inline constexpr bool decode_only = false;
template <class T>
inline constexpr bool encode_only = false;

}  // namespace kestrune::record
