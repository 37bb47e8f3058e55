// The scheme's image fetch is the connection module's: icon paths from the game-data maps,
// images from the client, both kept for the rest of the process.

#include "asset/asset_binary.h"

#include "lcu/api/asset.h"

namespace kestrune::asset {

Result<AssetBinary> get_asset_binary(std::string_view kind, std::int64_t id) {
    auto image = TRY(lcu::api::get_asset_binary(kind, id));
    return AssetBinary{std::move(image.bytes), std::move(image.content_type)};
}

}  // namespace kestrune::asset
