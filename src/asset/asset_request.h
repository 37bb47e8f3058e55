#pragma once
// The "asset" scheme: asset://localhost/<kind>/<id>. The path gives the image's kind and id;
// the image is fetched on the asset lane and the request answered from there, so the main
// loop never waits for the game client.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "asset/asset_binary.h"
#include "core/result.h"
#include "ipc/scheme_response.h"

namespace kestrune::asset {

struct AssetTarget {
    std::string kind;
    std::int64_t id = 0;
    bool operator==(const AssetTarget&) const = default;
};

// The kind and id of a path, or the status to answer at once (400: the id is not a
// number; 404: fewer than two segments).
[[nodiscard]] std::variant<AssetTarget, int> parse_asset_path(std::string_view path);

// "+7", "-1", "42": a signed 64-bit decimal and nothing else.
[[nodiscard]] bool parse_i64(std::string_view s, std::int64_t& out);

using AssetFetch = std::function<Result<AssetBinary>(std::string_view kind, std::int64_t id)>;

// Answers exactly once: 400 or 404 with an empty body at once, otherwise later from the
// asset lane with 200 (the image, its content type and a one-day cache lifetime) or 404.
void handle_asset_request(std::string path, ipc::SchemeResponder respond, AssetFetch fetch);

// The same with the real image fetch (the handler the program registers).
void handle_asset_request(std::string path, ipc::SchemeResponder respond);

}  // namespace kestrune::asset
