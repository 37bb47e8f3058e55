#pragma once
// The self-update: finds the newest release in the manifests of the configured endpoints,
// downloads its package with progress, checks its minisign signature against the built-in
// key over the exact bytes, and only then puts it in place of the executable.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "updater/install.h"

namespace kestrune::updater {

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // tried in order; the first valid manifest decides
    std::string pubkey;                  // Base64 text of the minisign public-key file
    std::string current_version;
    std::string target = "linux";
    std::string arch = "x86_64";
    std::string header_key;                             // sent as "X-AccessKey" to the first endpoint only
    std::optional<std::filesystem::path> root_ca_file;  // a PEM root; none: the system's store
    // A download slower than this many bytes a second for this long ends: a stalled or
    // trickling package never holds the progress dialog for long.
    long package_low_speed_bytes = 1024;
    long package_low_speed_seconds = 30;
    std::size_t max_package_bytes = 256u << 20;

    // The "updater" section of the application context plus what only the environment gives:
    // KESTRUNE_UPDATE_HEADER_KEY, and in a build with tests KESTRUNE_UPDATE_CA_FILE.
    [[nodiscard]] static UpdaterConfig from_context(const nlohmann::ordered_json& updater_section,
                                                    std::string current_version);
};

// The release a check offers.
struct Update {
    std::string current_version;
    std::string version;
    std::optional<std::string> date;
    std::optional<std::string> body;  // release notes, Markdown
    nlohmann::ordered_json raw_json;
    std::string download_url;
    std::string signature;
};

struct DownloadEvent {
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Started;
    std::optional<std::uint64_t> content_length;  // Started: as the server announced it
    std::uint64_t chunk_length = 0;               // Progress
};
using DownloadProgress = std::function<void(const DownloadEvent&)>;

class Updater {
public:
    explicit Updater(UpdaterConfig config) : config_(std::move(config)) {}

    // The newer release, or none when the newest one is not above the running version.
    [[nodiscard]] Result<std::optional<Update>> check(std::chrono::milliseconds timeout, std::stop_token stop) const;

    // The package's bytes, returned only when its signature holds.
    [[nodiscard]] Result<std::string> download(const Update& update, const DownloadProgress& progress,
                                               std::stop_token stop) const;

    // Downloads, verifies and replaces `executable`; nothing is written before the check.
    [[nodiscard]] Result<Installed> download_and_install(const Update& update, const std::filesystem::path& executable,
                                                         const DownloadProgress& progress, std::stop_token stop) const;

    [[nodiscard]] std::string platform() const { return config_.target + "-" + config_.arch; }

private:
    UpdaterConfig config_;
};

}  // namespace kestrune::updater
