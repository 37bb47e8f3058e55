#pragma once
// Putting a verified release in place of the running executable, and starting it again.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kestrune::updater {

// The executable's own path, read once at start: after an installation the running image
// is no longer what that path names.
[[nodiscard]] Result<std::filesystem::path> current_executable();

// Writes `bytes` to a temporary file beside `executable`, with its mode, flushes it to disk
// and renames it over `executable`. On any failure the old file is left as it was.
[[nodiscard]] Result<void> replace_executable(const std::filesystem::path& executable, std::string_view bytes);

// Starts `executable` as a new process with `arguments` (argv[1...]); the caller then ends.
[[nodiscard]] Result<void> launch(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

}  // namespace kestrune::updater
