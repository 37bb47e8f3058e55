#pragma once
// Writes a settings document as the text of a settings file: one YAML block mapping,
// written so that `parse_config_yaml` reads every value back as the same value.

#include <string>

#include "config/value.h"
#include "core/result.h"

namespace kestrune::config {

[[nodiscard]] Result<std::string> write_config_yaml(const Document& document);

}  // namespace kestrune::config
