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

// An installed release. The old program's file waits beside it under `previous` until the
// new program has started, so that a restart that fails can put the old one back.
struct Installed {
    std::filesystem::path executable;
    std::filesystem::path previous;
};

// Writes `bytes` to a temporary file beside `executable`, with its mode, flushes it to disk,
// keeps the old file as the hidden ".<name>.previous" beside it and renames the new one over
// `executable`. On any failure the old file is left as it was and nothing is left beside it.
[[nodiscard]] Result<Installed> replace_executable(const std::filesystem::path& executable, std::string_view bytes);

// Puts the kept old file back in place of the installed one.
[[nodiscard]] Result<void> restore_previous(const Installed& installed);

// Removes the kept old file, once the new program runs.
void drop_previous(const Installed& installed);

// Starts `executable` as a new process with `arguments` (argv[1...]). Succeeds only once the
// new process runs the file: a file that cannot be executed fails here.
[[nodiscard]] Result<void> launch(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

}  // namespace kestrune::updater
