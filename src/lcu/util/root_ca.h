#pragma once
// The game client's public root certificate (PEM), embedded at build time.

#include <string_view>

namespace kestrune::lcu::util {

[[nodiscard]] std::string_view builtin_root_ca_pem();

}  // namespace kestrune::lcu::util
