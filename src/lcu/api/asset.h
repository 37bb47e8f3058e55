#pragma once
// The game-data lists (items, champions, summoner spells) that turn the page's ids into the
// client's icon paths, and the icon images themselves, kept for the rest of the process.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/cache.h"
#include "core/result.h"
#include "lcu/api/game_data_map.h"
#include "lcu/model/game_data.h"
#include "lcu/util/http.h"

namespace kestrune::lcu::api {

// The process-wide maps ITEM_MAP, CHAMPION_MAP and SPELL_MAP, from id to record.
[[nodiscard]] GameDataMap<model::Item>& item_map();
[[nodiscard]] GameDataMap<model::Champion>& champion_map();
[[nodiscard]] GameDataMap<model::Spell>& spell_map();

// ASSET_BINARY_CACHE: images by "kind:id" (champion:1), without bound or expiry; only
// successes go in.
using AssetBinaryCache = Cache<std::string, util::LcuImage>;
[[nodiscard]] AssetBinaryCache& asset_binary_cache();

// Requests the three lists one after another and fills the three maps only when all three
// have decoded; a failure is logged and leaves every map as it was. The error is the failed
// request's text.
Result<void> init_asset_caches();

// True once a load has filled the maps.
[[nodiscard]] bool asset_lists_loaded();

// The image of `kind` ("profile", "champion", "spell" or "item") and `id`, from the cache
// or from the client. Errors are not logged and not kept.
[[nodiscard]] Result<util::LcuImage> get_asset_binary(std::string_view kind, std::int64_t id);

// Forgets the maps, the images and the loaded flag (tests).
void reset_asset_stores_for_testing();

}  // namespace kestrune::lcu::api
