#pragma once
// The one way in which client documents become records and records become JSON.
//
// decode_document<T>(body): one streaming pass over an HTTP response body straight
// into T (a record, a std::vector of records, std::string for a bare text, or Unit
// for a body that must be `null`). Strict kinds, required and defaulted keys,
// undeclared keys skipped; the error is the first problem in document order with
// " at line L column C" appended.
//
// encode_record(record): compact JSON, every key in declared order.

#include <string>
#include <string_view>

#include "core/record/record_table.h"
#include "core/result.h"

namespace kestrune::record {

namespace detail {
// The table-driven core, compiled once; the templates below only pick the table.
[[nodiscard]] Result<void> decode_into(std::string_view body, const TypeDesc* type, void* out);
void encode_into(const TypeDesc* type, const void* value, std::string& out);
}  // namespace detail

template <class T>
[[nodiscard]] Result<T> decode_document(std::string_view body) {
    static_assert(!encode_only<T>, "this record is only ever encoded");
    T value{};
    TRY_VOID(detail::decode_into(body, TypeOf<T>::get(), &value));
    return value;
}

template <class T>
[[nodiscard]] std::string encode_record(const T& record) {
    static_assert(!decode_only<T>, "this record is never encoded (it is not sent anywhere)");
    std::string out;
    detail::encode_into(TypeOf<T>::get(), &record, out);
    return out;
}

}  // namespace kestrune::record
