#pragma once
// A release manifest: {"version", "notes", "pub_date", "platforms": {"<target>-<arch>":
// {"url", "signature"}}}. Only the entry of the running platform is kept.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "updater/version.h"

namespace kestrune::updater {

struct Manifest {
    Version version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;        // the package
    std::string signature;  // Base64 text of its minisign signature file
    nlohmann::ordered_json raw;
};

[[nodiscard]] Result<Manifest> parse_manifest(std::string_view body, std::string_view platform);

}  // namespace kestrune::updater
