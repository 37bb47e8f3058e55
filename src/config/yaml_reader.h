#pragma once
// Reads the text of a settings file: exactly one YAML document whose root is a mapping
// (or left empty), top-level keys taken as the text of their scalars, every value
// decoded as a settings value.

#include <string_view>

#include "config/value.h"
#include "core/result.h"

namespace kestrune::config {

[[nodiscard]] Result<Document> parse_config_yaml(std::string_view text);

}  // namespace kestrune::config
