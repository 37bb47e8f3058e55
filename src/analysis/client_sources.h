#pragma once
// The one binding of the analyses' sources to the running program: the client endpoints
// and the process-wide settings store.

#include "analysis/sources.h"

namespace kestrune::analysis {

[[nodiscard]] Sources client_sources();

}  // namespace kestrune::analysis
