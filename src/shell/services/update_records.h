#pragma once
// What the updater's operations send the page: the offered release and the download's
// progress messages on the caller's channel.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/record/record_table.h"

namespace kestrune::shell {

// The answer of a check that found a release; `rid` names it to the install that follows.
struct UpdateRecord {
    std::uint64_t rid = 0;            // "rid"
    std::string current_version;      // "currentVersion"
    std::string version;              // "version"
    std::optional<std::string> date;  // "date"
    std::optional<std::string> body;  // "body"
    record::Json raw_json;            // "rawJson"
};

struct DownloadStartedData {
    std::optional<std::uint64_t> content_length;  // "contentLength", as the server announced it
};

struct DownloadProgressData {
    std::uint64_t chunk_length = 0;  // "chunkLength"
};

// The three progress messages: {"event": name} with the alternative's "data", if it has any.
struct DownloadStarted {
    std::string event = "Started";  // "event"
    DownloadStartedData data;       // "data"
};

struct DownloadProgress {
    std::string event = "Progress";  // "event"
    DownloadProgressData data;       // "data"
};

struct DownloadFinished {
    std::string event = "Finished";  // "event"
};

const record::RecordTable& record_table(const UpdateRecord*);
const record::RecordTable& record_table(const DownloadStartedData*);
const record::RecordTable& record_table(const DownloadProgressData*);
const record::RecordTable& record_table(const DownloadStarted*);
const record::RecordTable& record_table(const DownloadProgress*);
const record::RecordTable& record_table(const DownloadFinished*);

}  // namespace kestrune::shell

namespace kestrune::record {
template <>
inline constexpr bool encode_only<shell::UpdateRecord> = true;
template <>
inline constexpr bool encode_only<shell::DownloadStarted> = true;
template <>
inline constexpr bool encode_only<shell::DownloadProgress> = true;
template <>
inline constexpr bool encode_only<shell::DownloadFinished> = true;
}  // namespace kestrune::record
