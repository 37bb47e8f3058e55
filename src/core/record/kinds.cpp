// The descriptors of the scalar kinds, shared by every table.

#include "core/record/record_table.h"

namespace kestrune::record::detail {

namespace {
// Holds one constant TypeDesc per scalar kind, with every accessor left null, because the encoder
// picks its cast from the kind alone. The functions below return pointers to these statics, valid
// for the life of the program, so callers never own them.
constexpr TypeDesc kText{Kind::Text};
constexpr TypeDesc kI32{Kind::I32};
constexpr TypeDesc kI64{Kind::I64};
constexpr TypeDesc kU64{Kind::U64};
constexpr TypeDesc kF64{Kind::F64};
constexpr TypeDesc kBool{Kind::Bool};
constexpr TypeDesc kAny{Kind::Any};
constexpr TypeDesc kUnit{Kind::Unit};
}  // namespace

const TypeDesc* text_type() { return &kText; }
const TypeDesc* i32_type() { return &kI32; }
const TypeDesc* i64_type() { return &kI64; }
const TypeDesc* u64_type() { return &kU64; }
const TypeDesc* f64_type() { return &kF64; }
const TypeDesc* bool_type() { return &kBool; }
const TypeDesc* any_type() { return &kAny; }
const TypeDesc* unit_type() { return &kUnit; }

}  // namespace kestrune::record::detail
