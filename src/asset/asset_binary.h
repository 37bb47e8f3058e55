#pragma once
// The image fetch behind the "asset" scheme: the client's icon of a kind ("profile",
// "champion", "spell", "item") and an id. It may wait on the game client, so it runs on the
// asset lane, never on the main thread. The connection module supplies the body.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kestrune::asset {

struct AssetBinary {
    std::vector<std::uint8_t> bytes;
    std::string content_type;
};

[[nodiscard]] Result<AssetBinary> get_asset_binary(std::string_view kind, std::int64_t id);

}  // namespace kestrune::asset
