#pragma once
// The settings file: "config.yaml" in the working directory, read once and replaced
// whole at every change.

#include <filesystem>

#include "config/value.h"
#include "core/result.h"

namespace kestrune::config {

inline constexpr const char* CONFIG_PATH = "config.yaml";

// The settings document in the file at `path`, or the operating system's or the YAML
// reader's error text.
[[nodiscard]] Result<Document> load_config_file(const std::filesystem::path& path);

// Replaces the file at `path` with `document`. The text goes to a temporary file beside it
// that is flushed to disk and renamed over the old one, keeping its mode, so that a crash
// or a full disk never leaves a file cut short. On failure the old file stays as it was.
[[nodiscard]] Result<void> write_config_file(const std::filesystem::path& path, const Document& document);

// Copies the file at `path` to "<path>.bak-<UTC time as digits>" beside it, never over an
// existing file, and gives the copy's path.
[[nodiscard]] Result<std::filesystem::path> keep_config_file_aside(const std::filesystem::path& path);

}  // namespace kestrune::config
