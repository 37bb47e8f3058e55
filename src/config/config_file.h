#pragma once
// The settings file: "config.yaml" in the working directory, read once and replaced
// whole at every change.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "config/value.h"
#include "core/result.h"

namespace kestrune::config {

inline constexpr const char* CONFIG_PATH = "config.yaml";

// Far above any real settings file; a bound on what a stray file can make the process read.
inline constexpr std::uintmax_t kMaxConfigFileBytes = std::uintmax_t{16} << 20;

// What the file was when it was last read or written, to tell an edit made by hand.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t hash = 0;  // of the content; 0 when it was not read
    bool operator==(const FileStamp&) const = default;
};

struct ConfigFileState {
    std::optional<FileStamp> stamp;  // none: nothing at the path
    Result<Document> document = Document{};
};

// Reads the file at `path`, which must be a regular file (or a link to one) of at most
// kMaxConfigFileBytes: anything else fails at once with its text and is never waited on.
// The document, or the operating system's, the size check's or the YAML reader's error text.
[[nodiscard]] ConfigFileState read_config_file(const std::filesystem::path& path);
[[nodiscard]] Result<Document> load_config_file(const std::filesystem::path& path);

// Replaces the file at `path` with `document`. The text goes to a temporary file beside it
// that is flushed to disk and renamed over the old one, keeping its mode (with read and
// write for the owner), so that a crash or a full disk never leaves a file cut short. On
// failure the old file stays as it was. Gives the stamp of what it wrote.
[[nodiscard]] Result<FileStamp> write_config_file(const std::filesystem::path& path, const Document& document);

// Copies the file at `path` to "<path>.bak-<UTC time as digits>" beside it, never over an
// existing file, and gives the copy's path. What cannot be read as a settings file (a FIFO,
// a device, a file past the size bound, one this process may not read) is moved there
// instead of copied.
[[nodiscard]] Result<std::filesystem::path> keep_config_file_aside(const std::filesystem::path& path);

}  // namespace kestrune::config
