#pragma once
// The terms that the client records' key tables are written in.

#include "core/record/record_table.h"

namespace kestrune::lcu::model {

using record::Field;
using record::field;
using record::Presence;
using record::RecordTable;
using record::Secret;

inline constexpr auto defaulted = Presence::Defaulted;

}  // namespace kestrune::lcu::model
