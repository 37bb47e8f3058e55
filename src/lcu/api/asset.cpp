/*
 * Resolves a kind and an id to an image in two stages. init_asset_caches fetches the three lists
 * under one mutex, fills the maps and raises the flag that asset_lists_loaded reports.
 * get_asset_binary tries the image cache first, then finds an icon path, through a map for
 * champions, spells and items or straight from the id for profile icons, and fetches the image.
 * Before a load has succeeded the map-backed kinds end in the not-found error, while profile icons
 * need no load.
 */
#include "lcu/api/asset.h"

#include <atomic>
#include <mutex>

#include <fmt/format.h>

#include "core/log.h"
#include "lcu/api/request.h"

namespace kestrune::lcu::api {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::lcu::api::asset";

std::atomic<bool> g_loaded{false};

// One load at a time: the start-up load and a reload after the client appears must not
// both fill the maps.
std::mutex& load_mutex() {
    static std::mutex m;
    return m;
}

template <class T>
Result<std::vector<T>> fetch_list(std::string_view path, std::string_view what) {
    auto list = detail::get_record<std::vector<T>>(path);
    if (!list) KLOG_ERROR(kLogTarget, "Failed to load the {} list: {}", what, list.error());
    return list;
}

// The icon path of `id` in `map`, or the not-found text ("Champion with id 1 not found in cache").
template <class T, class Path>
Result<std::string> icon_path(const GameDataMap<T>& map, std::string_view kind, std::string_view noun, std::int64_t id,
                              Path path) {
    // find returns a copy of the record, so the map's lock is already released while the path is
    // taken from it.
    auto record = map.find(id);
    if (!record) return fail(fmt::format("{} with id {} not found in cache", noun, id));
    KLOG_INFO(kLogTarget, "Getting {} binary for id {}", kind, id);
    return std::string(path(*record));
}

}  // namespace

GameDataMap<model::Item>& item_map() {
    static GameDataMap<model::Item> ITEM_MAP;
    return ITEM_MAP;
}

GameDataMap<model::Champion>& champion_map() {
    static GameDataMap<model::Champion> CHAMPION_MAP;
    return CHAMPION_MAP;
}

GameDataMap<model::Spell>& spell_map() {
    static GameDataMap<model::Spell> SPELL_MAP;
    return SPELL_MAP;
}

AssetBinaryCache& asset_binary_cache() {
    static AssetBinaryCache ASSET_BINARY_CACHE(
        AssetBinaryCache::Options{.capacity = std::nullopt, .time_to_live = std::nullopt});
    return ASSET_BINARY_CACHE;
}

bool asset_lists_loaded() { return g_loaded.load(); }

Result<void> init_asset_caches() {
    // Held across the requests, so a second caller waits for the load in progress; if that one
    // failed, the waiting caller goes on to try the requests itself.
    std::lock_guard lock(load_mutex());
    if (g_loaded.load()) return ok();  // an earlier load got there first

    KLOG_INFO(kLogTarget, "Initializing asset API caches");
    // One after another; the first failure ends the load before any map is touched.
    const auto items = TRY(fetch_list<model::Item>("lol-game-data/assets/v1/items.json", "item"));
    const auto champions =
        TRY(fetch_list<model::Champion>("lol-game-data/assets/v1/champion-summary.json", "champion"));
    const auto spells = TRY(fetch_list<model::Spell>("lol-game-data/assets/v1/summoner-spells.json", "summoner spell"));

    item_map().insert_all(items);
    champion_map().insert_all(champions);
    spell_map().insert_all(spells);
    // Raised last: each map has its own lock, so a reader between the fills can find items but no
    // champions, while one that sees the flag set finds all three filled.
    g_loaded.store(true);

    // The lengths as received: a duplicated id counts twice.
    KLOG_INFO(kLogTarget, "item count: {}", items.size());
    KLOG_INFO(kLogTarget, "champion count: {}", champions.size());
    KLOG_INFO(kLogTarget, "spell count: {}", spells.size());
    KLOG_INFO(kLogTarget, "Asset API caches initialized successfully");
    return ok();
}

Result<util::LcuImage> get_asset_binary(std::string_view kind, std::int64_t id) {
    const std::string key = fmt::format("{}:{}", kind, id);
    if (auto hit = asset_binary_cache().get(key)) return *std::move(hit);

    // Starts as the error, so a kind that matches no branch keeps it, and TRY below returns it
    // before anything is fetched or cached.
    Result<std::string> path = fail("Invalid type string");
    if (kind == "profile") {
        KLOG_INFO(kLogTarget, "Getting profile binary for id {}", id);
        path = fmt::format("/lol-game-data/assets/v1/profile-icons/{}.jpg", id);
    } else if (kind == "champion") {
        path = icon_path(champion_map(), kind, "Champion", id,
                         [](const model::Champion& c) { return c.square_portrait_path; });
    } else if (kind == "spell") {
        path = icon_path(spell_map(), kind, "Spell", id, [](const model::Spell& s) { return s.icon_path; });
    } else if (kind == "item") {
        path = icon_path(item_map(), kind, "Item", id, [](const model::Item& i) { return i.icon_path; });
    }

    auto image = util::fetch_lcu_image_binary(TRY(std::move(path)));
    if (image) asset_binary_cache().insert(key, *image);
    return image;
}

void reset_asset_stores_for_testing() {
    // Waits for a running load to end; otherwise that load could fill the maps again after they
    // were emptied here.
    std::lock_guard lock(load_mutex());
    item_map().clear();
    champion_map().clear();
    spell_map().clear();
    asset_binary_cache().clear();
    g_loaded.store(false);
}

}  // namespace kestrune::lcu::api
