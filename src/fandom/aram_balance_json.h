#pragma once
// The JSON form of an AramBalance: the ten keys always, in the record's order; a finite
// number in its shortest round-trip text, an empty field, NaN or an infinity as null.

#include <string>

#include "fandom/aram_balance.h"

namespace kestrune::fandom {

[[nodiscard]] std::string aram_balance_json(const AramBalance& record);

}  // namespace kestrune::fandom
