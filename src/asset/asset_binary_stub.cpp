// Until the game-client connection supplies the image fetch, every image answers 404.
// Replace this file (and its library) with the real get_asset_binary.

#include "asset/asset_binary.h"

namespace kestrune::asset {

Result<AssetBinary> get_asset_binary(std::string_view, std::int64_t) {
    return fail("the game client's images are not available yet");
}

}  // namespace kestrune::asset
